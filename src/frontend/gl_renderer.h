#pragma once
// Draws the render model of a runtime with OpenGL 3.3: sky, lit and fogged meshes, blob shadows,
// transparent surfaces, particles and full-screen effects, camera by camera, into an offscreen frame
// that the UI is drawn over and that screenshots read back.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/material.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh.h"
#include "frontend/gl_api.h"
#include "frontend/png_file.h"

namespace rr {
class Runtime;
class RenderWorld;
class Camera;
}  // namespace rr

namespace rr::frontend {

/// A compiled and linked shader program with cached uniform locations.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    bool build(const char* vertex, const char* fragment, std::string* error);
    void use() const { gl::UseProgram(id_); }
    GLint loc(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

/// An RGBA colour target with a depth buffer.
struct GlTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    bool ensure(int w, int h);
    void release();
};

/// Textures of procedural names, made on first use.
class TextureCache {
public:
    ~TextureCache();
    /// The texture of `name`; the white one for an empty name or one that has no image.
    GLuint get(const std::string& name);

private:
    std::unordered_map<std::string, GLuint> textures_;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Needs a current context with the entry points loaded; false with `error` filled on failure.
    bool init(std::string* error);
    /// Makes the frame `w` x `h` and clears it to black.
    void beginFrame(int w, int h);
    /// Every enabled camera of the runtime's render world, in draw order.
    void drawWorld(Runtime& rt);
    /// Copies the frame to the window's framebuffer.
    void present(int windowWidth, int windowHeight);
    /// The frame as it stands, top row first.
    RgbImage readFrame();

    GlTarget& frame() { return frame_; }
    TextureCache& textures() { return textures_; }
    /// A full-screen triangle, for passes that cover the frame.
    void drawFullScreenTriangle();
    int width() const { return frame_.width; }
    int height() const { return frame_.height; }

private:
    struct GpuMesh {
        std::weak_ptr<Mesh> source;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        uint64_t version = UINT64_MAX;
    };
    GpuMesh& upload(const MeshRef& mesh);
    void drawCamera(RenderWorld& world, Camera& cam, GlTarget& target);
    void drawSky(RenderWorld& world, const Mat4& viewProj, Vec3 eye);
    void drawEffects(Camera& cam, GlTarget& source, GlTarget& dest);
    void drawBillboards(RenderWorld& world, const Mat4& viewProj, const Camera& cam);
    void purgeMeshes();

    GlProgram meshProgram_, cutProgram_, skyProgram_, spriteProgram_, effectProgram_;
    GLuint emptyVao_ = 0;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    GlTarget frame_, scratch_[2];
    TextureCache textures_;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    uint64_t frameNumber_ = 0;
    bool frameWarned_ = false;
};

}  // namespace rr::frontend
