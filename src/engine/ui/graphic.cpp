/*
 * Holds the checks on what graphics may store and the parser that turns colour-tagged text into
 * plain text with coloured byte ranges. parseRichText copies the source byte by byte and keeps a
 * stack of open colours, asking parseHtmlColor whether a tag's value is a colour. Both parsers
 * work only on their arguments and report unusable input through their result, not by an error.
 */
#include "engine/ui/graphic.h"

#include <array>
#include <cctype>
#include <utility>

namespace rr::ui {

RR_DESCRIBE(Graphic, Component) {
    d.prop("alpha", [](const Graphic& g) { return g.alpha(); }, [](Graphic& g, float a) { g.setAlpha(a); });
    d.field("raycastTarget", &Graphic::raycastTarget);
}

RR_DESCRIBE(Image, Graphic) {
    d.field("sprite", &Image::sprite);
    d.field("material", &Image::material);
    d.field("fillMethod", &Image::fillMethod);
    d.field("fillOrigin", &Image::fillOrigin);
    d.field("fillClockwise", &Image::fillClockwise);
    // Goes through the setter, unlike the plain fields above, so that values written by name are
    // clamped too.
    d.prop("fillAmount", [](const Image& i) { return i.fillAmount(); },
           [](Image& i, float v) { i.setFillAmount(v); });
}

// NaN is the one value unequal to itself; it becomes 0 here because a clamp's comparisons cannot
// be relied on to catch it.
void Image::setFillAmount(float v) { fillAmount_ = v != v ? 0.f : clamp01(v); }

RR_DESCRIBE(Text, Graphic) {
    d.field("text", &Text::text);
    d.field("fontSize", &Text::fontSize);
    d.field("alignment", &Text::alignment);
    d.field("richText", &Text::richText);
}

RR_DESCRIBE(Shadow, Component) {}

RR_DESCRIBE(Mask, Component) {}

namespace {

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower is undefined for negative values, which a plain char above 127 can be, hence the
    // casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> parseHtmlColor(std::string_view s) {
    if (!s.empty() && s.front() == '#') {
        s.remove_prefix(1);
        // The length check also guarantees that s[i + 1] exists in the loop below.
        if (s.size() != 6 && s.size() != 8) return std::nullopt;
        std::array<float, 4> ch{1, 1, 1, 1};
        for (size_t i = 0; i < s.size(); i += 2) {
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // Each digit pair fills one channel, and alpha keeps its 1 when only six digits are
            // given: "#FF8000" becomes 1, 128/255 (about 0.5), 0, 1.
            ch[i / 2] = float(hi * 16 + lo) / 255.f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    static const std::pair<std::string_view, Color> names[] = {
        {"black", {0, 0, 0, 1}},      {"white", {1, 1, 1, 1}},      {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"lime", {0, 1, 0, 1}},       {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},     {"orange", {1, 0.65f, 0, 1}}, {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"clear", {0, 0, 0, 0}},
    };
    for (auto& [name, c] : names)
        if (iequals(s, name)) return c;
    return std::nullopt;
}

RichText parseRichText(std::string_view src) {
    RichText out;
    out.text.reserve(src.size());
    struct Open {
        size_t begin;
        Color color;
    };
    // The innermost open colour is at the back. Its `begin` is where its current run starts, not
    // where its tag stood, and moves forward each time a nested tag closes.
    std::vector<Open> open;
    // Spans are cut where the nesting changes, so each byte carries the innermost colour only.
    auto closeRun = [&](size_t end) {
        // Empty runs are dropped, so adjacent tags leave no zero-length spans.
        if (!open.empty() && end > open.back().begin) out.spans.push_back({open.back().begin, end, open.back().color});
    };
    size_t i = 0;
    while (i < src.size()) {
        if (src[i] == '<') {
            size_t close = src.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = src.substr(i + 1, close - i - 1);
                if (tag.size() > 6 && iequals(tag.substr(0, 6), "color=")) {
                    std::string_view v = tag.substr(6);
                    // The length test keeps a lone quote character from counting as both the
                    // opening and the closing one.
                    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                        v = v.substr(1, v.size() - 2);
                    if (auto c = parseHtmlColor(v)) {
                        // Ends the outer colour's run before the inner one starts. Red around "a",
                        // blue "b" and "c" thus gives red 0..1, blue 1..2, red 2..3.
                        closeRun(out.text.size());
                        open.push_back({out.text.size(), *c});
                        i = close + 1;
                        continue;
                    }
                } else if (iequals(tag, "/color") && !open.empty()) {
                    closeRun(out.text.size());
                    open.pop_back();
                    // The outer colour resumes here; without this its next span would overlap the
                    // one just closed.
                    if (!open.empty()) open.back().begin = out.text.size();
                    i = close + 1;
                    continue;
                }
            }
        }
        // Reached by ordinary bytes and by the '<' of a tag that was not resolved; the rest of
        // such a tag then follows as plain text.
        out.text.push_back(src[i]);
        ++i;
    }
    while (!open.empty()) {
        closeRun(out.text.size());
        open.pop_back();
        if (!open.empty()) open.back().begin = out.text.size();
    }
    return out;
}

}  // namespace rr::ui
