/*
 * Builds roadside props as JSON objects and adds them to a Course, one prop per call, picked by a
 * Prop value. placeProp settles the road edge and a random side, then its case shapes the objects
 * with decor and, where the prop reacts to the rider, lays a trigger with zoneAt. The two are tied
 * by name only: the unique name given to an object is copied into the component that acts on it.
 * Distances run along z from `at`, heights from `top`. Calls share the Course and the Rng, so the
 * order of random draws is part of the result.
 */
#pragma once
// The moving, falling and reacting things beside and over the road. Each stands by a stretch of flat
// road; anything that could reach the rider's line stays clear of the middle of the road.
#include <string>

#include "course_builder.h"

namespace coursegen {

// A new value needs its own case in placeProp; in propLength it gets 6 unless it is listed there.
enum class Prop {
    AutoMove,
    AutoRotate,
    BoundRotation,
    DestroyableBox,
    FlameTower,  // DoRotate, switched on by SetSceneObject
    FallingBall,
    Swinger,     // LeftRightMove
    Rocker,      // LeftRightRotate
    Pulser,      // LeftRightScale
    LookAt,
    Drifter,     // Move
    Barricade,   // ObjectsDestroyer
    CameraZone,  // SetCameraDistance
    GlassWall,   // TransparentObject
    Windmill,    // rotation
    PressRace,
    // Has to stay last, since its value is the number of props before it.
    Count
};

/// How much flat road a prop wants in front of it.
inline double propLength(Prop p) {
    // The long ones follow from placeProp's offsets: the barrels stand at `at + 13` and the glass
    // wall's zone ends at `at + 13`, so 16 and 14 cover them. The crate at `at + 5` fits in 10.
    switch (p) {
        case Prop::Barricade: return 16;
        case Prop::GlassWall: return 14;
        case Prop::DestroyableBox: return 10;
        default: return 6;
    }
}

inline Json zoneAt(Course& c, const std::string& name, double at, double top, double depth, Json components) {
    // Centred 2 above the road and 4 high, the zone starts at the surface, and it reaches 1 past
    // each edge. Depth is split about `at`: a depth of 2 covers `at - 1` to `at + 1`.
    return Course::trigger(c.uid(name), vec(0, top + 2, at), vec(c.width + 2, 4, depth), std::move(components));
}

inline Json decor(Course& c, const std::string& prefix, const std::string& shape, Json pos, Json size,
                  const std::string& mat, bool collider = true) {
    // The position is stored as given, so it is a course position for an object added directly and
    // an offset from the parent for one put in `children`.
    Json p = Json::object();
    p["name"] = c.uid(prefix);
    p["shape"] = shape;
    p["position"] = std::move(pos);
    p["size"] = std::move(size);
    p["material"] = mat;
    // The key is written only to turn the collider off; callers that want another collider shape
    // set it afterwards.
    if (!collider) p["collider"] = "none";
    return p;
}

/// Puts prop `p` by the flat road that starts at `at` (with `len` metres of it) and has its top at `top`.
inline void placeProp(Course& c, Rng& r, Prop p, double at, double top) {
    const double edge = c.width / 2;
    // Drawn before the switch, so even props that ignore the side use up one draw. Moving it into
    // the cases would shift the later draws from `r` and change the rest of the course.
    const double side = r.chance(0.5) ? 1 : -1;
    using C = Course;
    switch (p) {
        case Prop::AutoMove: {
            // A barrier beside the road that springs up as the rider comes.
            Json barrier = decor(c, "Barrier", "box", vec(side * (edge + 1.2), top + 1, at + 5), vec(1.6, 2, 0.5), "pillar");
            // Copied out before the move below, which leaves `barrier` without its contents.
            std::string name = barrier["name"];
            c.add(std::move(barrier));
            c.add(zoneAt(c, "AutoMoveZone", at, top, 2,
                         Json::array({C::component("AutoMove", nullptr, Json{{"ObjectToRotate", name}})})));
            c.feature("barriers that spring up");
            break;
        }
        case Prop::AutoRotate: {
            // The board is 3 long beside the road. Its centre is 1.5 outside the edge, so after
            // the quarter turn its near end comes just to the edge and not over the road.
            Json board = decor(c, "TurnBoard", "box", vec(side * (edge + 1.5), top + 2, at + 5), vec(0.2, 2, 3), "flag");
            std::string name = board["name"];
            c.add(std::move(board));
            c.add(zoneAt(c, "AutoRotateZone", at, top, 2,
                         Json::array({C::component("AutoRotate", Json{{"newRotation", vec(0, 90, 0)}},
                                                   Json{{"ObjectToRotate", name}})})));
            c.feature("boards that turn");
            break;
        }
        case Prop::BoundRotation: {
            // An empty object with no shape to hit; only its component matters, and it names no
            // other object.
            Json keeper = Json::object();
            keeper["name"] = c.uid("Steadier");
            keeper["shape"] = "empty";
            keeper["position"] = vec(0, top, at);
            keeper["components"] = Json::array({C::component("BoundRotation", Json{{"z", true}, {"y", true}})});
            c.add(std::move(keeper));
            c.feature("a steadied bike");
            break;
        }
        case Prop::DestroyableBox: {
            // A crate of eight pieces at the road's edge; a touch breaks it apart.
            std::string crate = c.uid("Crate");
            Json holder = Json::object();
            holder["name"] = crate;
            holder["shape"] = "empty";
            holder["position"] = vec(side * (edge - 0.75), top, at + 5);
            Json kids = Json::array(), list = Json::array();
            for (int i = 0; i < 8; ++i) {
                // The bits of `i` pick the corner: x from `i % 2`, z from `(i / 2) % 2`, layer
                // from `i / 4`. Piece 5 sits at x 0.3, y 0.91, z -0.3. Cubes of 0.58 on a 0.6
                // pitch keep 0.02 between neighbours and above the road, so the bodies don't start
                // out overlapping.
                Json piece = decor(c, crate + "Piece", "box",
                                   vec((i % 2) * 0.6 - 0.3, 0.31 + (i / 4) * 0.6, ((i / 2) % 2) * 0.6 - 0.3),
                                   vec(0.58, 0.58, 0.58), "wood");
                piece["body"] = Json{{"mass", 5}};
                piece["components"] = Json::array({C::component("EnableRigidBody", nullptr, Json{{"parent", crate}})});
                // The name has to be taken before the piece is moved into `kids`.
                list.push_back(piece["name"]);
                kids.push_back(std::move(piece));
            }
            holder["components"] = Json::array({C::component("DestroyableBox", nullptr, Json{{"allChilds", list}})});
            holder["children"] = std::move(kids);
            c.add(std::move(holder));
            c.feature("crates");
            break;
        }
        case Prop::FlameTower: {
            Json tower = decor(c, "FlameTower", "cylinder", vec(side * (edge + 1.5), top + 1.5, at + 6),
                               vec(0.6, 1.5, 0.6), "metal");
            tower["collider"] = "box";
            tower["components"] = Json::array({C::component("DoRotate")});
            std::string name = tower["name"];
            c.add(std::move(tower));
            c.add(zoneAt(c, "FlameZone", at, top, 2,
                         Json::array({C::component("SetSceneObject", Json{{"status", true}, {"playSound", false}},
                                                   Json{{"SceneObject", name}})})));
            c.feature("flame towers");
            break;
        }
        case Prop::FallingBall: {
            // The ball drops beside the road once the front wheel is through, down into the void.
            Json ball = decor(c, "Boulder", "sphere", vec(side * (edge + 2), top + 7, at + 3), vec(1.6, 1.6, 1.6), "metal");
            // Kinematic keeps gravity from pulling the ball down before the zone's component acts
            // on it.
            ball["body"] = Json{{"mass", 50}, {"kinematic", true}};
            std::string name = ball["name"];
            c.add(std::move(ball));
            c.add(zoneAt(c, "FallingBallZone", at, top, 2,
                         Json::array({C::component("FallingBall", Json{{"fallingSpeed", -200}}, Json{{"rg", name}})})));
            c.feature("falling boulders");
            break;
        }
        case Prop::Swinger: {
            Json block = decor(c, "Swinger", "box", vec(side * (edge + 2.2), top + 1, at + 3), vec(1.2, 1.2, 1.2), "metal");
            // At rest the block's inner face is 1.6 outside the edge (2.2 less half of 1.2), which
            // leaves room for the swing. The braces evaluate left to right, so the Xspeed draw
            // comes before the Yspeed one.
            block["components"] = Json::array({C::component(
                "LeftRightMove", Json{{"delta", 0.9}, {"Xspeed", q(r.uniform(1.5, 3))}, {"Yspeed", q(r.uniform(0, 1))}})});
            c.add(std::move(block));
            c.feature("swinging blocks");
            break;
        }
        case Prop::Rocker: {
            Json arm = decor(c, "RockingArm", "box", vec(side * (edge + 2.5), top + 3, at + 3), vec(0.4, 0.4, 5), "flag");
            // Xspeed tips the arm about the axis across the road, so its ends rise and dip instead
            // of swinging towards the rider.
            arm["components"] = Json::array({C::component(
                "LeftRightRotate", Json{{"delta", 25}, {"Xspeed", q(r.uniform(1, 2.2))}})});
            c.add(std::move(arm));
            c.feature("rocking arms");
            break;
        }
        case Prop::Pulser: {
            Json sphere = decor(c, "Pulser", "sphere", vec(side * (edge + 2), top + 1.5, at + 3), vec(1.2, 1.2, 1.2), "gold");
            // The three speeds are equal so that the ball keeps its shape as it grows and shrinks.
            sphere["components"] = Json::array(
                {C::component("LeftRightScale", Json{{"delta", 0.3}, {"Xspeed", 4}, {"Yspeed", 4}, {"Zspeed", 4}})});
            c.add(std::move(sphere));
            c.feature("pulsing balls");
            break;
        }
        case Prop::LookAt: {
            // A turret that keeps its nose on a drone swinging over the road.
            Json drone = decor(c, "Drone", "sphere", vec(0, top + 7, at + 4), vec(0.8, 0.8, 0.8), "flag", false);
            drone["components"] = Json::array({C::component("LeftRightMove", Json{{"delta", 4}, {"Xspeed", 1.2}})});
            std::string target = drone["name"];
            c.add(std::move(drone));
            Json turret = decor(c, "Turret", "box", vec(side * (edge + 2), top + 1.2, at + 2), vec(0.7, 0.7, 1.6), "metal");
            turret["components"] = Json::array({C::component("LookAt", nullptr, Json{{"target", target}})});
            c.add(std::move(turret));
            c.feature("turrets");
            break;
        }
        case Prop::Drifter: {
            Json blimp = decor(c, "Blimp", "capsule", vec(side * 14, top + 16, at), vec(3, 2.5, 3), "flag", false);
            blimp["rotation"] = vec(0, 0, 90);
            // The minus sign sends the blimp towards the road from either side. From x 14 at 0.4
            // across to 0.2 along, it has moved 7 forward when it crosses the middle.
            blimp["components"] = Json::array({C::component("Move", Json{{"moveAxis", vec(-side * 0.4, 0, 0.2)}})});
            c.add(std::move(blimp));
            c.feature("a drifting blimp");
            break;
        }
        case Prop::Barricade: {
            // Barrels across the road that a zone ahead of them blows away as the rider reaches it.
            Json objects = Json::array();
            for (int i = 0; i < 3; ++i) {
                // The barrels stand at x -1.4, 0 and 1.4, with 0.5 between them, 11 past the
                // centre of the zone that clears them.
                Json barrel = decor(c, "Barrel", "cylinder", vec((i - 1) * 1.4, top + 0.6, at + 13), vec(0.9, 0.6, 0.9), "barrel");
                barrel["collider"] = "box";
                objects.push_back(barrel["name"]);
                c.add(std::move(barrel));
            }
            // Lies just above the surface and has no collider, so the rider can't catch on it.
            Json blast = decor(c, "Scorch", "cylinder", vec(0, top + 0.02, at + 13), vec(4, 0.01, 3), "scorch", false);
            std::string blastName = blast["name"];
            c.add(std::move(blast));
            c.add(zoneAt(c, "BlastZone", at + 2, top, 2,
                         Json::array({C::component("ObjectsDestroyer", nullptr,
                                                   Json{{"Objects", objects}, {"ExplosionParticle", blastName}})})));
            c.feature("barricades that blow away");
            break;
        }
        case Prop::CameraZone: {
            // The camera pulls back for a stretch and comes in again to the chase view. The zones are
            // tall, for the road may have climbed or dropped between them.
            Json wide = zoneAt(c, "CameraZone", at, top, 2,
                               Json::array({C::component("SetCameraDistance", Json{{"myDistance", r.range(1, 3)}},
                                                         Json{{"cameraFollowPrototype", "Main_Camera"}})}));
            // Replaces the height of 4 from zoneAt. Centred at `top + 2`, the zone reaches from
            // `top - 13` to `top + 17`; the one 45 further on is measured from the same `top`.
            wide["size"] = vec(c.width + 2, 30, 2);
            c.add(std::move(wide));
            Json back = zoneAt(c, "CameraZone", at + 45, top, 2,
                               Json::array({C::component("SetCameraDistance",
                                                         Json{{"myDistance", -1}, {"newOffset", vec(11, 3.5, -3)}},
                                                         Json{{"cameraFollowPrototype", "Main_Camera"}})}));
            back["size"] = vec(c.width + 2, 30, 2);
            c.add(std::move(back));
            c.feature("camera zones");
            break;
        }
        case Prop::GlassWall: {
            // The wall stands on the camera's side and turns see-through while the rider passes.
            Json wall = decor(c, "GlassWall", "box", vec(edge + 1.8, top + 2, at + 7), vec(0.3, 4, 10), "wall");
            std::string name = wall["name"];
            c.add(std::move(wall));
            // The wall runs from `at + 2` to `at + 12` and the zone from `at + 1` to `at + 13`, so
            // the zone begins 1 before the wall and ends 1 after it.
            Json zone = zoneAt(c, "GlassZone", at + 7, top, 12,
                               Json::array({C::component("TransparentObject", nullptr, Json{{"Mesh", name}})}));
            // Index 0 is the TransparentObject made just above; a component put ahead of it would
            // receive the materials instead.
            zone["components"][0]["materials"] = Json{{"OpaqueMaterial", "wall"}, {"TransparentMaterial", "glass"}};
            c.add(std::move(zone));
            c.feature("see-through walls");
            break;
        }
        case Prop::Windmill: {
            Json mill = Json::object();
            mill["name"] = c.uid("Windmill");
            mill["shape"] = "empty";
            mill["position"] = vec(side * (edge + 2.5), top, at + 3);
            Json mast = decor(c, "WindmillMast", "box", vec(0, 2.5, 0), vec(0.4, 5, 0.4), "metal");
            // Blades and mast are separate children, so only the blades turn. Set 0.35 forward,
            // they clear the mast by 0.05. They reach 3 from a hub 2.5 outside the edge, so the
            // tips sweep 0.5 over the road, and they have no collider.
            Json blades = decor(c, "WindmillBlades", "box", vec(0, 4.8, -0.35), vec(0.3, 6, 0.2), "flag", false);
            blades["components"] = Json::array({C::component("rotation", Json{{"z", true}, {"speed", q(r.uniform(60, 140))}})});
            mill["children"] = Json::array({std::move(mast), std::move(blades)});
            c.add(std::move(mill));
            c.feature("windmills");
            break;
        }
        case Prop::PressRace: {
            // Unlike the thin zones, this one covers a stretch, from `at - 1` to `at + 9`.
            c.add(Course::trigger(c.uid("PressRaceZone"), vec(0, top + 2, at + 4), vec(c.width + 2, 4, 10),
                                  Json::array({C::component("PressRace")})));
            c.feature("a press-race stretch");
            break;
        }
        case Prop::Count: break;
    }
}

}  // namespace coursegen
