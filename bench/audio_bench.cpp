#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "game/core/game_sounds.h"

namespace {

// One device buffer (1024 frames, about 23 ms of sound) with the engine, the music and a pile of
// effects playing at once; the mix must take a small fraction of the sound's own length.
void BM_MixBusyScene(benchmark::State& state) {
    rr::Runtime rt;
    auto& lib = rr::game::gameClips(rt);
    auto& audio = rt.service<rr::AudioSystem>();
    audio.setPulled(true);
    auto& engine = rt.createObject("Engine").addComponent<rr::AudioSource>();
    engine.setClip(lib.get(rr::game::kEngineLoopClip));
    engine.loop = true;
    engine.setPitch(1.37f);
    engine.play();
    auto& music = rt.createObject("Music").addComponent<rr::AudioSource>();
    music.setClip(lib.get(rr::game::kMusicLoopClip));
    music.loop = true;
    music.play();
    auto& fx = rt.createObject("Effects").addComponent<rr::AudioSource>();
    const int shots = int(state.range(0));
    const std::vector<rr::ClipPtr> effects = rr::game::soundEffectClips(rt);
    std::vector<float> out(1024);
    for (auto _ : state) {
        while (fx.oneShotCount() < size_t(shots)) fx.playOneShot(effects[fx.oneShotCount() % effects.size()]);
        audio.render(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(BM_MixBusyScene)->Arg(0)->Arg(30);

// Making every clip of the game, once at start-up.
void BM_SynthesizeAllClips(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < int(rr::game::SoundEffect::Count); ++i)
            benchmark::DoNotOptimize(rr::game::makeSoundEffect(rr::game::SoundEffect(i)));
        benchmark::DoNotOptimize(rr::game::makeEngineLoop());
        benchmark::DoNotOptimize(rr::game::makeMusicLoop());
    }
}
BENCHMARK(BM_SynthesizeAllClips)->Unit(benchmark::kMillisecond);

// A frame of 100 animators, each moving three properties along a looping clip with one event.
void BM_AnimateHundred(benchmark::State& state) {
    rr::Runtime rt;
    auto clip = std::make_shared<rr::AnimationClip>();
    clip->loop = true;
    clip->track(rr::TrackProperty::LocalPosition, "", {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}, {1, {0, 0, 0}}})
        .track(rr::TrackProperty::LocalScale, "", {{0, {1, 1, 1}}, {1, {2, 2, 2}}})
        .track(rr::TrackProperty::LocalEulerAngles, "", {{0, {0, 0, 0}}, {1, {0, 360, 0}}})
        .event(0.5f, "Stop");  // lands on the audio source beside it
    auto ctrl = std::make_shared<rr::AnimatorController>();
    ctrl->state("spin", clip);
    for (int i = 0; i < 100; ++i) {
        auto& go = rt.createObject("Prop");
        go.addComponent<rr::AudioSource>();
        go.addComponent<rr::Animator>().setController(ctrl);
    }
    for (auto _ : state) rt.frame(1.0 / 60);
}
BENCHMARK(BM_AnimateHundred);

}  // namespace
