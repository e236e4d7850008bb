/*
 * Emits particles over a single or repeating cycle and moves them in world space. Each frame
 * update feeds simulate, which ages and moves the living, drops the expired, then emits what the
 * rate and the bursts owe, so newcomers first move on the next step. After Stop, or at the end of
 * a single cycle, emitting_ goes false at once, while playing_ holds until a step finds no
 * particles left.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/render/render_world.h"

namespace rr {

RR_DESCRIBE(ParticleSystem, Component) {
    d.field("duration", &ParticleSystem::duration);
    d.field("looping", &ParticleSystem::looping);
    d.field("playOnAwake", &ParticleSystem::playOnAwake);
    d.field("emissionRate", &ParticleSystem::emissionRate);
    d.field("startLifetime", &ParticleSystem::startLifetime);
    d.field("startSpeed", &ParticleSystem::startSpeed);
    d.field("startSize", &ParticleSystem::startSize);
    d.field("maxParticles", &ParticleSystem::maxParticles);
    d.get("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); });
    d.get("particleCount", [](const ParticleSystem& p) { return int(p.particleCount()); });
    d.get("time", [](const ParticleSystem& p) { return p.time(); });
    d.op("Play", &ParticleSystem::Play);
    d.op("Stop", &ParticleSystem::Stop);
    d.op("Clear", &ParticleSystem::Clear);
    d.op("Restart", &ParticleSystem::Restart);
    d.op("Emit", &ParticleSystem::Emit);
}

void ParticleSystem::onEnable() {
    renderWorldOf(*this, true)->add(this);
    if (playOnAwake) Restart();
}

void ParticleSystem::onDisable() {
    if (auto* w = renderWorldOf(*this, false)) w->remove(this);
    Clear();
    playing_ = emitting_ = false;
}

void ParticleSystem::update() { simulate(float(runtime().time().deltaTime)); }

void ParticleSystem::Play() {
    if (playing_ && emitting_) return;
    // After Stop, while playing_ still holds, Play resumes the cycle where it stood; the clock
    // resets only from a full halt.
    if (!playing_) {
        time_ = 0;
        emitCarry_ = 0;
        nextBurst_ = 0;
    }
    playing_ = emitting_ = true;
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Restart() {
    Clear();
    // Makes Play take its reset branch even in the middle of a cycle.
    playing_ = false;
    Play();
    // Bursts at time zero belong to the first moment, so they show on the frame the system starts.
    simulate(0);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) spawn();
}

float ParticleSystem::random01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    // The top 24 bits fit a float's precision exactly, giving 0 up to but not including 1.
    return float(rng_ >> 40) / float(1 << 24);
}

void ParticleSystem::spawn() {
    if (int(particles_.size()) >= maxParticles) return;
    const Transform& t = transform();
    float yaw = random01() * 2 * kPi;
    // The square roots spread particles evenly over an area: a quarter of the draws fall within
    // half the radius, as a quarter of the disc does. The shared yaw sends each particle outwards
    // from its place on the disc.
    float tilt = std::sqrt(random01()) * coneAngle * kDeg2Rad;
    Vec3 localDir{std::sin(tilt) * std::cos(yaw), std::sin(tilt) * std::sin(yaw), std::cos(tilt)};
    float r = shapeRadius * std::sqrt(random01());
    Vec3 localPos{r * std::cos(yaw), r * std::sin(yaw), 0};
    Particle p;
    p.position = t.transformPoint(localPos);
    p.velocity = t.transformDirection(localDir) * startSpeed;
    // The floor keeps age / lifetime defined in colorOf and sizeOf.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.spin = random01() * 360;
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    dt = std::max(dt, 0.f);
    const Vec3 gravity{0, -9.81f * gravityModifier, 0};
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_ || !emitting_) {
        if (playing_ && particles_.empty()) playing_ = false;
        return;
    }

    float remaining = dt;
    // Walk the cycle in pieces so a frame that crosses the end of a loop fires the next cycle's bursts.
    do {
        // A looping cycle of no length would never use up the remaining time.
        float cycleEnd = std::max(duration, 1e-3f);
        time_ = std::min(time_, cycleEnd);  // the duration may have shrunk since the last step
        // With duration 5, time_ 4.9 and dt 0.3, the first pass covers 0.1 and wraps, and the
        // second covers 0.2.
        float step = std::min(remaining, cycleEnd - time_);
        float to = time_ + step;
        // At rate 10 and steps of 0.016 s the carry grows by 0.16; the seventh step reaches 1.12,
        // emits one and keeps 0.12.
        emitCarry_ += emissionRate * step;
        // A hair of slack so float steps that sum to a whole particle do not lose it.
        int n = int(emitCarry_ + 1e-4f);
        emitCarry_ -= float(n);
        Emit(n);
        if (!bursts.empty()) {
            // nextBurst_ counts in time order, so a sorted copy lets bursts be listed in any
            // order. A burst later than the cycle's end never fires.
            std::vector<ParticleBurst> sorted = bursts;
            std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.time < b.time; });
            for (; nextBurst_ < sorted.size() && sorted[nextBurst_].time <= to; ++nextBurst_) Emit(sorted[nextBurst_].count);
        }
        time_ = to;
        remaining -= step;
        if (time_ >= cycleEnd) {
            if (!looping) {
                emitting_ = false;
                break;
            }
            // Bursts at the start of the next cycle fire on the next step.
            time_ = 0;
            nextBurst_ = 0;
        }
    } while (remaining > 0);
}

Color ParticleSystem::colorOf(const Particle& p) const { return lerp(startColor, endColor, p.age / p.lifetime); }

float ParticleSystem::sizeOf(const Particle& p) const {
    return p.size * lerpUnclamped(1, endSize, clamp01(p.age / p.lifetime));
}

}  // namespace rr
