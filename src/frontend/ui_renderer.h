#pragma once
// Draws the UI model's draw list over the frame: coloured and sprite quads with fills and clipping,
// text through SDL2_ttf, and then the overlay layer (ad and service placeholders) on top of it all.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ui/draw_list.h"
#include "frontend/gl_renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace rr {
class RenderWorld;
}

namespace rr::frontend {

/// Text runs rendered to textures, kept while they are drawn and dropped a while after.
class TextCache {
public:
    explicit TextCache(std::string fontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Run {
        GLuint texture = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    bool ok() const { return ok_; }
    /// Width in pixels of `text` at `size`, without rendering it.
    int measure(const std::string& text, int size);
    int lineHeight(int size);
    /// Height of the font's tallest letters above the baseline.
    int ascent(int size);
    /// The white texture of one run of text; null for empty text or a font that would not load.
    const Run* run(const std::string& text, int size);
    void endFrame();

private:
    TTF_Font* font(int size);
    std::string path_;
    bool ok_ = true;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Run> runs_;
    uint64_t frame_ = 0;
};

/// A text command laid out as the renderer draws it: split into runs of one colour, wrapped at spaces to
/// its rectangle's width (a word wider than the line keeps a line of its own), at the command's font size
/// or, where a larger text size does not fit its rectangle, as large as still fits, never smaller than
/// the text's own size.
struct TextLayout {
    struct Piece {
        std::string text;
        Color color;
    };
    int size = 0;
    std::vector<std::vector<Piece>> lines;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the rectangle
    int lineHeight = 0;
    /// Every line is as wide as the rectangle at most, and the lines down to the last one's tallest
    /// letters as high.
    bool fits = true;
};
TextLayout layoutText(TextCache& cache, const ui::DrawCmd& c);

class UiRenderer {
public:
    explicit UiRenderer(GlRenderer& gl, std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    bool init(std::string* error);
    /// Draws `list`, laid out on a `screenW` x `screenH` screen, over the whole frame; UI materials are
    /// looked up by name in `world`.
    void draw(const ui::DrawList& list, const RenderWorld* world, int screenW, int screenH);

private:
    void drawQuad(const ui::DrawCmd& c, const RenderWorld* world);
    void drawText(const ui::DrawCmd& c);
    void emitQuad(Vec2 bl, Vec2 tl, Vec2 tr, Vec2 br, Color color, GLuint texture, bool flipV);

    struct UiVertex {
        float x, y, u, v;
    };
    // The uniforms one quad draws with.
    struct UiState {
        int fill = 0;
        float amount = 1;
        int origin = 0;
        int clockwise = 1;
        int gloss = 0;
        float glossTime = 0;
        int grey = 0;
        bool clip = false;
        ui::ScreenRect clipRect;
    };
    struct UiDraw {
        GLint first;
        UiState state;
        Color color;
        GLuint texture;
        bool flipV;
    };

    GlRenderer& gl_;
    TextCache text_;
    UiState state_;
    std::vector<UiVertex> vertices_;
    std::vector<UiDraw> draws_;
    GlProgram program_;
    GLuint vao_ = 0, vbo_ = 0;
};

}  // namespace rr::frontend
