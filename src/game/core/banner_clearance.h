#pragma once
// The banners sit at fixed corners of the screen, over the game. A control the layout would put under
// one moves out of its way: each frame it starts from where the layout put it and, where a banner that
// is up covers it, slides away from the banner (down from a top one, left of a right one), growing
// smaller only when the screen has no room left for it whole.
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace rr::game {

class BannerClearance : public Component {
    RR_COMPONENT(BannerClearance)
public:
    enum class Away { Down, Left };
    Away away = Away::Down;
    /// Controls placed before this one, in the same column, that it keeps clear of as well.
    std::vector<Ref<ui::RectTransform>> after;
    /// What must stay clear, when it is not all of this object: a screen's panel inside a root that
    /// covers the screen, which moves the panel without touching the panel's own entrance.
    Ref<ui::RectTransform> bounds;

protected:
    void lateUpdate() override;

private:
    std::optional<Vec2> home_;
    std::optional<Vec3> homeScale_;
};

}  // namespace rr::game
