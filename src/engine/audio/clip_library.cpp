/*
 * Keeps clips in a map by name, and remembers which names were already reported missing so that a
 * lookup repeated every frame logs its error once.
 */
#include "engine/audio/clip_library.h"

#include <algorithm>
#include <fmt/format.h>

namespace rr {

void ClipLibrary::add(ClipPtr clip) {
    if (!clip) return;
    std::string name = clip->name;
    clips_[std::move(name)] = std::move(clip);
}

ClipPtr ClipLibrary::get(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
        reportedMissing_.emplace_back(name);
        rt_.log().error(fmt::format("audio: no clip named \"{}\"", name));
    }
    return nullptr;
}

}  // namespace rr
