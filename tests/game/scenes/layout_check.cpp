/*
 * Turns what the UI draws into screen boxes and reports, as readable sentences, texts and controls
 * that overflow, are cut off, are covered or collide. The visible commands are gathered in draw
 * order, and the checks rely on that: a higher index lies on top. Texts are wrapped and measured
 * with the window's font to find where their letters land, while controls use their clipped quads.
 * Boxes still in sight are then compared pair by pair. The same boxes also serve to check a
 * panel's contents against its frame.
 */
#include "layout_check.h"

#include <fmt/format.h>
#include <algorithm>
#include <sstream>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "frontend/ui_renderer.h"

namespace rr::game::layout {

// Both sides must be positive before they are multiplied: for boxes apart on both axes, -10 times
// -10 would otherwise pass for an overlap of 100. Boxes that merely touch share nothing.
float ScreenBox::overlap(const ScreenBox& o) const {
    float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
    return w > 0 && h > 0 ? w * h : 0;
}

bool ScreenBox::holds(const ScreenBox& in, float slack) const {
    return in.x0 >= x0 - slack && in.x1 <= x1 + slack && in.y0 >= y0 - slack && in.y1 <= y1 + slack;
}

namespace {

// Reads exactly four corners, in whatever order; a rotated rectangle gives the upright box around
// it.
ScreenBox boxOfCorners(const Vec2* c) {
    ScreenBox b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (int i = 1; i < 4; ++i) {
        b.x0 = std::min(b.x0, c[i].x), b.x1 = std::max(b.x1, c[i].x);
        b.y0 = std::min(b.y0, c[i].y), b.y1 = std::max(b.y1, c[i].y);
    }
    return b;
}

ScreenBox clipped(ScreenBox b, const ui::DrawCmd& c) {
    if (!c.hasClip) return b;
    b.x0 = std::max(b.x0, c.clip.x), b.x1 = std::min(b.x1, c.clip.x + c.clip.w);
    b.y0 = std::max(b.y0, c.clip.y), b.y1 = std::min(b.y1, c.clip.y + c.clip.h);
    if (b.x1 < b.x0) b.x1 = b.x0;
    if (b.y1 < b.y0) b.y1 = b.y0;
    return b;
}

// The walk starts at the object itself, so an object counts as under itself. Objects are matched
// by address, since names may repeat.
bool isUnder(const GameObject& go, const GameObject& ancestor) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

const GameObject& ownerOf(const ui::DrawCmd& c) {
    return c.source->gameObject();
}

// A Button, when present, decides alone: a disabled one is no control even if the object also has
// an EventTrigger.
bool isControl(const ui::DrawCmd& c) {
    if (c.kind != ui::DrawKind::Quad || !c.source || !c.source->raycastTarget) return false;
    const GameObject& go = ownerOf(c);
    if (auto* b = go.getComponent<ui::Button>()) return b->isActiveAndEnabled() && b->interactable;
    auto* t = go.getComponent<ui::EventTrigger>();
    return t && t->isActiveAndEnabled();
}

/// The font the window draws in, measured without a window.
frontend::TextCache& fonts() {
    // Loaded on the first call and shared by later ones; layoutFaults asks ok() before it measures
    // anything.
    static frontend::TextCache cache("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return cache;
}

/// The lines the window breaks a text into, as the renderer does: at newlines, then between words.
std::vector<std::string> wrapLines(const std::string& text, float width, int size) {
    std::vector<std::string> out;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        while (words >> word) {
            std::string tried = line.empty() ? word : line + " " + word;
            // A word too wide for the box is kept whole on its own line, so inkOf finds that line
            // too wide and reports it.
            if (!line.empty() && float(fonts().measure(tried, size)) > width + 0.5f) {
                out.push_back(line);
                line = word;
            } else {
                line = tried;
            }
        }
        // Also runs for an empty paragraph, so a blank line between two newlines adds its height.
        out.push_back(line);
    }
    return out;
}

struct Ink {
    ScreenBox box;  // where the letters are
    bool fits = true;
    std::string why;
};

/// Where a text's letters land inside its box, and whether they stay inside it.
Ink inkOf(const ui::DrawCmd& c) {
    const ScreenBox box = boxOf(c);
    const int size = std::max(1, int(std::lround(c.fontSize)));
    const std::vector<std::string> lines = wrapLines(c.text, box.width(), size);
    float widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, float(fonts().measure(l, size)));
    // Capitals stand about three quarters of the size tall; each further line adds the line skip.
    const float cap = 0.75f * float(size);
    const float tall = cap + float(lines.size() - 1) * float(fonts().lineHeight(size));
    Ink ink;
    // The alignment counts row by row through a 3 by 3 grid: 5 gives column 2 and row 1, right and
    // middle.
    const int col = int(c.align) % 3, row = int(c.align) / 3;  // left/centre/right, upper/middle/lower
    float x0 = col == 0 ? box.x0 : col == 1 ? (box.x0 + box.x1 - widest) / 2 : box.x1 - widest;
    // Screen y grows upward here, so y1 is the top of the letters and the upper row starts from
    // the box's top edge.
    float y1 = row == 0 ? box.y1 : row == 1 ? (box.y0 + box.y1 + tall) / 2 : box.y0 + tall;
    ink.box = {x0, y1 - tall, x0 + widest, y1};
    // Two pixels of excess are tolerated. Height is looked at only when the width fits, so a text
    // gets one reason at most.
    if (widest > box.width() + 2)
        ink.why = fmt::format("{:.0f} px wide in a box of {:.0f}", widest, box.width());
    else if (tall > box.height() + 2)
        ink.why =
            fmt::format("{} lines, {:.0f} px tall in a box of {:.0f}", lines.size(), tall, box.height());
    ink.fits = ink.why.empty();
    return ink;
}

std::string nameOf(const ui::DrawCmd& c) {
    std::string path = c.source ? pathOf(ownerOf(c)) : "?";
    return c.kind == ui::DrawKind::Text ? fmt::format("{} \"{}\"", path, c.text) : path;
}

std::vector<ui::DrawCmd> gameLayer(Runtime& rt) {
    std::vector<ui::DrawCmd> out;
    // Keeps the draw order, which the cover checks need, and drops commands without a source,
    // which ownerOf would dereference.
    for (const ui::DrawCmd& c : rt.service<ui::UiSystem>().drawList())
        if (c.layer == ui::DrawLayer::Game && c.source && c.color.a > 0.02f) out.push_back(c);
    return out;
}

}  // namespace

