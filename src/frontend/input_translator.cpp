/*
 * Turns SDL events into key changes, touches and pad state on a runtime. handle() takes one event
 * at a time and keeps what later events depend on: whether the mouse is pressed and where it was
 * last, which touch number each finger holds, and the last state of each pad. Pad events change
 * one pad's entry, after which publishPads() merges the entries and hands over the result. Opened
 * controllers belong to this object until they are unplugged or it is destroyed. When mouse events
 * use other units than the screen, setWindowSize() has to come before them.
 */
#include "frontend/input_translator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace rr {
namespace {

// Names face buttons by where they sit, so SDL's A becomes South. A button without a counterpart
// gives nullopt, and handle() then drops the event without making an entry for the pad.
std::optional<PadButton> padButtonFor(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return std::nullopt;
    }
}

// SDL axes run from -32768 to 32767, so full left divides to slightly less than -1 and needs the
// clamp. Half way, 16384, gives about 0.5.
float axisValue(Sint16 v) { return std::clamp(float(v) / 32767.f, -1.f, 1.f); }

}  // namespace

// Pads are closed before the subsystem they belong to shuts down. The subsystem itself is left
// running unless this object started it.
InputTranslator::~InputTranslator() {
    for (auto& [id, gc] : open_) SDL_GameControllerClose(gc);
    if (ownsControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void InputTranslator::enableGameControllers() {
    // If controller support is already running, whoever started it keeps control of it:
    // ownsControllers_ stays false and the mappings file is not read.
    if (ownsControllers_ || SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    ownsControllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // A missing mappings file is normal and passes silently. One that exists but cannot be read is
    // reported, and controller support stays on.
    if (std::string file = mappingsFile(); ownsControllers_ && !file.empty() && std::filesystem::exists(file))
        if (SDL_GameControllerAddMappingsFromFile(file.c_str()) < 0)
            std::fprintf(stderr, "ramprider: cannot read the controller mappings in %s: %s\n", file.c_str(), SDL_GetError());
}

std::string InputTranslator::mappingsFile() {
    std::filesystem::path dir;
    // A variable that is set but empty counts as unset, so an empty XDG_CONFIG_HOME falls through
    // to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) dir = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) dir = std::filesystem::path(home) / ".config";
    else return {};
    return (dir / "ramprider" / "gamecontrollerdb.txt").string();
}

void InputTranslator::applyRumble(Runtime& rt) {
    Gamepad::Rumble r = rt.service<Gamepad>().takeRumble();
    // No strength means no call at all, so a rumble already running plays out its own duration.
    if (r.strength <= 0) return;
    // Strength 0.5 becomes 32767 of 65535, sent to both motors alike. SDL wants milliseconds, so
    // 0.25 seconds becomes 250.
    auto level = Uint16(std::clamp(r.strength, 0.f, 1.f) * 0xFFFF);
    for (auto& [id, gc] : open_)
        if (SDL_GameControllerHasRumble(gc)) SDL_GameControllerRumble(gc, level, level, Uint32(r.seconds * 1000));
}

// Until this is called both sizes are 0, and mouseToScreen() takes mouse units as screen pixels.
void InputTranslator::setWindowSize(int w, int h) {
    windowW_ = w;
    windowH_ = h;
}

// The casts rely on Key listing A to Z, 1 to 9 and F1 to F12 in the same unbroken order as SDL;
// reordering the enum would silently remap keys. Scancodes name physical positions, so the
// keyboard layout plays no part.
std::optional<Key> InputTranslator::keyFor(SDL_Scancode sc) {
    // SDL numbers letters, digits (1 to 9, then 0) and function keys in runs of their own.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(int(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key(int(Key::Digit1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return std::nullopt;
    }
}

// With an 800x600 window on a 1600x1200 screen both scales are 2, so the mouse at (100, 50) lands
// at (200, 1100).
Vec2 InputTranslator::mouseToScreen(int x, int y, Runtime& rt) const {
    const DeviceInfo& d = rt.device();
    float sx = windowW_ > 0 ? float(d.screenWidth) / float(windowW_) : 1.f;
    float sy = windowH_ > 0 ? float(d.screenHeight) / float(windowH_) : 1.f;
    // The game's screen has its origin at the bottom left; windows count rows from the top.
    return {float(x) * sx, float(d.screenHeight) - float(y) * sy};
}

// Only a finger going down may claim a number. Motion or release of a finger that is not in the
// map gives -1, which handle() ignores. If numbers 1 and 3 are taken, the next finger gets 2.
int InputTranslator::touchIdFor(SDL_FingerID f, bool create) {
    if (auto it = fingers_.find(f); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Touch 0 is the mouse; fingers take the lowest free number from 1, as a phone numbers them.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& p) { return p.second == id; })) ++id;
    fingers_[f] = id;
    return id;
}

