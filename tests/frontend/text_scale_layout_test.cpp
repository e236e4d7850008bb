#if RAMPRIDER_HAS_FRONTEND
// The player's largest text size on every screen of the game: every text of every canvas, each panel
// and page shown at once, laid out with the game's font as the renderer lays it out.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/session.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "frontend/ui_renderer.h"
#include "game/core/game_settings.h"
#include "game/core/modes.h"

namespace rr {
namespace {

struct Overflows {
    int texts = 0, grown = 0;
    std::vector<std::string> faults;
};

// Shows every object under every canvas: panels that are alternatives of each other overlap then, but
// each text is checked against its own box only.
Overflows layOutEverything(app::GameSession& s, frontend::TextCache& font) {
    Runtime& rt = s.runtime();
    for (GameObject* go : rt.allObjects())
        for (Transform* t = &go->transform(); t; t = t->parent())
            if (t->gameObject().getComponent<ui::Canvas>()) {
                go->setActive(true);
                break;
            }
    s.frame();
    Overflows out;
    for (const ui::DrawCmd& c : rt.service<ui::UiSystem>().drawList()) {
        if (c.kind != ui::DrawKind::Text || c.text.empty()) continue;
        ++out.texts;
        frontend::TextLayout l = frontend::layoutText(font, c);
        if (float(l.size) > c.baseFontSize + 1) ++out.grown;
        if (!l.fits)
            out.faults.push_back(fmt::format("\"{}\" at {} px in a {:.0f} x {:.0f} box", c.text, l.size, l.x1 - l.x0, l.y1 - l.y0));
    }
    return out;
}

TEST(TextScale, AtOneHundredAndFiftyPercentNoTextOverflowsItsBoxOnAnyScreen) {
    frontend::TextCache font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(font.ok());
    for (int scene : {game::scene::kMenu, game::scene::kGameplay}) {
        SCOPED_TRACE(scene);
        app::GameSession s;
        game::mode::storeChoice(s.prefs(), game::mode::kTime, 1);
        game::Settings big;
        big.textScale = game::kMaxTextScale;
        s.runtime().service<game::GameSettings>().set(big);
        ASSERT_TRUE(s.load(scene));
        s.frames(5);
        Overflows o = layOutEverything(s, font);
        EXPECT_GT(o.texts, 40);
        EXPECT_GT(o.grown, o.texts / 2) << "most texts are drawn larger";
        for (const auto& f : o.faults) ADD_FAILURE() << "overflows its box: " << f;
    }
}

}  // namespace
}  // namespace rr
#endif
