/*
 * Puts `link` on the platform's clipboard, logs that and replays the notice. The `clipboard`
 * getter reads the platform's clipboard itself, so it can also return text that was not put there
 * by shareText.
 */
#include "game/menus/share_network.h"

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(ShareNetwork, Component) {
    d.field("link", &ShareNetwork::link)
        .ref("notice", &ShareNetwork::notice)
        .get("clipboard", [](const ShareNetwork&) { return GamePlatform::current().clipboard().text(); })
        .op("shareText", &ShareNetwork::shareText);
}

void ShareNetwork::shareText() {
    GamePlatform::current().clipboard().setText(link);
    runtime().log().info("ShareNetwork: share text copied to the clipboard");
    // Shown afresh, so its own timer starts again.
    replay(notice);
}

}  // namespace rr::game
