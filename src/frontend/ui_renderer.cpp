/*
 * Draws a list of UI quads and texts over the renderer's frame in two steps. Each command is first
 * turned into textured quads, whose vertices and settings collect in vertices_ and draws_; then
 * the vertices are uploaded once and the quads drawn in order, each with its own uniforms. Text is
 * laid out by layoutText() and drawn from textures that TextCache keeps per string and size and
 * drops when they go unused. init() must succeed before draw(), and the GL context must be current
 * for both and when the cache is destroyed.
 */
#include "frontend/ui_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/render_world.h"

namespace rr::frontend {

namespace {

// Maps screen pixels, with the origin at the bottom left, to clip space: on a screen 800 wide, x =
// 200 becomes 200 / 800 * 2 - 1 = -0.5.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uScreen;
uniform float uFlipV;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Fill methods follow ui::FillMethod: 1 horizontal, 2 vertical, 3..5 radial 90/180/360.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uFill;
uniform float uAmount;
uniform int uOrigin;
uniform int uClockwise;
uniform int uGloss;
uniform float uGlossTime;
uniform int uGrey;
uniform float uFlipV;
out vec4 oColor;

const float PI = 3.14159265;

vec2 rot(vec2 v, float a) { return vec2(v.x * cos(a) - v.y * sin(a), v.x * sin(a) + v.y * cos(a)); }

bool filled(vec2 uv) {
    if (uFill == 0) return true;
    if (uAmount >= 1.0) return true;
    if (uAmount <= 0.0) return false;
    if (uFill == 1) return uOrigin == 0 ? uv.x <= uAmount : uv.x >= 1.0 - uAmount;
    if (uFill == 2) return uOrigin == 0 ? uv.y <= uAmount : uv.y >= 1.0 - uAmount;
    vec2 centre;
    vec2 start;
    float span;
    float turn = uClockwise == 1 ? 1.0 : -1.0;
    if (uFill == 3) {
        vec2 corners[4] = vec2[](vec2(0, 0), vec2(0, 1), vec2(1, 1), vec2(1, 0));
        centre = corners[uOrigin & 3];
        start = rot(normalize(vec2(0.5) - centre), turn * PI / 4.0);
        span = PI / 2.0;
    } else if (uFill == 4) {
        vec2 edges[4] = vec2[](vec2(0.5, 0), vec2(0, 0.5), vec2(0.5, 1), vec2(1, 0.5));
        centre = edges[uOrigin & 3];
        start = rot(normalize(vec2(0.5) - centre), turn * PI / 2.0);
        span = PI;
    } else {
        vec2 dirs[4] = vec2[](vec2(0, -1), vec2(1, 0), vec2(0, 1), vec2(-1, 0));
        centre = vec2(0.5);
        start = dirs[uOrigin & 3];
        span = 2.0 * PI;
    }
    vec2 d = uv - centre;
    if (length(d) < 1e-5) return true;
    d = normalize(d);
    // Angle swept from `start` in the fill's direction (clockwise on screen means negative turns).
    float ccw = atan(start.x * d.y - start.y * d.x, dot(start, d));
    float a = uClockwise == 1 ? -ccw : ccw;
    if (a < 0.0) a += 2.0 * PI;
    if (span < 2.0 * PI && a > span + 1e-4) return false;
    return a <= uAmount * span;
}

void main() {
    if (!filled(vUv)) discard;
    vec2 uv = uFlipV > 0.5 ? vec2(vUv.x, 1.0 - vUv.y) : vUv;
    vec4 c = texture(uTex, uv) * uColor;
    if (uGloss == 1) {
        float band = (vUv.x + vUv.y) * 0.5 - (uGlossTime - 1.0);
        c.rgb += vec3(0.6) * (1.0 - smoothstep(0.0, 0.08, abs(band)));
    }
    if (uGrey == 1) c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
    oColor = c;
}
)";

}  // namespace

// ---- TextCache

TextCache::TextCache(std::string fontPath) : path_(std::move(fontPath)) {
    // A failure here only turns text off: font() then returns null, widths measure as 0 and
    // drawText() draws nothing, while quads still appear.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        std::fprintf(stderr, "ramprider: text is off: %s\n", TTF_GetError());
        ok_ = false;
    }
}

