/*
 * Shows a replay in a window where it can be paused, sped up, sought through and seen from an
 * orbiting camera. Each pass of the loop in watchReplay turns input into requests, then either
 * seeks or rides the frames that are due, reads the facts of the ride, draws the game with the
 * viewer's panel over it, and spends some time making snapshots. The ride belongs to a
 * ReplayTimeline, whose watched session can be swapped by a seek, so references to that session
 * must be fetched again afterwards. In a build without the frontend both entry points only report
 * that there is no window.
 */
#include "app/replay/replay_viewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "app/ad_overlay.h"
#include "app/replay/replay_timeline.h"
#include "app/session.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "game/core/palette.h"
#include "game/race/level_manager.h"
#include "game/race/replay_recorder.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include <SDL.h>

#include "frontend/window.h"
#endif

namespace rr::app {

#ifdef RAMPRIDER_HAS_FRONTEND

namespace {

// watchReplay looks a speed up by exact value and falls back to index 2, which is 1x, so a change
// to this list must keep that index in step.
constexpr std::array<double, 5> kSpeeds = {0.25, 0.5, 1, 2, 4};
/// Seconds of riding a Left or Right press moves.
constexpr double kSeekJump = 5;

// Adding a half rounds to the nearest step, so a quotient that lands just under a whole number
// does not lose one. With 0.02 s steps, 5 s gives 250. Negative times count as 0.
uint32_t stepsOf(double seconds) { return uint32_t(std::max(0.0, seconds) / Time::kFixedDeltaTime + 0.5); }

// Tenths are cut off, not rounded: 83.47 s is 834 tenths, which gives 834 / 600 = 1 minute, 83 %
// 60 = 23 seconds and 4 tenths, or "1:23.4".
std::string clockText(double seconds) {
    const int tenths = int(std::max(0.0, seconds) * 10);
    return fmt::format("{}:{:02}.{}", tenths / 600, tenths / 10 % 60, tenths % 10);
}

/// Looks at the bike from anywhere around it: the mouse turns and raises it, the wheel brings it
/// nearer or farther.
struct OrbitCamera {
    bool on = false;
    bool placed = false;  // turned to where the chase camera was when it came on
    float yaw = 0, pitch = 20, distance = 9;

    // Ten pixels turn the camera by 3 degrees. Pitch stops short of 90 because straight above the
    // bike the view would be vertical, with no heading left to look along. Yaw may grow without
    // limit, as it only goes into sine and cosine.
    void drag(float dx, float dy) {
        yaw += dx * 0.3f;
        pitch = std::clamp(pitch + dy * 0.3f, -10.f, 85.f);
    }
    // Each click multiplies the distance, so one in and one out cancel unless a limit was hit:
    // from 9, one click in gives 8.1 and one back gives 9 again.
    void zoom(float clicks) { distance = std::clamp(distance * std::pow(0.9f, clicks), 3.f, 40.f); }
    // The reverse of eye(): it finds the angles and distance that put the camera where it already
    // is. An offset of (0, 3, 4) gives distance 5, yaw 0 and a pitch of about 36.9 degrees. A
    // camera outside the limits is moved to the nearest allowed value.
    void startFrom(Vec3 eye, Vec3 target) {
        const Vec3 d = eye - target;
        const float flat = std::sqrt(d.x * d.x + d.z * d.z);
        distance = std::clamp(std::sqrt(flat * flat + d.y * d.y), 3.f, 40.f);
        yaw = std::atan2(d.x, d.z) * 180 / float(M_PI);
        pitch = std::clamp(std::atan2(d.y, flat) * 180 / float(M_PI), -10.f, 85.f);
        placed = true;
    }
    // Yaw 0 lies along +z and turns towards +x, the same convention as atan2(d.x, d.z) in
    // startFrom; the two must change together.
    Vec3 eye(Vec3 target) const {
        const float y = yaw * float(M_PI) / 180, p = pitch * float(M_PI) / 180;
        return target + Vec3{std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)} * distance;
    }
};

/// What the viewer reads of the watched ride each frame.
struct RideFacts {
    double clock = 0;  // the race clock
    std::optional<Vec3> bike;
    game::ControlState controls;
    std::optional<uint32_t> divergedAt;
};

// What the scene does not have keeps its default: a clock of 0, no controls read, and no bike
// position, in which case render() uses the ride's own camera.
RideFacts factsOf(ReplaySession& s) {
    CurrentRuntime current(s.runtime());
    RideFacts f;
    if (const game::LevelManager* lm = game::LevelManager::instance.get()) f.clock = lm->timeTook;
    if (const game::ReplayRecorder* r = game::ReplayRecorder::instance.get()) {
        if (r->MainRigidBody) f.bike = r->MainRigidBody->position();
        f.controls = r->lastControls();
    }
    f.divergedAt = s.desk().divergedAt;
    return f;
}

/// The viewer's controls and read-outs in pixels of a w by h screen, from the bottom left.
struct ViewerLayout {
    float s;  // the screen's scale against 720 rows
    ui::ScreenRect panel, bar, back;