ScreenBox boxOf(const ui::DrawCmd& cmd) {
    return boxOfCorners(cmd.corners);
}

ScreenBox boxOf(const GameObject& go) {
    Vec2 c[4];
    go.getComponent<ui::RectTransform>()->worldCorners(c);
    return boxOfCorners(c);
}

ScreenBox screenBoundsOf(Runtime& rt, GameObject& root, GameObject& cameraObject) {
    const Camera& cam = *cameraObject.getComponent<Camera>();
    const int w = rt.device().screenWidth, h = rt.device().screenHeight;
    // Starts inside out so that the first corner replaces all four sides; with no active mesh
    // under the root it is returned that way.
    ScreenBox b{1e9f, 1e9f, -1e9f, -1e9f};
    for (GameObject* go : rt.allObjects()) {
        auto* r = go->getComponent<MeshRenderer>();
        if (!r || !r->isActiveAndEnabled() || !isUnder(*go, root)) continue;
        Bounds wb = r->worldBounds();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the corner: 5 is binary 101, so max x, min y and max z.
            Vec3 p{i & 1 ? wb.max.x : wb.min.x, i & 2 ? wb.max.y : wb.min.y, i & 4 ? wb.max.z : wb.min.z};
            Vec3 s = cam.worldToScreenPoint(p, w, h);
            b.x0 = std::min(b.x0, s.x), b.x1 = std::max(b.x1, s.x);
            b.y0 = std::min(b.y0, s.y), b.y1 = std::max(b.y1, s.y);
        }
    }
    return b;
}

