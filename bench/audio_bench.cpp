#include <benchmark/benchmark.h>

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/synth.h"

namespace {

// One device buffer (1024 frames, about 23 ms of sound) with the engine, the music and a pile of
// effects playing at once; the mix must take a small fraction of the sound's own length.
void BM_MixBusyScene(benchmark::State& state) {
    rr::Runtime rt;
    auto& lib = rt.service<rr::ClipLibrary>();
    auto& audio = rt.service<rr::AudioSystem>();
    audio.setPulled(true);
    auto& engine = rt.createObject("Engine").addComponent<rr::AudioSource>();
    engine.setClip(lib.engineLoop());
    engine.loop = true;
    engine.setPitch(1.37f);
    engine.play();
    auto& music = rt.createObject("Music").addComponent<rr::AudioSource>();
    music.setClip(lib.musicLoop());
    music.loop = true;
    music.play();
    auto& fx = rt.createObject("Effects").addComponent<rr::AudioSource>();
    const int shots = int(state.range(0));
    std::vector<float> out(1024);
    for (auto _ : state) {
        while (fx.oneShotCount() < size_t(shots)) fx.playOneShot(lib.effect(int(fx.oneShotCount()) % 17));
        audio.render(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1024);
}
BENCHMARK(BM_MixBusyScene)->Arg(0)->Arg(30);

// Making every clip of the game, once at start-up.
void BM_SynthesizeAllClips(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < rr::synth::kEffectCount; ++i) benchmark::DoNotOptimize(rr::synth::makeEffect(i));
        benchmark::DoNotOptimize(rr::synth::makeEngineLoop());
        benchmark::DoNotOptimize(rr::synth::makeMusicLoop());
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
