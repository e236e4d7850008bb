#include "engine/audio/clip_library.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/audio/synth.h"

namespace rr {
namespace {

struct SynthesizedClips {
    std::vector<ClipPtr> effects;
    ClipPtr engine, music;
};

/// Clips are immutable and the synthesizer is deterministic, so one set serves every runtime of the
/// process instead of being made again for each test.
const SynthesizedClips& synthesized() {
    static const SynthesizedClips clips = [] {
        SynthesizedClips c;
        for (int i = 0; i < synth::kEffectCount; ++i) c.effects.push_back(synth::makeEffect(i));
        c.engine = synth::makeEngineLoop();
        c.music = synth::makeMusicLoop();
        return c;
    }();
    return clips;
}

}  // namespace

ClipLibrary::ClipLibrary(Runtime& rt) : rt_(rt) {
    const auto& s = synthesized();
    effects_ = s.effects;
    engineLoop_ = s.engine;
    musicLoop_ = s.music;
    for (auto& c : effects_) add(c);
    add(engineLoop_);
    add(musicLoop_);
}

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

ClipPtr ClipLibrary::effect(int index) const {
    return index >= 0 && size_t(index) < effects_.size() ? effects_[size_t(index)] : nullptr;
}

}  // namespace rr
