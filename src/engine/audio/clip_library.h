#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/runtime.h"

namespace rr {

/// The clips a runtime can play, by name. It starts out empty; the game adds its sounds, and scene
/// builders may add their own.
class ClipLibrary : public RuntimeService {
public:
    explicit ClipLibrary(Runtime& rt) : rt_(rt) {}

    /// Adds a clip under its name, in place of any clip that had the name.
    void add(ClipPtr clip);
    /// The clip of that name; nullptr and one logged error per missing name otherwise.
    ClipPtr get(std::string_view name);
    bool has(std::string_view name) const { return clips_.find(name) != clips_.end(); }

private:
    Runtime& rt_;
    std::map<std::string, ClipPtr, std::less<>> clips_;
    std::vector<std::string> reportedMissing_;
};

}  // namespace rr
