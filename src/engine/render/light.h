#pragma once
#include "engine/core/object.h"

namespace rr {

/// The sun: a directional light shining along its object's forward axis.
class Light : public Component {
    RR_COMPONENT(Light)
public:
    Color color{1, 0.96f, 0.88f, 1};
    float intensity = 1;
    float shadowStrength = 0.6f;  // darkness of the blob shadows it casts

    Vec3 direction() const { return transform().forward(); }

protected:
    void onEnable() override;
    void onDisable() override;
};

}  // namespace rr
