/*
 * Builds the tab row and the pages of a settings panel and registers them with one SettingsPages
 * component. Setting and binding buttons start with empty text; each one's label is stored in
 * `labels` under the same string that the button passes to its handler, so the text can be found
 * again from that argument. Pages are appended in the order of the tabs, because a tab hands its
 * index to ShowPage.
 */
#include "game/scenes/settings_setup.h"

#include <array>

#include "engine/ui/graphic.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/scenes/sound_setup.h"

namespace rr::game::build {

namespace {

// Works only on a button that has a "Label" object carrying a Text, because both lookups are
// dereferenced at once.
ui::Text& labelOf(ui::Button& b) { return *b.gameObject().transform().find("Label")->gameObject().getComponent<ui::Text>(); }

/// A button that shows one setting and steps it on a click.
void settingRow(Runtime& rt, GameObject& page, SettingsPages& pages, const std::string& setting, float y) {
    // The setting's name is both the argument of Cycle and the key of the label, so the two must
    // stay the same string.
    ui::Button& b = button(rt, setting + "Button", page, {0, y}, {560, 54}, "", pages, "Cycle", Value(setting));
    pages.labels[setting] = &labelOf(b);
}

// Lays out one row an action with three binding slots, then a row of options. The KEYS heading
// sits at -10, midway between the first two columns (-105 and 85), and CONTROLLER sits over the
// third at 300.
void controlsPage(Runtime& rt, GameObject& page, SettingsPages& pages) {
    // Indexed by the action's number, so the titles must follow the order of Action. If
    // kActionCount grows without a new title here, the code still compiles and the last entry is
    // null.
    static constexpr std::array<const char*, kActionCount> kTitles = {
        "THROTTLE", "BRAKE", "LEAN BACK", "LEAN FORWARD", "JUMP", "PAUSE", "MENU CONFIRM", "MENU BACK"};
    text(rt, "KeysHeading", page, {-10, 140}, {380, 30}, "KEYS", 22, palette::kHighlight);
    text(rt, "PadHeading", page, {300, 140}, {200, 30}, "CONTROLLER", 22, palette::kHighlight);
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = Action(i);
        // Eight rows run from 106 down to 106 - 7 * 38 = -160. The last one's lower edge is then
        // -178, exactly where the 44-high options row at -200 begins, so a ninth row needs a new
        // layout.
        const float y = 106 - float(i) * 38;
        GameObject& row = element(rt, std::string(actionName(a)) + "Row", page, {0, y}, {900, 36}).gameObject();
        text(rt, "Action", row, {-340, 0}, {240, 36}, kTitles[size_t(i)], 22).alignment = ui::TextAlign::MiddleLeft;
        const std::array<float, 3> xs = {-105, 85, 300};
        const std::array<float, 3> widths = {180, 180, 220};
        for (int slot = 0; slot < 3; ++slot) {
            // One name identifies the action and slot together; it names the button, goes to
            // Rebind as its argument and keys the label.
            std::string name = bindingSlotName(a, slot);
            ui::Button& b = button(rt, name, row, {xs[size_t(slot)], 0}, {widths[size_t(slot)], 34}, "", pages, "Rebind",
                                   Value(name));
            b.gameObject().getComponent<ui::Image>()->color = palette::kCard;
            pages.labels[name] = &labelOf(b);
        }
    }
    GameObject& bottom = element(rt, "ControlsOptions", page, {0, -200}, {900, 44}).gameObject();
    for (auto [setting, x] : {std::pair{"Rumble", -290.f}, std::pair{"ThrottleToggle", 0.f}}) {
        ui::Button& b = button(rt, std::string(setting) + "Button", bottom, {x, 0}, {270, 44}, "", pages, "Cycle",
                               Value(std::string(setting)));
        pages.labels[setting] = &labelOf(b);
    }
    button(rt, "ResetControls", bottom, {290, 0}, {270, 44}, "RESET", pages, "ResetControls");
}

}  // namespace

SettingsPages& settingsPages(Runtime& rt, GameObject& panel, SoundManager& sm) {
    auto& pages = panel.addComponent<SettingsPages>();
    static constexpr std::array<const char*, SettingsPages::PageCount> kTabs = {"SOUND", "CONTROLS", "DISPLAY",
                                                                                 "ACCESSIBILITY"};
    GameObject& tabs = element(rt, "SettingsTabs", panel, {0, 190}, {1000, 50}).gameObject();
    // Subtracting 1.5 centres four tabs: they land at -367.5, -122.5, 122.5 and 367.5. A different
    // number of tabs needs a different offset.
    for (int i = 0; i < SettingsPages::PageCount; ++i)
        pages.Tabs.push_back(button(rt, std::string(kTabs[size_t(i)]) + "Tab", tabs, {float(i - 1.5f) * 245, 0},
                                    {230, 50}, kTabs[size_t(i)], pages, "ShowPage", Value(i))
                                 .gameObject()
                                 .getComponent<ui::Image>());

    // The sound page must be appended first to match tab 0; the pages below follow as 1, 2 and 3.
    pages.Pages.push_back(&soundSettings(rt, panel, sm));
    GameObject& controls = stretched(rt, "ControlsSettings", panel).gameObject();
    controlsPage(rt, controls, pages);
    pages.Pages.push_back(&controls);

    GameObject& display = stretched(rt, "DisplaySettings", panel).gameObject();
    float y = 110;
    // The comma keeps the step of y inside the loop body, giving rows at 110, 40, -30 and -100.
    for (const char* s : {"WindowMode", "VSync", "FrameCap", "RenderScale"}) settingRow(rt, display, pages, s, y), y -= 70;
    pages.Pages.push_back(&display);

    GameObject& access = stretched(rt, "AccessibilitySettings", panel).gameObject();
    y = 120;
    for (const char* s : {"CameraShake", "ReducedMotion", "TextScale", "ColorBlindHud"}) settingRow(rt, access, pages, s, y), y -= 70;
    pages.Pages.push_back(&access);
    // Starts at 1 so the sound page stays showing when the panel opens. It has to run after the
    // last page is appended, or a later page would stay visible over it.
    for (size_t i = 1; i < pages.Pages.size(); ++i) pages.Pages[i]->setActive(false);
    return pages;
}

}  // namespace rr::game::build
