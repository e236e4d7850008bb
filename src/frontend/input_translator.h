#pragma once
#include <SDL.h>

#include <map>
#include <optional>
#include <string>

#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/input/gamepad.h"

namespace rr {

/// Turns SDL events into the runtime's input: the game's keys, the mouse as touch 0, fingers as
/// further touches, and game controllers into the runtime's `Gamepad`.
class InputTranslator {
public:
    InputTranslator() = default;
    ~InputTranslator();
    InputTranslator(const InputTranslator&) = delete;
    InputTranslator& operator=(const InputTranslator&) = delete;

    /// Starts SDL's game-controller support; pads plugged in now or later then arrive as events. Beside
    /// the mappings SDL ships, those of `mappingsFile()` are read when it is there.
    void enableGameControllers();
    /// gamecontrollerdb.txt in the game's folder of the XDG config directory ($XDG_CONFIG_HOME, else
    /// ~/.config); empty when neither is set.
    static std::string mappingsFile();
    /// Hands the runtime's rumble request to the open pads that can rumble.
    void applyRumble(Runtime& rt);
    /// The window's size in the units of mouse events, when it differs from the screen in pixels
    /// (high-density displays).
    void setWindowSize(int w, int h);

    void handle(const SDL_Event& e, Runtime& rt);

    static std::optional<Key> keyFor(SDL_Scancode sc);

private:
    Vec2 mouseToScreen(int x, int y, Runtime& rt) const;
    void publishPads(Runtime& rt);
    int touchIdFor(SDL_FingerID f, bool create);

    int windowW_ = 0, windowH_ = 0;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_JoystickID, GamepadState> pads_;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    bool ownsControllers_ = false;
};

}  // namespace rr
