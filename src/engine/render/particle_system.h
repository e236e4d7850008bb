#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace rr {

struct Particle {
    Vec3 position;  // world space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float spin = 0;  // degrees, for the billboard's roll
};

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
};

/// Flames, sparks and bursts. Particles leave in a cone around the object's forward axis and live in
/// world space. Activating the object (again) restarts the system from its first moment, so turning it
/// off and on replays its bursts.
class ParticleSystem : public Component {
    RR_COMPONENT(ParticleSystem)
public:
    float duration = 5;  // one cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 1;
    float endSize = 1;  // size multiplier at the end of a particle's life
    Color startColor = Color::white();
    Color endColor = {1, 1, 1, 0};
    float gravityModifier = 0;
    float coneAngle = 25;  // degrees around the forward axis
    float shapeRadius = 0;  // particles start on a disc of this radius
    int maxParticles = 1000;
    std::string texture = "particle";
    bool additive = true;

    void Play();
    void Stop();  // stops emitting; the living particles run out
    void Clear();
    void Restart();
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    float time() const { return time_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// A particle's colour and size at its age, as the renderer draws it.
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    /// Advances by `dt` seconds; the frame update calls it with the scaled frame time.
    void simulate(float dt);

protected:
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    float random01();
    void spawn();

    std::vector<Particle> particles_;
    float time_ = 0;
    float emitCarry_ = 0;  // fractional particles owed by the emission rate
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    uint64_t rng_ = 0x9e3779b97f4a7c15ull;
};

}  // namespace rr
