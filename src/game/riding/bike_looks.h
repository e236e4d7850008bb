#pragma once
// The six bikes' bodies as meshes: frame tubes, tank, seat, engine, exhaust, handlebar, fork, swing arm,
// and wheels whose tyres, rims and spokes turn with the wheel bodies. Every look shares the rig's axles
// and the rider's grips and pegs, so the one rider sits every bike; shape and colour tell them apart.
#include <array>

#include "engine/render/mesh.h"

namespace rr::game {

/// What a bike's parts are painted in.
enum class BikeFinish { Paint, Trim, Chrome, Rubber, Glow };

struct BikeLookMesh {
    BikeFinish finish;
    MeshRef mesh;
};

struct BikeLookMeshes {
    Color paint, trim;
    std::vector<BikeLookMesh> body;   // on the main body
    std::vector<BikeLookMesh> fork;   // the front fork and its clamps
    std::vector<BikeLookMesh> swing;  // the swing arm and its shock
    MeshRef tyre;                     // about the wheel's own x axis, centred on the axle
    std::vector<BikeLookMesh> wheel;  // rim, hub and spokes
};

inline constexpr int kBikeLooks = 6;

/// Where the rig's parts sit, in the main body's frame (y up, z forward).
struct BikeFrame {
    float axleY;        // the axles' height under the body's origin
    float wheelBase;    // between the axles
    float wheelRadius;  // to the outside of the tyre
};

/// The meshes of look `index` (0 to 5), made once a process and shared: they must not be changed.
BikeLookMeshes bikeLookMeshes(int index, const BikeFrame& frame);

/// The colour a finish takes on a look, and how strongly it shines (the renderer's "_Specular").
Color finishColor(BikeFinish f, const BikeLookMeshes& look);
float finishSpecular(BikeFinish f);

}  // namespace rr::game
