#pragma once
// Props that live on physics: crates that fall apart when hit, balls that drop as the rider passes,
// and gold coins.
#include <vector>

#include "engine/core/object.h"

namespace rr {
class Rigidbody;
}

namespace rr::game {

/// A crate of pieces held in place until something hits one of them.
class DestroyableBox : public Component {
    RR_COMPONENT(DestroyableBox)
public:
    std::vector<Ref<Rigidbody>> allChilds;

    /// Lets every piece fall and clears them away 3.5 s of game time later.
    void EnableAllChildsRigidBody();

protected:
    void start() override;

private:
    Routine clearPieces();
};

/// On each piece of a crate that can be hit: a contact breaks the whole crate.
class EnableRigidBody : public Component {
    RR_COMPONENT(EnableRigidBody)
public:
    Ref<DestroyableBox> parent;

    void onCollisionEnter(const Collision& c) override;
};

/// A zone that drops its ball once the front wheel has passed through.
class FallingBall : public Component {
    RR_COMPONENT(FallingBall)
public:
    Ref<Rigidbody> rg;
    float fallingSpeed = 0;  // force along world y

    void onTriggerExit(Collider& other) override;

protected:
    void start() override;
    void update() override;
};

/// A coin on the course: pays 10 to 19 in-level coins once and shrinks away.
class Goldcoin : public Component {
    RR_COMPONENT(Goldcoin)
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace rr::game