    // `s` has to stay the first member, since members are initialised in the order they are
    // declared and the rectangles are worked out from it. At 1080 rows `s` is 1.5 and the panel is
    // 177 pixels high.
    ViewerLayout(int w, int h)
        : s(float(h) / 720),
          panel{0, 0, float(w), 118 * s},
          bar{40 * s, 26 * s, float(w) - 80 * s, 14 * s},
          back{float(w) - 170 * s, 52 * s, 130 * s, 38 * s} {}

    /// A press on the bar, or a little beside it, seeks.
    bool onBar(Vec2 p) const {
        return p.x >= bar.x - 8 * s && p.x <= bar.x + bar.w + 8 * s && p.y >= bar.y - 12 * s &&
               p.y <= bar.y + bar.h + 12 * s;
    }
    // Clamped so that a drag which leaves the bar holds at its start or end.
    float fractionAt(float x) const { return std::clamp((x - bar.x) / bar.w, 0.f, 1.f); }
};

bool inside(ui::ScreenRect r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

ui::DrawCmd textAt(ui::ScreenRect r, std::string text, float size, Color c, ui::TextAlign align) {
    ui::DrawCmd cmd = overlayText(r, std::move(text), size, c);
    cmd.align = align;
    return cmd;
}

// `paused` is kept here from pass to pass; length and endClock are set once, and the other fields
// are refreshed before each drawing.
struct ViewerState {
    double speed = 1;
    bool paused = false;
    bool orbit = false;
    uint32_t step = 0, length = 1;
    double endClock = 0;
    std::vector<uint32_t> snapshots;
};

void drawViewer(const ViewerLayout& l, const ViewerState& v, const RideFacts& f, ui::DrawList& out) {
    using ui::TextAlign;
    const float s = l.s;
    const Color dim{0.75f, 0.77f, 0.8f, 1}, white{1, 1, 1, 1};
    out.push_back(overlayBox(l.panel, game::palette::kPanel));

    // The bar: the ride so far in the accent colour, a mark above it wherever a seek starts at once.
    out.push_back(overlayBox(l.bar, {0.25f, 0.27f, 0.32f, 1}));
    // The ride can go on past its recorded length, so the step is capped to keep the fill inside
    // the bar. The lower limit of 1 avoids dividing by zero.
    const float at = float(std::min(v.step, v.length)) / float(std::max(1u, v.length));
    out.push_back(overlayBox({l.bar.x, l.bar.y, l.bar.w * at, l.bar.h}, game::palette::kAccent));
    for (uint32_t snap : v.snapshots) {
        const float x = l.bar.x + l.bar.w * float(snap) / float(std::max(1u, v.length));
        out.push_back(overlayBox({x - 1 * s, l.bar.y + l.bar.h + 3 * s, 2 * s, 6 * s}, dim));
    }
    out.push_back(overlayBox({l.bar.x + l.bar.w * at - 5 * s, l.bar.y - 6 * s, 10 * s, l.bar.h + 12 * s}, white));

    const float row = 52 * s, rowH = 38 * s;
    out.push_back(textAt({l.bar.x, row, 360 * s, rowH},
                         fmt::format("REPLAY  {}x{}", v.speed, v.paused ? "  PAUSED" : ""), 24 * s, white,
                         TextAlign::MiddleLeft));
    out.push_back(textAt({l.panel.w / 2 - 200 * s, row, 400 * s, rowH},
                         clockText(f.clock) + " / " + clockText(v.endClock), 24 * s, white, TextAlign::MiddleCenter));
    // The box ends 20 scaled pixels left of the BACK button.
    out.push_back(textAt({l.back.x - 330 * s, row, 310 * s, rowH}, v.orbit ? "ORBIT CAMERA" : "CHASE CAMERA", 20 * s,
                         dim, TextAlign::MiddleRight));
    out.push_back(overlayBox(l.back, game::palette::kAccent));
    out.push_back(overlayText(l.back, "BACK", 22 * s, white));
    out.push_back(textAt({l.bar.x, 92 * s, l.panel.w - 2 * l.bar.x, 22 * s},
                         "SPACE play / pause    UP / DOWN speed    LEFT / RIGHT 5 s    drag the bar to seek    "
                         "C camera (drag and wheel to orbit)    ESC back",
                         15 * s, dim, TextAlign::MiddleCenter));

    // The controls of the step, as pedals that light while held; their labels say which, so the
    // colour only adds to it.
    const std::array<std::pair<const char*, bool>, 5> pedals = {{{"GAS", f.controls.throttle},
                                                                 {"BRAKE", f.controls.brake},
                                                                 {"LEAN <", f.controls.leanBack},
                                                                 {"LEAN >", f.controls.leanForward},
                                                                 {"JUMP", f.controls.jumpPressed}}};
    // Pedals are 84 wide and start 92 apart, which leaves a gap of 8; at scale 1 the third starts
    // at 40 + 2 * 92 = 224.
    for (size_t i = 0; i < pedals.size(); ++i) {
        const ui::ScreenRect r{40 * s + float(i) * 92 * s, l.panel.h + 12 * s, 84 * s, 40 * s};
        const bool held = pedals[i].second;
        out.push_back(overlayBox(r, held ? game::palette::kAccent : game::palette::kPanel));
        out.push_back(overlayText(r, pedals[i].first, 16 * s, held ? white : dim));
    }
    if (f.divergedAt)
        out.push_back(textAt({40 * s, l.panel.h + 60 * s, l.panel.w - 80 * s, 28 * s},
                             fmt::format("This ride went otherwise than recorded from step {}", *f.divergedAt), 20 * s,
                             game::palette::kFailRed, TextAlign::MiddleLeft));
}

/// Draws the watched ride, from the orbit camera when it is on: the camera is moved for the picture
/// only, so the ride's own camera (and anything that reads it) carries on as recorded.
void render(frontend::Window& window, ReplaySession& watched, OrbitCamera& orbit, const RideFacts& f,
            const ui::DrawList& ui) {
    Runtime& rt = watched.runtime();
    Camera* cam = nullptr;
    if (orbit.on && f.bike)
        if (auto* world = rt.findService<RenderWorld>()) cam = world->mainCamera();
    // Reached when the orbit camera is off, and also when there is no bike, render world or main
    // camera to orbit with.
    if (!cam) {
        window.render(rt, &ui);
        return;
    }
    Transform& t = cam->transform();
    // Read before the camera is moved, both to restore it after the picture and to give the orbit
    // its starting point.
    const Vec3 was = t.position();
    const Quat turned = t.rotation();
    const Vec3 target = *f.bike + Vec3{0, 0.8f, 0};
    // Runs on the first picture after the orbit camera is switched on, so the view starts from the
    // chase camera's place.
    if (!orbit.placed) orbit.startFrom(was, target);
    const Vec3 eye = orbit.eye(target);
    t.setPositionAndRotation(eye, Quat::lookRotation(target - eye));
    window.render(rt, &ui);
    t.setPositionAndRotation(was, turned);
}

}  // namespace

ViewerEnd watchReplay(frontend::Window& window, const game::Replay& r, const std::filesystem::path& coursesDir,
                      const ReplayViewOptions& opts, std::string& error) {
    std::unique_ptr<ReplayTimeline> timeline = ReplayTimeline::open(r, coursesDir, error);
    if (!timeline) return ViewerEnd::Failed;
    if (opts.startAt > 0 && !timeline->seek(stepsOf(opts.startAt), error)) return ViewerEnd::Failed;
    // A speed that is not in the list gives an index of kSpeeds.size(), which the next line turns
    // into 1x.
    size_t speed = size_t(std::find(kSpeeds.begin(), kSpeeds.end(), opts.speed) - kSpeeds.begin());
    if (speed == kSpeeds.size()) speed = 2;
    ViewerState view;
    // At least 1, as this is the scale that turns a place on the bar into a step.
    view.length = std::max(1u, timeline->length());
    view.endClock = r.end.time;
    OrbitCamera orbit;
    orbit.on = opts.orbit;
    std::optional<uint32_t> seekTo;
    bool draggingBar = false, turning = false, back = false;
    // Fractions carry over between passes: at 0.25x three passes ride nothing and the fourth rides
    // one frame, while at 4x each pass rides four.
    double owed = 0;  // frames of the ride due at this speed
    frontend::FramePacer pacer;
    ui::DrawList ui;
    for (;;) {
        const ViewerLayout layout(window.drawableWidth(), window.drawableHeight());
        // Read once before the events, so two Left presses handled in the same pass both count
        // from here and move 5 s in all, not 10.
        const uint32_t step = timeline->step();
        const bool open = window.pollEvents([&](const SDL_Event& e) {
            switch (e.type) {
                case SDL_KEYDOWN:
                    switch (e.key.keysym.scancode) {
                        case SDL_SCANCODE_SPACE:
                            // Repeats from a held key are ignored, or holding it would flip the
                            // pause back and forth.
                            if (!e.key.repeat) view.paused = !view.paused;
                            break;
                        case SDL_SCANCODE_UP: speed = std::min(speed + 1, kSpeeds.size() - 1); break;
                        case SDL_SCANCODE_DOWN: speed = speed > 0 ? speed - 1 : 0; break;
                        // The subtraction is unsigned, so the jump is limited to the steps there
                        // are: from step 100 a jump of 250 lands on 0 instead of wrapping round.
                        case SDL_SCANCODE_LEFT: seekTo = step - std::min(step, stepsOf(kSeekJump)); break;
                        // This may lie beyond the end; the timeline's seek limits it to the ride's
                        // length.
                        case SDL_SCANCODE_RIGHT: seekTo = step + stepsOf(kSeekJump); break;
                        case SDL_SCANCODE_HOME: seekTo = 0; break;
                        case SDL_SCANCODE_END: seekTo = view.length; break;
                        case SDL_SCANCODE_C:
                            // Clearing `placed` makes the orbit start again from wherever the
                            // chase camera is by then.
                            if (!e.key.repeat) orbit.on = !orbit.on, orbit.placed = false;
                            break;
                        case SDL_SCANCODE_ESCAPE:
                        case SDL_SCANCODE_BACKSPACE: back = true; break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN: {
                    if (e.button.button != SDL_BUTTON_LEFT) break;
                    // Converted to the layout's pixels, which count up from the bottom. BACK is
                    // tried first, then the bar, and a press turns the camera only above the
                    // panel.
                    const Vec2 p = window.toPixels(e.button.x, e.button.y);
                    if (inside(layout.back, p)) back = true;
                    else if (layout.onBar(p)) draggingBar = true, seekTo = uint32_t(layout.fractionAt(p.x) * float(view.length));
                    else if (orbit.on && p.y > layout.panel.h) turning = true;
                    break;
                }
                // Letting go of any mouse button ends both kinds of drag.
                case SDL_MOUSEBUTTONUP: draggingBar = turning = false; break;
                case SDL_MOUSEMOTION:
                    if (draggingBar)
                        seekTo = uint32_t(layout.fractionAt(window.toPixels(e.motion.x, e.motion.y).x) * float(view.length));
                    if (turning) orbit.drag(float(e.motion.xrel), float(e.motion.yrel));
                    break;
                case SDL_MOUSEWHEEL:
                    if (orbit.on) orbit.zoom(float(e.wheel.y));
                    break;
                default: break;
            }
        });
        if (!open) return ViewerEnd::WindowClosed;
        if (back) return ViewerEnd::Back;
        window.updateDevice(timeline->watched().runtime());
        // A seek takes the place of this pass's riding and works while paused too. Only the last
        // request of a pass is carried out, so a fast drag along the bar does not queue up seeks.
        if (seekTo) {
            if (!timeline->seek(*seekTo, error)) return ViewerEnd::Failed;
            seekTo.reset();
        } else if (!view.paused) {
            for (owed += kSpeeds[speed]; owed >= 1; owed -= 1) timeline->frame();
        }
        // Fetched after the seek, which may have put another session in the watched one's place.
        ReplaySession& watched = timeline->watched();
        const RideFacts facts = factsOf(watched);
        // Reaching pauseAt ends the viewer once this picture is drawn, after saving it when a
        // screenshot was asked for. `paused` is set before drawing, so the panel in that picture
        // says PAUSED.
        const bool stopHere = opts.pauseAt && facts.clock >= *opts.pauseAt;
        view.paused = view.paused || stopHere;
        view.speed = kSpeeds[speed];
        view.orbit = orbit.on;
        view.step = timeline->step();
        view.snapshots = timeline->snapshotSteps();
        ui.clear();
        // The game's own interface goes into the list first, and the viewer's panel is added after
        // it.
        watched.session().drawUi(ui);
        drawViewer(layout, view, facts, ui);
        render(window, watched, orbit, facts, ui);
        if (stopHere) {
            if (!opts.screenshot.empty() && !frontend::writePng(opts.screenshot, window.capture(), &error))
                return ViewerEnd::Failed;
            return ViewerEnd::Back;
        }
        window.present();
        // The snapshots to seek from are made in what is left of each frame, more of it while paused.
        timeline->fill(std::chrono::milliseconds(view.paused ? 10 : 4));
        // One pass lasts one frame of the replay, which is what makes a speed of 1 real time.
        pacer.wait(r.frameRate);
    }
}

#else

ViewerEnd watchReplay(frontend::Window&, const game::Replay&, const std::filesystem::path&, const ReplayViewOptions&,
                      std::string& error) {
    error = "this build has no window";
    return ViewerEnd::Failed;
}

#endif

// Returns 2 when the replay cannot be read or ridden here, 1 when the window or the viewing fails,
// and 0 when the viewer is left by going back or by closing the window.
int runReplayPlay(const ReplayPlayOptions& opts) {
#ifdef RAMPRIDER_HAS_FRONTEND
    const std::optional<game::Replay> replay = readRideableReplay(opts.file, opts.coursesDir, "play");
    if (!replay) return 2;
    // Declared outside the try block so that it outlives the window, which is destroyed when that
    // block ends.
    frontend::SdlShutdown sdlShutdown;
    std::string error;
    try {
        frontend::WindowOptions wo;
        wo.title = "ramprider replay";
        wo.vsync = false;  // paced by the replay's frame rate instead
        wo.hidden = !opts.view.screenshot.empty();
        frontend::Window window(wo);
        if (watchReplay(window, *replay, opts.coursesDir, opts.view, error) != ViewerEnd::Failed) return 0;
    } catch (const std::exception& e) {
        // An exception ends in the same message and exit code as a failure that watchReplay
        // reports through `error`.
        error = e.what();
    }
    std::fprintf(stderr, "ramprider replay play: %s: %s\n", opts.file.c_str(), error.c_str());
    return 1;
#else
    std::fprintf(stderr, "ramprider replay play: this build has no window\n");
    return 1;
#endif
}

}  // namespace rr::app
