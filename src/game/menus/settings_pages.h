#pragma once
// The settings panel's pages beside sound: controls, display and accessibility. The same pages sit in
// the main menu's settings panel and behind the pause panel's settings button.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/binding.h"
#include "game/core/input_bindings.h"

namespace rr::ui {
class Image;
class Text;
}

namespace rr::game {

class SettingsPages : public Component {
    RR_COMPONENT(SettingsPages)
public:
    enum Page { Sound, Controls, Display, Accessibility, PageCount };

    /// The pages and their tabs, in the order of Page; the open page's tab is bright, the others dark.
    std::vector<Ref<GameObject>> Pages;
    std::vector<Ref<ui::Image>> Tabs;
    /// The label of each value the pages show, by what it shows: an action's key slot or pad part
    /// ("Throttle.0", "Throttle.1", "Throttle.Pad") or a setting ("FrameCap", "TextScale").
    std::map<std::string, Ref<ui::Text>> labels;
    /// What the back key does while the panel is up and no rebind waits (the menu's settings back, the
    /// pause panel's return).
    ui::Binding back;

    void ShowPage(int page);
    /// Waits for the next key (slot "0" or "1") or pad part ("Pad") for an action: "Jump.1", "Brake.Pad".
    /// Escape cancels; a key another action of its set has is swapped with it.
    void Rebind(const std::string& slot);
    /// Steps a setting to its next choice: "WindowMode", "VSync", "FrameCap", "RenderScale", "Rumble",
    /// "ThrottleToggle", "CameraShake", "ReducedMotion", "TextScale", "ColorBlindHud".
    void Cycle(const std::string& setting);
    void ResetControls();
    /// Shows the panel over `returnTo`, which it hides, and hides it again to show `returnTo` (the pause
    /// panel's settings).
    void Open();
    void Close();
    Ref<GameObject> returnTo;

    bool rebinding() const { return waiting_.has_value(); }
    int page() const { return page_; }

protected:
    void start() override;
    void update() override;

private:
    void refresh();
    void showOpenPage();
    struct Waiting {
        Action action;
        int slot;  // 0 or 1 a key, 2 the pad
    };
    std::optional<Waiting> waiting_;
    int page_ = Sound;
};

/// "Throttle.0" and its kin: the label key of a binding slot (2 is the pad).
std::string bindingSlotName(Action a, int slot);

}  // namespace rr::game
