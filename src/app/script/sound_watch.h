#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/runtime.h"

namespace rr::game {
class SoundManager;
}

namespace rr::app::script {

/// Counts the numbered effects the scenes' sound managers play, across scene loads (each scene has its
/// own manager, which starts counting from zero), so `expect sound N` can ask whether effect N played
/// since it last asked about N. Marks are kept per effect, so a clear can check its jingle and then its
/// medal sound, both played in one frame.
class SoundWatch : public RuntimeService {
public:
    explicit SoundWatch(Runtime&) {}

    void endOfFrame() override { sample(); }
    /// Takes in what the current manager played since the last sample.
    void sample();

    /// Plays of effect `index` since the last mark.
    int playedSinceMark(int index) const;
    /// Every effect index played since its last mark, in order.
    std::vector<int> effectsSinceMark() const;
    void mark(int index);

private:
    // A handle, not a pointer: the next scene's manager may be built where the last one was freed.
    Ref<game::SoundManager> tracked_;
    std::vector<int> seen_;    // the tracked manager's counts at the last sample
    std::vector<int> totals_;  // plays of each index since the session started
    std::vector<int> marks_;
};

}  // namespace rr::app::script
