/*
 * Turns its own transform toward the target's position plus an offset in the late update, and
 * leaves it alone while no target is set.
 */
#include "game/menus/menu_camera_aim.h"

namespace rr::game {

RR_DESCRIBE(MenuCameraAim, Component) {
    d.ref("target", &MenuCameraAim::target).field("offset", &MenuCameraAim::offset);
}

void MenuCameraAim::lateUpdate() {
    if (target) transform().lookAt(target->transform().position() + offset);
}

}  // namespace rr::game
