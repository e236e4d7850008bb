#pragma once
#include <ostream>

#include "engine/core/runtime.h"
#include "platform/prefs/preference_store.h"

namespace rr::app::script {

// Plain-text views of the running game for `dump`. They print nothing that changes from run to run
// (no addresses, no wall time), so two runs with one seed print the same text.

/// Every loaded scene (persistent objects last) as an indented tree: name, inactive mark, components.
void dumpTree(Runtime& rt, std::ostream& out);
/// The object's own properties, then each component's described fields.
void dumpFields(Runtime& rt, const GameObject& go, std::ostream& out);
/// The engine log, one line an entry with its frame.
void dumpLog(const Log& log, std::ostream& out);
/// Every preference, sorted by key; text values quoted.
void dumpPrefs(const platform::PreferenceStore& store, std::ostream& out);

}  // namespace rr::app::script