void InputTranslator::publishPads(Runtime& rt) {
    // Several pads drive together: any held button counts, the furthest-pushed stick and trigger win.
    GamepadState all;
    // The merged state is rebuilt from neutral each time, so letting go of a button on one pad
    // shows unless another still holds it. With no pads left the neutral state is published.
    for (const auto& [id, p] : pads_) {
        for (size_t i = 0; i < all.buttons.size(); ++i) all.buttons[i] = all.buttons[i] || p.buttons[i];
        all.leftTrigger = std::max(all.leftTrigger, p.leftTrigger);
        all.rightTrigger = std::max(all.rightTrigger, p.rightTrigger);
        // Magnitudes are compared but the sign is kept, so -0.8 beats 0.5. On a tie the pad with
        // the lower id wins.
        if (std::abs(p.leftX) > std::abs(all.leftX)) all.leftX = p.leftX;
        if (std::abs(p.leftY) > std::abs(all.leftY)) all.leftY = p.leftY;
    }
    rt.service<Gamepad>().set(all);
}

void InputTranslator::handle(const SDL_Event& e, Runtime& rt) {
    Input& in = rt.input();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL repeats key-down events while a key is held; only the real press and release
            // pass.
            if (e.key.repeat) break;
            if (auto k = keyFor(e.key.keysym.scancode)) in.setKey(*k, e.type == SDL_KEYDOWN);
            break;

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touch screens also send mouse events; the finger events already cover those.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // The button state and position are kept for motion events and for losing focus, where
            // the touch must be lifted without a position from SDL.
            mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
            lastMouse_ = mouseToScreen(e.button.x, e.button.y, rt);
            if (mouseDown_) in.touchDown(0, lastMouse_);
            else in.touchUp(0, lastMouse_);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            lastMouse_ = mouseToScreen(e.motion.x, e.motion.y, rt);
            in.touchMove(0, lastMouse_);
            break;

        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, already touch 0
            const DeviceInfo& d = rt.device();
            // Finger positions run from 0 to 1 from the top left, so the window size is not
            // needed: (0.25, 0.25) on a 1600x1200 screen is (400, 900).
            Vec2 pos{e.tfinger.x * float(d.screenWidth), (1.f - e.tfinger.y) * float(d.screenHeight)};
            int id = touchIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) in.touchDown(id, pos);
            else if (e.type == SDL_FINGERMOTION) in.touchMove(id, pos);
            else {
                in.touchUp(id, pos);
                // Frees the number for the next finger.
                fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }

        case SDL_CONTROLLERDEVICEADDED:
            // A pad SDL cannot open still counts as plugged in: a ride waiting for one goes on.
            if (SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which)) {
                // For an added device `which` is a device index, while the later events carry the
                // instance id, so the maps are keyed by the latter.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
                // Opening the same controller again only raises SDL's reference count. The extra
                // reference is given back, and no second arrival is announced.
                if (open_.count(id)) {
                    SDL_GameControllerClose(gc);
                    break;
                }
                open_[id] = gc;
            }
            rt.service<Gamepad>().padArrived();
            break;
        case SDL_CONTROLLERDEVICEREMOVED: {
            bool known = pads_.erase(e.cdevice.which) > 0;
            if (auto it = open_.find(e.cdevice.which); it != open_.end()) {
                SDL_GameControllerClose(it->second);
                open_.erase(it);
                known = true;
            }
            if (!known) break;
            // Publishing first removes the lost pad's held buttons and triggers from the merged
            // state before the loss is announced.
            publishPads(rt);
            rt.service<Gamepad>().padLost();
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            // The first event of a pad creates a neutral entry for it.
            GamepadState& p = pads_[e.caxis.which];
            float v = axisValue(e.caxis.value);
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX: p.leftX = v; break;
                case SDL_CONTROLLER_AXIS_LEFTY: p.leftY = v; break;
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: p.leftTrigger = std::max(0.f, v); break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: p.rightTrigger = std::max(0.f, v); break;
                // Other axes change nothing, so nothing is published.
                default: return;
            }
            publishPads(rt);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto b = padButtonFor(e.cbutton.button)) {
                pads_[e.cbutton.which].setButton(*b, e.type == SDL_CONTROLLERBUTTONDOWN);
                publishPads(rt);
            }
            break;

        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Key-ups that happen in another window never reach us; let go of everything instead
                // of leaving the throttle stuck open.
                for (int k = 0; k < int(Key::Count); ++k) in.setKey(Key(k), false);
                if (mouseDown_) in.touchUp(0, lastMouse_);
                // Keeps later motion from dragging the touch that was just lifted.
                mouseDown_ = false;
            }
            break;
        default: break;
    }
}

}  // namespace rr
