#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/runtime.h"

namespace rr {

/// The clips a runtime can play, by name. It starts out holding the synthesized effects (by their
/// names and by index), "engine_loop" and "music_loop"; scene builders may add their own.
class ClipLibrary : public RuntimeService {
public:
    explicit ClipLibrary(Runtime& rt);

    void add(ClipPtr clip);
    /// The clip of that name; nullptr and one logged error per missing name otherwise.
    ClipPtr get(std::string_view name);
    bool has(std::string_view name) const { return clips_.find(name) != clips_.end(); }

    /// Effect clip by the sound manager's index; nullptr out of range.
    ClipPtr effect(int index) const;
    /// Every effect clip in index order, ready to hand to a sound manager.
    const std::vector<ClipPtr>& effects() const { return effects_; }
    ClipPtr engineLoop() const { return engineLoop_; }
    ClipPtr musicLoop() const { return musicLoop_; }

private:
    Runtime& rt_;
    std::map<std::string, ClipPtr, std::less<>> clips_;
    std::vector<std::string> reportedMissing_;
    std::vector<ClipPtr> effects_;
    ClipPtr engineLoop_, musicLoop_;
};

}  // namespace rr
