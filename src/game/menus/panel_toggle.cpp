/*
 * Hides the referenced panel when Close is called, either directly or through the operation
 * described under that name.
 */
#include "game/menus/panel_toggle.h"

#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(PanelToggle, Component) {
    d.ref("panel", &PanelToggle::panel).op("Close", &PanelToggle::Close);
}

void PanelToggle::Close() {
    show(panel, false);
}

}  // namespace rr::game