TextCache::~TextCache() {
    for (auto& [k, r] : runs_) gl::DeleteTextures(1, &r.texture);
    // A size whose font failed to open is stored as null.
    for (auto& [s, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

// Opens each size once and keeps ownership of the font. All sizes share one path, so a single
// failed open turns text off altogether and the message is not repeated every frame. Sizes outside
// 4 to 400 use the nearest limit.
TTF_Font* TextCache::font(int size) {
    if (!ok_) return nullptr;
    size = std::clamp(size, 4, 400);
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path_.c_str(), size);
    if (!f) {
        std::fprintf(stderr, "ramprider: cannot open font %s: %s; text is off\n", path_.c_str(), TTF_GetError());
        ok_ = false;
    }
    fonts_[size] = f;
    return f;
}

// Needs no texture, so layouts can try several sizes without touching GL. Empty text and a missing
// font give 0.
int TextCache::measure(const std::string& text, int size) {
    TTF_Font* f = font(size);
    int w = 0, h = 0;
    if (f && !text.empty()) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return w;
}

// Without a font the size itself stands in, which keeps layout heights above zero.
int TextCache::lineHeight(int size) {
    TTF_Font* f = font(size);
    return f ? TTF_FontLineSkip(f) : size;
}

int TextCache::ascent(int size) {
    TTF_Font* f = font(size);
    return f ? TTF_FontAscent(f) : size;
}

// Returns null for empty text, a missing font or a failed render. The pointer leads into the
// cache, and endFrame() may drop the entry, so it must not be kept longer than that.
const TextCache::Run* TextCache::run(const std::string& text, int size) {
    if (text.empty()) return nullptr;
    // The separator keeps size and text apart; without it, size 1 with "23" and size 12 with "3"
    // would share a key.
    std::string key = std::to_string(size) + '\x1f' + text;
    if (auto it = runs_.find(key); it != runs_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(size);
    if (!f) return nullptr;
    // Rendered in white so that the shader's colour can tint it; one texture then serves every
    // colour, and the key needs none.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    // This format puts the bytes in R, G, B, A order on any machine, which is what the upload
    // below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return nullptr;
    Run r;
    r.width = rgba->w;
    r.height = rgba->h;
    r.lastUsed = frame_;
    gl::GenTextures(1, &r.texture);
    gl::BindTexture(GL_TEXTURE_2D, r.texture);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Rows stay top-down; the quad flips v.
    std::vector<uint8_t> packed(size_t(r.width) * size_t(r.height) * 4);
    // A surface row may be padded beyond its pixels, so rows are copied one by one, stepping by
    // pitch in the source and by width in the copy.
    for (int y = 0; y < r.height; ++y)
        std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(r.width) * 4,
                    packed.begin() + std::ptrdiff_t(size_t(y) * size_t(r.width) * 4));
    SDL_FreeSurface(rgba);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, r.width, r.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &runs_.emplace(std::move(key), r).first->second;
}

// Sweeps once every 120 frames and drops runs unused for more than 120. A run last used in frame
// 119 goes at frame 240; one last used in frame 120 stays until 360.
void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 120 != 0) return;
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            gl::DeleteTextures(1, &it->second.texture);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- UiRenderer

UiRenderer::UiRenderer(GlRenderer& gl, std::string fontPath) : gl_(gl), text_(std::move(fontPath)) {}

bool UiRenderer::init(std::string* error) {
    if (!program_.build(kUiVertex, kUiFragment, error)) return false;
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    // The vertex array records the buffer bound when the attribute pointers are set, so this
    // binding has to come first. A vertex is four floats, position and then texture coordinates,
    // the latter 8 bytes in.
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(2 * sizeof(float)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::BindVertexArray(0);
    return true;
}

void UiRenderer::draw(const ui::DrawList& list, const RenderWorld* world, int screenW, int screenH) {
    // The whole list goes into one vertex buffer first: a software rasteriser stalls on every
    // re-upload of a buffer that a queued draw still reads.
    vertices_.clear();
    draws_.clear();
    // There is no depth test, so later quads cover earlier ones: everything in the game layer
    // comes before the overlay, and within a layer the list's order holds.
    for (ui::DrawLayer layer : {ui::DrawLayer::Game, ui::DrawLayer::Overlay})
        for (const ui::DrawCmd& c : list) {
            if (c.layer != layer) continue;
            // A clean state for each command keeps a quad's fill or gloss from leaking into the
            // text after it.
            state_ = {};
            state_.clip = c.hasClip;
            state_.clipRect = c.clip;
            if (c.kind == ui::DrawKind::Quad) drawQuad(c, world);
            else drawText(c);
        }
    // Runs queued above were used in the frame now ending, so the sweep cannot delete their
    // textures before they are drawn. It comes before the early return so that runs age even when
    // nothing is drawn.
    text_.endFrame();
    if (draws_.empty()) return;

    gl::BindFramebuffer(GL_FRAMEBUFFER, gl_.frame().fbo);
    gl::Viewport(0, 0, gl_.width(), gl_.height());
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame stays opaque: half-transparent over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    // The list is in screen pixels; the frame may be smaller (the render scale).
    const float sx = float(gl_.width()) / float(std::max(screenW, 1)), sy = float(gl_.height()) / float(std::max(screenH, 1));
    // The full screen size is right here even for a smaller frame, because the viewport does the
    // scaling. Only the scissor box, which is in frame pixels, needs sx and sy.
    gl::Uniform2f(program_.loc("uScreen"), float(screenW), float(screenH));
    gl::Uniform1i(program_.loc("uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(UiVertex)), vertices_.data(), GL_STREAM_DRAW);
    for (const UiDraw& d : draws_) {
        const UiState& st = d.state;
        if (st.clip) {
            gl::Enable(GL_SCISSOR_TEST);
            // At half scale, a clip at x = 11 with width 21 starts at column 5 and is 11 wide.
            gl::Scissor(GLint(std::floor(st.clipRect.x * sx)), GLint(std::floor(st.clipRect.y * sy)),
                        GLsizei(std::ceil(st.clipRect.w * sx)), GLsizei(std::ceil(st.clipRect.h * sy)));
        }
        gl::Uniform4f(program_.loc("uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
        gl::Uniform1f(program_.loc("uFlipV"), d.flipV ? 1.f : 0.f);
        gl::Uniform1i(program_.loc("uFill"), st.fill);
        gl::Uniform1f(program_.loc("uAmount"), st.amount);
        gl::Uniform1i(program_.loc("uOrigin"), st.origin);
        gl::Uniform1i(program_.loc("uClockwise"), st.clockwise);
        gl::Uniform1i(program_.loc("uGloss"), st.gloss);
        gl::Uniform1f(program_.loc("uGlossTime"), st.glossTime);
        gl::Uniform1i(program_.loc("uGrey"), st.grey);
        gl::BindTexture(GL_TEXTURE_2D, d.texture);
        gl::DrawArrays(GL_TRIANGLES, d.first, 6);
        // Left on, the scissor would also cut the unclipped quads that follow.
        if (st.clip) gl::Disable(GL_SCISSOR_TEST);
    }
    gl::Disable(GL_BLEND);
}

// Copies state_ as it is now, so the caller must fill it first. The corners form two triangles,
// with v = 0 at the bottom; flipV is for textures whose first row is the top one, as text has.
void UiRenderer::emitQuad(Vec2 bl, Vec2 tl, Vec2 tr, Vec2 br, Color color, GLuint texture, bool flipV) {
    draws_.push_back({GLint(vertices_.size()), state_, color, texture, flipV});
    vertices_.insert(vertices_.end(), {{bl.x, bl.y, 0, 0}, {tl.x, tl.y, 0, 1}, {tr.x, tr.y, 1, 1},
                                       {bl.x, bl.y, 0, 0}, {tr.x, tr.y, 1, 1}, {br.x, br.y, 1, 0}});
}

void UiRenderer::drawQuad(const ui::DrawCmd& c, const RenderWorld* world) {
    const Material* m = nullptr;
    // With no material name, no world or no such material, m stays null and the quad is drawn in
    // its own colour without effects.
    if (!c.material.empty() && world)
        if (auto ref = world->material(c.material)) m = ref.get();
    state_.fill = int(c.fill);
    // For a horizontal fill, amount 0.3 keeps the left 30 percent with origin 0 and, with any
    // other origin, the right part from u = 0.7.
    state_.amount = clamp01(c.fillAmount);
    // For a full radial fill, origin 0 starts at the bottom; clockwise with amount 0.25 it sweeps
    // 90 degrees and leaves the lower left quarter visible.
    state_.origin = c.fillOrigin;
    state_.clockwise = c.fillClockwise ? 1 : 0;
    state_.gloss = m && m->shader() == ShaderKind::Gloss ? 1 : 0;
    // The shine is a diagonal band that crosses from the lower left corner at time 1 to the upper
    // right at time 2. At the default 0 it lies outside the quad.
    state_.glossTime = m ? m->getFloat("_GlossTime", 0) : 0;
    // A greyscale material without a _Power value counts as fully on.
    state_.grey = m && m->shader() == ShaderKind::Greyscale && m->getFloat("_Power", 1) > 0.5f ? 1 : 0;
    Color col = c.color;
    if (m) {
        Color mc = m->color();
        col = {col.r * mc.r, col.g * mc.g, col.b * mc.b, col.a * mc.a};
    }
    // A quad without a sprite gets the white texture and so shows as flat colour.
    emitQuad(c.corners[0], c.corners[1], c.corners[2], c.corners[3], col, gl_.textures().get(c.sprite), false);
}

namespace {

using Piece = TextLayout::Piece;

std::vector<std::vector<Piece>> wrap(TextCache& cache, const std::vector<std::vector<Piece>>& lines, float width,
                                     int size) {
    // Texts wrap at spaces to their rectangle's width, as the game's panels expect; a word wider than
    // the whole line stays on a line of its own.
    std::vector<std::vector<Piece>> out;
    for (const auto& line : lines) {
        std::vector<Piece> words;  // each a word with the spaces after it
        for (const Piece& p : line)
            for (size_t i = 0; i < p.text.size();) {
                size_t j = p.text.find(' ', i);
                j = j == std::string::npos ? p.text.size() : p.text.find_first_not_of(' ', j);
                if (j == std::string::npos) j = p.text.size();
                words.push_back({p.text.substr(i, j - i), p.color});
                i = j;
            }
        // Every source line starts an output line, so blank lines keep their height.
        out.emplace_back();
        float used = 0;
        for (Piece& w : words) {
            // Trailing spaces do not count toward the limit. For a word of spaces only, the search
            // finds nothing and the + 1 wraps to 0, giving an empty string.
            std::string trimmed = w.text.substr(0, w.text.find_last_not_of(' ') + 1);
            float wordW = float(cache.measure(trimmed, size));
            // With a width of 100 and 70 used, a word of 30 stays and one of 31 moves down. The
            // test for used > 0 keeps an overlong first word in place and ensures there is a piece
            // to trim below.
            if (used > 0 && used + wordW > width + 0.5f) {
                Piece& last = out.back().back();
                // Spaces left at a break would shift centred and right-aligned lines.
                last.text.erase(last.text.find_last_not_of(' ') + 1);
                out.emplace_back();
                used = 0;
            }
            used += float(cache.measure(w.text, size));
            auto& cur = out.back();
            // Joining neighbours of one colour means fewer textures and quads.
            if (!cur.empty() && cur.back().color == w.color) cur.back().text += w.text;
            else cur.push_back(std::move(w));
        }
    }
    return out;
}

// Expects at least one line, which layoutText() ensures. Three lines of height 20 with ascent 15
// need 20 * 2 + 15 = 55, which passes in a box 54 high thanks to the pixel of tolerance.
bool fitsBox(TextCache& cache, const TextLayout& l) {
    // Lines down to the last one's tallest letters; its descenders may reach into the box's margin.
    const float ink = float(l.lineHeight) * float(l.lines.size() - 1) + float(cache.ascent(l.size));
    if (ink > l.y1 - l.y0 + 1) return false;
    // Catches the overlong words that wrap() leaves on lines of their own.
    for (const auto& line : l.lines) {
        std::string all;
        for (const auto& p : line) all += p.text;
        all.erase(all.find_last_not_of(' ') + 1);
        if (float(cache.measure(all, l.size)) > l.x1 - l.x0 + 1) return false;
    }
    return true;
}

}  // namespace

TextLayout layoutText(TextCache& cache, const ui::DrawCmd& c) {
    TextLayout l;
    l.x0 = l.x1 = c.corners[0].x;
    l.y0 = l.y1 = c.corners[0].y;
    // The corners may come in any order; the text uses the upright box around them.
    for (const Vec2& p : c.corners) {
        l.x0 = std::min(l.x0, p.x), l.x1 = std::max(l.x1, p.x);
        l.y0 = std::min(l.y0, p.y), l.y1 = std::max(l.y1, p.y);
    }

    // Pieces of one colour, split into lines at newlines.
    std::vector<std::vector<Piece>> lines(1);
    // Spans count bytes and exclude their end; where they overlap, the first in the list wins.
    auto colorAt = [&](size_t i) {
        for (const auto& s : c.spans)
            if (i >= s.begin && i < s.end) return s.color;
        return c.color;
    };
    for (size_t i = 0; i < c.text.size();) {
        if (c.text[i] == '\n') {
            lines.emplace_back();
            ++i;
            continue;
        }
        Color col = colorAt(i);
        size_t j = i;
        while (j < c.text.size() && c.text[j] != '\n' && colorAt(j) == col) ++j;
        lines.back().push_back({c.text.substr(i, j - i), col});
        i = j;
    }

    // A larger text size steps down toward the text's own size until it fits.
    const int own = std::max(1, int(std::lround(c.baseFontSize > 0 ? std::min(c.baseFontSize, c.fontSize) : c.fontSize)));
    // With an own size of 20 and a wanted size of 30 this tries 30, 27, 24, 22 and 20. Truncation
    // makes each step at least one smaller, so the loop ends. At the own size it stops even if the
    // text still overflows, and `fits` stays false.
    for (l.size = std::max(1, int(std::lround(c.fontSize)));; l.size = std::max(own, int(float(l.size) * 0.92f))) {
        l.lines = wrap(cache, lines, l.x1 - l.x0, l.size);
        l.lineHeight = cache.lineHeight(l.size);
        l.fits = fitsBox(cache, l);
        if (l.fits || l.size <= own) break;
    }
    return l;
}

void UiRenderer::drawText(const ui::DrawCmd& c) {
    if (c.text.empty() || !text_.ok()) return;
    const TextLayout l = layoutText(text_, c);
    const int size = l.size;
    const float x0 = l.x0, y0 = l.y0, x1 = l.x1, y1 = l.y1;
    const auto& lines = l.lines;

    int lineH = l.lineHeight;
    float blockH = float(lineH) * float(lines.size());
    int row = int(c.align) / 3, col = int(c.align) % 3;  // upper/middle/lower, left/centre/right
    // For a box from 0 to 100 and a block 40 high, the middle row starts at 70 and ends at 30. A
    // block too tall for the box spills evenly both ways when centred, and past the bottom when
    // aligned to the top.
    float top = row == 0 ? y1 : (row == 1 ? (y0 + y1 + blockH) * 0.5f : y0 + blockH);
    for (size_t li = 0; li < lines.size(); ++li) {
        float width = 0;
        for (auto& p : lines[li]) width += float(text_.measure(p.text, size));
        float x = col == 0 ? x0 : (col == 1 ? (x0 + x1 - width) * 0.5f : x1 - width);
        float yTop = std::round(top - float(li) * float(lineH));
        // Whole pixels keep the linearly filtered glyphs sharp when the frame has the screen's
        // size.
        x = std::round(x);
        for (auto& p : lines[li]) {
            const TextCache::Run* r = text_.run(p.text, size);
            if (!r) continue;
            float w = float(r->width), h = float(r->height);
            // The shadow goes in first so that it lies under the letters, one pixel right and down
            // at half their opacity.
            if (c.shadow)
                emitQuad({x + 1, yTop - h - 1}, {x + 1, yTop - 1}, {x + 1 + w, yTop - 1}, {x + 1 + w, yTop - h - 1},
                         {0, 0, 0, 0.5f * p.color.a}, r->texture, true);
            emitQuad({x, yTop - h}, {x, yTop}, {x + w, yTop}, {x + w, yTop - h}, p.color, r->texture, true);
            // Advances by the same measure that gave the line's width, so the pieces end where the
            // alignment assumed.
            x += float(text_.measure(p.text, size));
        }
    }
}

}  // namespace rr::frontend
