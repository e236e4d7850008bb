#include "game/riding/bike_looks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "engine/render/mesh_builder.h"

namespace rr::game {

namespace {

enum class Style { Dirt, Racer, Chopper, Trials, Cruiser, Rocket };

struct Look {
    Style style;
    Color paint, trim;
    float tyreDepth, tyreWidth;  // the tyre's section
    int spokes;                  // thin wire spokes; 0 gives a wheel of `arms` cast arms
    int arms;
    float tankLength, tankHeight, tankWidth;
};

// A dirt bike, a racer, a chopper, a trials bike, a cruiser and a rocket. The garage's names and reveal
// tints (data/menu/garage.json) follow these colours.
const std::array<Look, kBikeLooks> kLooks{{
    {Style::Dirt, {0.95f, 0.45f, 0.1f, 1}, {0.18f, 0.18f, 0.2f, 1}, 0.075f, 0.055f, 16, 0, 0.36f, 0.16f, 0.26f},
    {Style::Racer, {0.1f, 0.35f, 0.9f, 1}, {0.92f, 0.92f, 0.95f, 1}, 0.06f, 0.07f, 0, 5, 0.42f, 0.18f, 0.3f},
    {Style::Chopper, {0.12f, 0.12f, 0.13f, 1}, {0.85f, 0.68f, 0.2f, 1}, 0.065f, 0.08f, 28, 0, 0.34f, 0.17f, 0.22f},
    {Style::Trials, {0.2f, 0.8f, 0.25f, 1}, {0.1f, 0.1f, 0.1f, 1}, 0.07f, 0.045f, 20, 0, 0.22f, 0.1f, 0.18f},
    {Style::Cruiser, {0.75f, 0.1f, 0.15f, 1}, {0.95f, 0.95f, 0.95f, 1}, 0.07f, 0.08f, 0, 9, 0.48f, 0.22f, 0.34f},
    {Style::Rocket, {0.6f, 0.2f, 0.85f, 1}, {0.2f, 0.95f, 0.95f, 1}, 0.06f, 0.065f, 0, 3, 0.44f, 0.16f, 0.28f},
}};

// The rider's grips and pegs, in the body's frame: every look puts its bar and pegs here.
constexpr Vec3 kGrip{0.25f, 0.75f, 0.5f};
constexpr Vec3 kPeg{0.15f, -0.02f, -0.05f};

Vec3 mirrored(Vec3 v) { return {-v.x, v.y, v.z}; }

/// Boxes laid end to end along an arc about the x axis in the yz plane: fenders and cowls.
void arc(MeshBuilder& m, Vec3 centre, float radius, float fromDeg, float toDeg, float width, float thickness,
         int pieces) {
    for (int i = 0; i < pieces; ++i) {
        float a = (fromDeg + (toDeg - fromDeg) * (float(i) + 0.5f) / float(pieces)) * kDeg2Rad;
        float span = std::abs(toDeg - fromDeg) * kDeg2Rad / float(pieces) * radius * 1.08f;
        Vec3 at = centre + Vec3{0, std::sin(a), std::cos(a)} * radius;
        // The box's length runs along the arc's tangent.
        m.box(at, {width, thickness, span}, {90 - a * kRad2Deg, 0, 0});
    }
}

/// A rod both sides of the middle.
void pair(MeshBuilder& m, Vec3 a, Vec3 b, float r, int sides = 8) {
    m.rod(a, b, r, sides);
    m.rod(mirrored(a), mirrored(b), r, sides);
}

class Parts {
public:
    MeshBuilder& operator[](BikeFinish f) {
        auto it = parts_.find(f);
        if (it == parts_.end()) it = parts_.emplace(f, MeshBuilder("Bike")).first;
        return it->second;
    }
    std::vector<BikeLookMesh> take() {
        std::vector<BikeLookMesh> out;
        for (auto& [f, b] : parts_)
            if (!b.empty()) out.push_back({f, b.build()});
        return out;
    }

private:
    std::map<BikeFinish, MeshBuilder> parts_;
};

void buildBody(Parts& p, const Look& l, const BikeFrame& fr) {
    const float half = fr.wheelBase * 0.5f, y = fr.axleY, R = fr.wheelRadius;
    const Vec3 front{0, y, half}, back{0, y, -half};
    MeshBuilder& paint = p[BikeFinish::Paint];
    MeshBuilder& trim = p[BikeFinish::Trim];
    MeshBuilder& chrome = p[BikeFinish::Chrome];
    MeshBuilder& rubber = p[BikeFinish::Rubber];
    const bool street = l.style == Style::Racer || l.style == Style::Cruiser || l.style == Style::Rocket;

    // The frame: a steering head, a top tube to the seat, a down tube round the engine to the swing-arm
    // pivot, and the rails under the seat.
    const Vec3 head{0, 0.5f, 0.44f}, headLow{0, 0.36f, 0.48f}, seat{0, 0.4f, -0.3f}, pivot{0, -0.04f, -0.2f},
        cradle{0, -0.14f, 0.1f}, tail{0, l.style == Style::Chopper ? 0.36f : 0.48f, -0.72f};
    const float tube = l.style == Style::Trials ? 0.022f : 0.03f;
    MeshBuilder& frame = l.style == Style::Chopper ? chrome : paint;
    frame.rod(head + Vec3{0, 0.06f, 0.02f}, headLow + Vec3{0, -0.06f, 0.02f}, 0.045f, 10);
    frame.rod(head, seat, tube);
    frame.rod(headLow, cradle, tube);
    frame.rod(cradle, pivot, tube);
    frame.rod(pivot, seat, tube);
    pair(frame, seat + Vec3{0.07f, 0, 0}, tail + Vec3{0.05f, 0, 0}, tube * 0.8f);
    pair(frame, pivot + Vec3{0.07f, 0.05f, 0}, tail + Vec3{0.05f, -0.03f, 0.08f}, tube * 0.7f);

    // The engine between the rails, its cylinder and fins, and the side cover.
    MeshBuilder& engine = l.style == Style::Rocket ? trim : rubber;
    engine.box({0, 0.0f, -0.02f}, {0.2f, 0.26f, 0.3f});
    chrome.box({0, 0.2f, 0.06f}, {0.17f, 0.14f, 0.16f}, {-18, 0, 0});
    for (int i = 0; i < 3; ++i) chrome.box({0, 0.14f + 0.04f * float(i), 0.08f}, {0.21f, 0.012f, 0.19f}, {-18, 0, 0});
    trim.sphere({0.11f, -0.02f, -0.02f}, {0.04f, 0.16f, 0.16f});

    // The tank, the seat and the tail.
    const Vec3 tankAt{0, 0.54f + l.tankHeight * 0.3f, 0.2f};
    paint.sphere(tankAt, {l.tankWidth, l.tankHeight * 1.6f, l.tankLength});
    trim.box(tankAt + Vec3{0, l.tankHeight * 0.78f, -0.02f}, {0.06f, 0.02f, 0.08f});  // the filler cap
    const float seatLength = l.style == Style::Trials ? 0.2f : (l.style == Style::Chopper ? 0.36f : 0.5f);
    rubber.box({0, 0.45f, -0.3f}, {0.22f, 0.07f, seatLength}, {l.style == Style::Chopper ? 0.f : -4.f, 0, 0});
    if (l.style == Style::Chopper) {  // the sissy bar behind the seat
        pair(chrome, {0.09f, 0.42f, -0.5f}, {0.09f, 0.9f, -0.58f}, 0.015f, 6);
        chrome.rod({-0.09f, 0.9f, -0.58f}, {0.09f, 0.9f, -0.58f}, 0.015f, 6);
    } else {
        paint.box({0, 0.5f, -0.66f}, {0.18f, 0.1f, 0.3f}, {-10, 0, 0});
    }
    p[BikeFinish::Glow].box(tail + Vec3{0, 0.05f, -0.06f}, {0.1f, 0.04f, 0.02f});

    // Fenders: high on the dirt and trials bikes, hugging the wheels on the street bikes.
    if (street || l.style == Style::Chopper) {
        arc(paint, front, R + 0.05f, 20, 150, l.tyreWidth * 2.4f, 0.02f, 7);
        arc(paint, back, R + 0.05f, 40, 170, l.tyreWidth * 2.6f, 0.02f, 7);
    } else {
        paint.box(front + Vec3{0, R + 0.1f, 0.06f}, {0.12f, 0.02f, 0.52f}, {8, 0, 0});
        if (l.style == Style::Dirt) paint.box(back + Vec3{0, R + 0.24f, -0.22f}, {0.12f, 0.02f, 0.5f}, {-20, 0, 0});
        // The number plate on the bars.
        trim.box({0, 0.64f, 0.6f}, {0.22f, 0.18f, 0.02f}, {-20, 0, 0});
    }

    // Fairings: the racer's and the rocket's cowl round the head, and a belly pan.
    if (l.style == Style::Racer || l.style == Style::Rocket) {
        paint.sphere({0, 0.46f, 0.5f}, {0.36f, 0.36f, 0.42f});
        paint.sphere({0, -0.02f, 0.08f}, {0.3f, 0.24f, 0.6f});
        p[BikeFinish::Glow].sphere({0, 0.5f, 0.7f}, {0.12f, 0.08f, 0.04f});  // the headlamp
        // The screen above the cowl.
        trim.box({0, 0.64f, 0.56f}, {0.24f, 0.02f, 0.16f}, {-50, 0, 0});
    }
    if (l.style == Style::Cruiser || l.style == Style::Chopper) {
        chrome.sphere({0, 0.5f, 0.6f}, {0.14f, 0.14f, 0.1f});
        p[BikeFinish::Glow].sphere({0, 0.5f, 0.65f}, {0.1f, 0.1f, 0.03f});
    }
    if (l.style == Style::Rocket) {  // fins and the nozzles
        for (float s : {-1.f, 1.f}) {
            paint.box({s * 0.14f, 0.62f, -0.62f}, {0.02f, 0.22f, 0.26f}, {-20, 0, 0});
            trim.rod({s * 0.12f, 0.26f, -0.5f}, {s * 0.12f, 0.3f, -0.9f}, 0.07f, 10);
            p[BikeFinish::Glow].rod({s * 0.12f, 0.3f, -0.9f}, {s * 0.12f, 0.3f, -0.92f}, 0.055f, 10);
        }
    }

    // The exhaust: a header from the cylinder round under the engine to a silencer by the back wheel.
    auto exhaust = [&](float side) {
        Vec3 a{side * 0.08f, 0.14f, 0.16f}, b{side * 0.14f, -0.1f, 0.12f}, c{side * 0.16f, -0.08f, -0.2f},
            d{side * 0.17f, 0.14f, -0.4f}, e{side * 0.17f, 0.3f, -0.78f};
        chrome.rod(a, b, 0.028f);
        chrome.rod(b, c, 0.028f);
        chrome.rod(c, d, 0.03f);
        (l.style == Style::Dirt ? trim : chrome).rod(d, e, 0.055f, 10);
    };
    if (l.style != Style::Rocket) exhaust(1);
    if (l.style == Style::Cruiser || l.style == Style::Chopper) exhaust(-1);

    // Pegs where the rider's feet rest.
    chrome.rod(kPeg + Vec3{-0.06f, 0, 0}, kPeg + Vec3{0.07f, 0, 0}, 0.018f, 6);
    chrome.rod(mirrored(kPeg) + Vec3{0.06f, 0, 0}, mirrored(kPeg) + Vec3{-0.07f, 0, 0}, 0.018f, 6);
    rubber.rod(kPeg, mirrored(kPeg), 0.012f, 6);
}

void buildFork(Parts& p, const Look& l, const BikeFrame& fr) {
    const float half = fr.wheelBase * 0.5f;
    const Vec3 axle{0, fr.axleY, half};
    // The legs run from the axle up past the steering head to the top clamp, under the bar.
    const Vec3 top{0, 0.7f, 0.4f};
    MeshBuilder& legs = p[l.style == Style::Dirt || l.style == Style::Trials ? BikeFinish::Trim : BikeFinish::Chrome];
    const float spread = l.tyreWidth + 0.04f;
    pair(legs, axle + Vec3{spread, 0, 0}, top + Vec3{spread, 0, 0}, 0.026f, 10);
    pair(p[BikeFinish::Chrome], axle + Vec3{spread, 0.02f, 0}, axle + lerpUnclamped(Vec3{}, top - axle, 0.45f) + Vec3{spread, 0, 0},
         0.034f, 10);
    p[BikeFinish::Trim].box({0, 0.68f, 0.41f}, {spread * 2 + 0.08f, 0.04f, 0.08f});
    p[BikeFinish::Trim].box({0, 0.42f, 0.49f}, {spread * 2 + 0.08f, 0.04f, 0.08f});
    // The bar rises from the top clamp to the grips.
    MeshBuilder& bar = p[BikeFinish::Chrome];
    const float rise = l.style == Style::Chopper ? 0.18f : 0.f;
    bar.rod({0, 0.7f, 0.42f}, {0, kGrip.y - 0.02f + rise, kGrip.z - 0.04f}, 0.02f);
    bar.rod(mirrored(kGrip) + Vec3{0.1f, rise, 0}, kGrip + Vec3{-0.1f, rise, 0}, 0.016f);
    if (rise > 0) pair(bar, kGrip + Vec3{-0.1f, rise, 0}, kGrip + Vec3{-0.05f, 0, 0}, 0.016f);
    else pair(bar, kGrip + Vec3{-0.1f, 0, 0}, kGrip + Vec3{-0.05f, 0, 0}, 0.016f);
    MeshBuilder& grips = p[BikeFinish::Rubber];
    pair(grips, kGrip + Vec3{-0.06f, 0, 0}, kGrip + Vec3{0.06f, 0, 0}, 0.024f, 8);
}

void buildSwing(Parts& p, const Look& l, const BikeFrame& fr) {
    const float half = fr.wheelBase * 0.5f;
    const Vec3 axle{0, fr.axleY, -half}, pivot{0, -0.04f, -0.2f};
    const float spread = l.tyreWidth + 0.035f;
    MeshBuilder& arm = p[l.style == Style::Chopper ? BikeFinish::Chrome : BikeFinish::Trim];
    pair(arm, pivot + Vec3{spread, 0, 0}, axle + Vec3{spread, 0, 0}, 0.028f);
    arm.rod(pivot + Vec3{-spread, 0, -0.12f}, pivot + Vec3{spread, 0, -0.12f}, 0.025f);
    // The shock from the arm up to the frame under the seat, with its spring.
    const Vec3 low{0, -0.02f, -0.36f}, high{0, 0.38f, -0.28f};
    p[BikeFinish::Chrome].rod(low, high, 0.02f);
    MeshBuilder& spring = p[l.style == Style::Dirt ? BikeFinish::Paint : BikeFinish::Trim];
    spring.rod(lerpUnclamped(low, high, 0.25f), lerpUnclamped(low, high, 0.85f), 0.04f, 10);
    // The chain run to the sprocket.
    p[BikeFinish::Rubber].rod(pivot + Vec3{-spread - 0.02f, 0.02f, 0}, axle + Vec3{-spread - 0.02f, 0.04f, 0}, 0.012f, 6);
}

void buildWheel(Parts& p, const Look& l, const BikeFrame& fr) {
    const float width = l.tyreWidth, rimR = fr.wheelRadius - 2 * l.tyreDepth;
    MeshBuilder& rim = p[l.style == Style::Rocket ? BikeFinish::Glow : BikeFinish::Chrome];
    rim.ring({}, rimR, 0.014f, width * 0.8f, 28, 6);
    MeshBuilder& hub = p[BikeFinish::Trim];
    hub.rod({-width - 0.02f, 0, 0}, {width + 0.02f, 0, 0}, 0.045f, 12);
    // A brake disc on the left.
    p[BikeFinish::Chrome].rod({-width - 0.015f, 0, 0}, {-width - 0.005f, 0, 0}, rimR * 0.55f, 18);
    if (l.spokes > 0) {
        // Wire spokes laced from both flanges of the hub to the rim, crossing as a real wheel's do.
        for (int i = 0; i < l.spokes; ++i) {
            float a = 2 * kPi * float(i) / float(l.spokes), b = a + (i % 2 ? 0.35f : -0.35f);
            float side = i % 2 ? 1.f : -1.f;
            Vec3 at{side * width * 0.7f, std::cos(b) * 0.04f, std::sin(b) * 0.04f};
            Vec3 to{side * width * 0.2f, std::cos(a) * rimR, std::sin(a) * rimR};
            rim.rod(at, to, 0.006f, 4);
        }
    } else {
        // Cast arms, wide at the hub and narrow at the rim.
        MeshBuilder& arms = p[l.style == Style::Cruiser ? BikeFinish::Chrome : BikeFinish::Trim];
        for (int i = 0; i < l.arms; ++i) {
            float a = 2 * kPi * float(i) / float(l.arms);
            Vec3 dir{0, std::cos(a), std::sin(a)};
            arms.rod(dir * 0.04f, dir * rimR, 0.022f, 6);
            arms.rod(dir * 0.04f, dir * (rimR * 0.6f), 0.03f, 6);
        }
    }
}

}  // namespace

BikeLookMeshes bikeLookMeshes(int index, const BikeFrame& frame) {
    // Every scene shows the same few bikes (the rider's six, the ghosts', the garage's), and a look's
    // meshes never change once made, so a process makes each one once and every scene shares them.
    static std::mutex mutex;
    static std::map<std::tuple<int, float, float, float>, BikeLookMeshes> made;
    index = std::clamp(index, 0, kBikeLooks - 1);
    std::lock_guard lock(mutex);
    auto key = std::tuple{index, frame.axleY, frame.wheelBase, frame.wheelRadius};
    if (auto it = made.find(key); it != made.end()) return it->second;
    const Look& l = kLooks[size_t(index)];
    BikeLookMeshes out;
    out.paint = l.paint;
    out.trim = l.trim;
    Parts body, fork, swing, wheel;
    buildBody(body, l, frame);
    buildFork(fork, l, frame);
    buildSwing(swing, l, frame);
    buildWheel(wheel, l, frame);
    out.body = body.take();
    out.fork = fork.take();
    out.swing = swing.take();
    out.wheel = wheel.take();
    MeshBuilder tyre("Tyre");
    tyre.ring({}, frame.wheelRadius - l.tyreDepth, l.tyreDepth, l.tyreWidth, 36, 12);
    out.tyre = tyre.build();
    return made.emplace(key, std::move(out)).first->second;
}

Color finishColor(BikeFinish f, const BikeLookMeshes& look) {
    switch (f) {
        case BikeFinish::Paint: return look.paint;
        case BikeFinish::Trim: return look.trim;
        case BikeFinish::Chrome: return {0.78f, 0.8f, 0.84f, 1};
        case BikeFinish::Rubber: return {0.07f, 0.07f, 0.075f, 1};
        case BikeFinish::Glow: return lerp(look.trim, Color::white(), 0.4f);
    }
    return look.paint;
}

float finishSpecular(BikeFinish f) {
    switch (f) {
        case BikeFinish::Chrome: return 3;
        case BikeFinish::Paint: return 1.5f;
        case BikeFinish::Rubber: return 0.08f;
        default: return 1;
    }
}

}  // namespace rr::game