// Names run from the topmost ancestor down, so C under B under A gives "A/B/C".
std::string pathOf(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

std::vector<std::string> layoutFaults(Runtime& rt) {
    if (!fonts().ok()) return {"the window's font cannot be read, so no text can be measured"};
    const std::vector<ui::DrawCmd> cmds = gameLayer(rt);
    const float screen = float(rt.device().screenWidth) * float(rt.device().screenHeight);
    std::vector<std::string> faults;

    // What an opaque cover drawn later holds is out of sight, and the cover takes its taps; a shade
    // drawn over a screen to put a pop-up in front leaves it in sight, but takes its taps all the same.
    auto covered = [&](size_t i, const ScreenBox& box, float opaque) {
        // One later quad must hold the whole box; several partial covers do not add up. Quads with
        // a sprite are passed over, as a picture may have see-through parts.
        for (size_t j = i + 1; j < cmds.size(); ++j)
            if (cmds[j].kind == ui::DrawKind::Quad && cmds[j].color.a >= opaque && cmds[j].sprite.empty() &&
                cmds[j].source->raycastTarget && clipped(boxOf(cmds[j]), cmds[j]).holds(box, 0))
                return true;
        return false;
    };
    // A shade of alpha 0.6 puts what it covers out of reach but does not hide it; from 0.95 on it
    // does both.
    auto hidden = [&](size_t i, const ScreenBox& box) { return covered(i, box, 0.95f); };
    auto outOfReach = [&](size_t i, const ScreenBox& box) { return covered(i, box, 0.02f); };

    const ScreenBox onScreen{0, 0, float(rt.device().screenWidth), float(rt.device().screenHeight)};
    auto cutByTheEdge = [&](const ui::DrawCmd& c, const ScreenBox& box) {
        // Boxes wholly off the screen or under one square pixel are not reported, only those that
        // straddle the edge.
        if (box.width() * box.height() >= 1 && onScreen.overlap(box) > 0 && !onScreen.holds(box))
            faults.push_back(
                fmt::format("{} is cut by the screen's edge: x {:.0f}..{:.0f}, y {:.0f}..{:.0f} on "
                            "{:.0f} x {:.0f}",
                            nameOf(c), box.x0, box.x1, box.y0, box.y1, onScreen.x1, onScreen.y1));
    };

    std::vector<std::pair<size_t, ScreenBox>> inks;
    for (size_t i = 0; i < cmds.size(); ++i) {
        const ui::DrawCmd& c = cmds[i];
        if (c.kind != ui::DrawKind::Text || c.text.find_first_not_of(' ') == std::string::npos) continue;
        Ink ink = inkOf(c);
        // Comes before the hidden test, so a text that overflows its box is reported even while
        // something covers it.
        if (!ink.fits) faults.push_back(fmt::format("{} does not fit: {}", nameOf(c), ink.why));
        if (hidden(i, ink.box)) continue;
        const ScreenBox seen = clipped(ink.box, c);
        // Recorded before the reach test below, so a text behind a shade still takes part in the
        // pairwise comparison.
        inks.emplace_back(i, seen);
        cutByTheEdge(c, seen);
        // A text behind a pop-up's shade may lie under the pop-up; one in front must not lose letters
        // to a solid plate drawn after it.
        if (outOfReach(i, ink.box)) continue;
        for (size_t j = i + 1; j < cmds.size(); ++j)
            if (cmds[j].kind == ui::DrawKind::Quad && cmds[j].color.a >= 0.95f && cmds[j].sprite.empty() &&
                clipped(boxOf(cmds[j]), cmds[j]).overlap(seen) > 4) {
                faults.push_back(fmt::format("{} is partly covered by {}", nameOf(c), nameOf(cmds[j])));
                // One covering plate is enough; further ones would repeat the fault for the same
                // text.
                break;
            }
    }
    for (size_t a = 0; a < inks.size(); ++a)
        for (size_t b = a + 1; b < inks.size(); ++b)
            if (inks[a].second.overlap(inks[b].second) > 4)
                faults.push_back(fmt::format("{} and {} are drawn over each other",
                                             nameOf(cmds[inks[a].first]), nameOf(cmds[inks[b].first])));

    std::vector<std::pair<size_t, ScreenBox>> controls;
    for (size_t i = 0; i < cmds.size(); ++i) {
        if (!isControl(cmds[i])) continue;
        ScreenBox box = clipped(boxOf(cmds[i]), cmds[i]);
        // Controls over four fifths of the screen are left out, as they would overlap nearly every
        // other control. On 1280 x 720 the limit is 737280 square pixels.
        if (box.width() * box.height() < 1 || box.width() * box.height() > 0.8f * screen) continue;
        if (hidden(i, box)) continue;
        cutByTheEdge(cmds[i], box);
        if (outOfReach(i, box)) continue;
        controls.emplace_back(i, box);
    }
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b) {
            const GameObject &ga = ownerOf(cmds[controls[a].first]), &gb = ownerOf(cmds[controls[b].first]);
            // A control nested in another lies over it by design, so only unrelated ones are
            // compared.
            if (isUnder(ga, gb) || isUnder(gb, ga)) continue;
            if (controls[a].second.overlap(controls[b].second) > 1)
                faults.push_back(
                    fmt::format("the controls {} and {} lie over each other", pathOf(ga), pathOf(gb)));
        }
    return faults;
}

// Each fault starts with a newline, so the list can follow a heading directly; no faults give an
// empty string.
std::string listed(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += "\n  " + f;
    return s;
}

std::vector<std::string> outsideOf(Runtime& rt, const GameObject& panel) {
    const ScreenBox frame = boxOf(panel);
    std::vector<std::string> faults;
    for (const ui::DrawCmd& c : gameLayer(rt)) {
        // isUnder accepts the panel itself, so its own graphics are excluded first.
        if (&ownerOf(c) == &panel || !isUnder(ownerOf(c), panel)) continue;
        // Texts are judged by their letters, so an oversized text box does no harm. Clips are not
        // applied: a part that a clip cuts away still counts as outside.
        ScreenBox box = c.kind == ui::DrawKind::Text ? inkOf(c).box : boxOf(c);
        if (!frame.holds(box))
            faults.push_back(
                fmt::format("{} reaches outside {}: x {:.0f}..{:.0f}, y {:.0f}..{:.0f} in x {:.0f}..{:.0f}, "
                            "y {:.0f}..{:.0f}",
                            nameOf(c), panel.name, box.x0, box.x1, box.y0, box.y1, frame.x0, frame.x1,
                            frame.y0, frame.y1));
    }
    return faults;
}

}  // namespace rr::game::layout
