/*
 * Draws the game's cameras with OpenGL into an offscreen frame, which present() copies to the
 * window and readFrame() copies to memory. init() must succeed first; a frame then runs
 * beginFrame(), drawWorld() and one or both of those. Within a camera the order is opaque meshes,
 * sky, billboards, blended meshes, and a camera with effects passes through scratch targets on its
 * way to the frame. Meshes and textures are uploaded on first use and cached. The steps share
 * OpenGL's global state, so depth writes have to be back on before the next clear.
 */
#include "frontend/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"

namespace rr::frontend {

namespace {

// The attribute locations match the pointers set in upload(). vLocal carries the untransformed
// position so the reveal's cutting plane moves with the body, while vWorld serves fog, highlight
// and world-scaled texturing.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLocal;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uNormalMat) * aNormal;
    vUv = aUv;
    vLocal = aPos;
    gl_Position = uViewProj * w;
}
)";

// Kinds: 0 lit, 1 unlit, 2 reveal, 3 gloss. Only the program built with CUT draws the reveal: a
// shader that may discard keeps the driver from testing depth before it shades, and every other
// surface is drawn without one, so hidden pixels cost nothing (Mesa's software renderer most of all).
const char* kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLocal;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform int uKind;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform int uFogMode;
uniform vec3 uFogColor;
uniform vec3 uFogParams;
uniform vec4 uPlaneDir;
uniform float uGlossTime;
uniform vec4 uTexST;
uniform float uSpecular;
uniform float uWorldUv;
out vec4 oColor;

float fogFactor(float d) {
    if (uFogMode == 0) return clamp((d - uFogParams.y) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);
    if (uFogMode == 1) return 1.0 - exp(-uFogParams.x * d);
    if (uFogMode == 2) { float e = uFogParams.x * d; return 1.0 - exp(-e * e); }
    return 0.0;
}

// Course pieces of every size share one texel scale: their texture is laid on by the world position,
// across the face's dominant axis, instead of stretched once over each face.
vec2 surfaceUv(vec3 n) {
    if (uWorldUv <= 0.0) return vUv;
    vec3 a = abs(n);
    vec2 p = a.y >= a.x && a.y >= a.z ? vWorld.xz : (a.x >= a.z ? vWorld.zy : vWorld.xy);
    return p * uWorldUv;
}

void main() {
    vec4 albedo = texture(uTex, surfaceUv(normalize(vNormal)) * uTexST.xy + uTexST.zw) * uColor;
    vec3 emissive = vec3(0.0);
#if CUT
    if (uKind == 2) {
        // The body shows on one side of the cutting plane; a glowing seam marks the cut.
        float side = dot(uPlaneDir.xyz, vLocal) - uPlaneDir.w;
        if (side > 0.0) discard;
        float seam = 1.0 - smoothstep(0.0, 0.06, -side);
        emissive = vec3(0.3, 0.8, 1.0) * seam * 2.0;
        // The shell sits just outside the bike it reveals: a sheen over it, not a second coat of paint
        // that would show round its edges.
        albedo.a = mix(0.3, 1.0, seam);
    }
#endif
    if (uKind == 3) {
        float band = (vUv.x + vUv.y) * 0.5 - (uGlossTime - 1.0);
        emissive = vec3(0.7) * (1.0 - smoothstep(0.0, 0.08, abs(band)));
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 color;
    if (uKind == 1) {
        color = albedo.rgb;
    } else {
        float diffuse = max(dot(n, -uLightDir), 0.0);
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        color = albedo.rgb * (ambient + uLightColor * diffuse);
        // Matte surfaces (the scenery, most of the picture) skip the highlight altogether.
        if (uSpecular > 0.0) {
            vec3 toEye = normalize(uCamPos - vWorld);
            float specular = pow(max(dot(n, normalize(toEye - uLightDir)), 0.0), 32.0) * 0.25 * uSpecular;
            color += uLightColor * specular * diffuse;
        }
    }
    color += emissive;
    color = mix(color, uFogColor, fogFactor(length(vWorld - uCamPos)));
    oColor = vec4(color, albedo.a);
}
)";

// One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole screen, built from the
// vertex number alone, so no vertex buffer is needed. vNdc runs from -1 to 1 across the visible
// part.
const char* kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The sky sits on the far plane, so drawn after the opaque surfaces it shades only the pixels they left.
// Each corner carries its point on the far plane; across a plane of one depth that point moves evenly
// with the screen position, so the pixels get their view rays without a matrix each.
const char* kSkyVertex = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vFar;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vFar = far.xyz / far.w;
    gl_Position = vec4(p, 0.99999, 1.0);
}
)";

// The square root makes the colour change fastest near the horizon. The sun term raises the cosine
// to the powers 600 (disc) and 12 (glow) as exp2(n * log2(cos)), with 1e-4 keeping the logarithm
// finite. More cover lowers both cloud thresholds: at 0.5 they are 0.55 and 0.80, at 1 they are
// 0.35 and 0.65.
const char* kSkyFragment = R"(#version 330 core
in vec3 vFar;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform float uCloudCover;
out vec4 oColor;
void main() {
    vec3 dir = normalize(vFar - uEye);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, sqrt(dir.y)) : mix(uHorizon, uGround, sqrt(-dir.y));
    // The sun's disc and glow from one logarithm.
    float l = log2(max(dot(dir, -uSunDir), 1e-4));
    c += uSunColor * (exp2(600.0 * l) * 2.0 + exp2(12.0 * l) * 0.15);
    if (dir.y > 0.0 && uCloudCover > 0.0) {
        // A layer of cloud overhead, seen flatter toward the horizon, where it thins into the haze.
        vec2 uv = dir.xz / (dir.y + 0.12) * 0.18;
        float cloud = smoothstep(0.75 - 0.4 * uCloudCover, 0.95 - 0.3 * uCloudCover, texture(uClouds, uv).r);
        cloud *= smoothstep(0.0, 0.12, dir.y);
        c = mix(c, mix(vec3(1.0), uHorizon, 0.25) + uSunColor * 0.08, cloud * 0.85);
    }
    oColor = vec4(c, 1.0);
}
)";

// Kinds: 5 greyscale by "_Power", anything else a colour tint.
const char* kEffectFragment = R"(#version 330 core
in vec2 vNdc;
uniform sampler2D uScene;
uniform int uKind;
uniform float uPower;
uniform vec4 uColor;
out vec4 oColor;
void main() {
    vec3 c = texture(uScene, vNdc * 0.5 + 0.5).rgb;
    if (uKind == 5) {
        float grey = dot(c, vec3(0.299, 0.587, 0.114));
        c = mix(c, vec3(grey), clamp(uPower, 0.0, 1.0));
    } else {
        c *= uColor.rgb;
    }
    oColor = vec4(c, 1.0);
}
)";

// Positions arrive already in world space, since drawBillboards() builds the corners on the CPU;
// one matrix therefore serves the whole batch.
const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The vertex colour tints the texture and scales its alpha, which is how a blob shadow fades and a
// particle takes its colour.
const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// Nine tightly packed floats, 36 bytes. init() hard-codes the offsets (position at float 0, uv at
// 3, colour at 5), so a change in the order here must be made there and in the braces of quad()
// too.
struct SpriteVertex {
    float x, y, z, u, v, r, g, b, a;
};

// These setters write to the program in use, whichever one p is, so p.use() has to come first.
// GL_FALSE hands the matrix over as stored, column after column. A name the program does not have
// gives location -1, which OpenGL ignores.
void setMatrix(GlProgram& p, const char* name, const Mat4& m) { gl::UniformMatrix4fv(p.loc(name), 1, GL_FALSE, m.m); }
void setVec3(GlProgram& p, const char* name, Vec3 v) { gl::Uniform3f(p.loc(name), v.x, v.y, v.z); }
// scale carries the light's intensity, so the shader receives one premultiplied colour that may
// exceed 1.
void setRgb(GlProgram& p, const char* name, Color c, float scale = 1) {
    gl::Uniform3f(p.loc(name), c.r * scale, c.g * scale, c.b * scale);
}

// Works into a fresh matrix, as swapping within m would overwrite elements still to be read. Used
// with inverse() to build the normal matrix.
Mat4 transpose(const Mat4& m) {
    Mat4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.at(r, c) = m.at(c, r);
    return t;
}

// The six planes of a view-projection, each as (normal, offset) with the inside positive.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's w
        // row plus or minus the row of one axis. With i = 0 and s = 0 the plane is w + x: for w =
        // 1, x = -0.5 gives 0.5 (inside) and x = -1.5 gives -0.5 (outside). The planes are not
        // normalised, which is enough for a test of sign but not for a distance.
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float sign = s ? -1.f : 1.f;
                Vec4& p = planes[i * 2 + s];
                p = {m.at(3, 0) + sign * m.at(i, 0), m.at(3, 1) + sign * m.at(i, 1), m.at(3, 2) + sign * m.at(i, 2),
                     m.at(3, 3) + sign * m.at(i, 3)};
            }
    }
    bool intersects(const Bounds& b) const {
        for (const Vec4& p : planes) {
            // Of the box's eight corners this is the one farthest along the plane's normal. If
            // even that one lies behind the plane, the whole box does. A box near a frustum corner
            // can pass without being visible, which costs a draw but loses nothing from the
            // picture.
            Vec3 far{p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z};
            if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0) return false;
        }
        return true;
    }
};

}  // namespace

// ---- GlProgram

GlProgram::~GlProgram() {
    // Deleting needs the OpenGL context still current, so the renderer has to go before its
    // context does.
    if (id_) gl::DeleteProgram(id_);
}

// Returns the shader, or 0 after deleting it, so a failed compile leaves nothing for the caller to
// free. error may be null; the driver's log is cut at 2047 characters.
static GLuint compile(GLenum type, const char* src, std::string* error) {
    GLuint s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &src, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

bool GlProgram::build(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        // The vertex shader compiled, so it has to be freed here before giving up.
        gl::DeleteShader(vs);
        return false;
    }
    id_ = gl::CreateProgram();
    gl::AttachShader(id_, vs);
    gl::AttachShader(id_, fs);
    gl::LinkProgram(id_);
    // The shaders are still attached, so this just marks them: OpenGL frees them together with the
    // program.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(id_, GL_LINK_STATUS, &ok);
    // A program that failed to link keeps its id, and the destructor deletes it.
    if (!ok) {
        char log[2048];
        gl::GetProgramInfoLog(id_, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        return false;
    }
    return true;
}

// Looks a name up in the driver once and then answers from the map. A location of -1 is remembered
// as well, so a uniform the compiler dropped does not cost a driver query per draw.
GLint GlProgram::loc(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint l = gl::GetUniformLocation(id_, name);
    locations_.emplace(name, l);
    return l;
}

// ---- GlTarget

bool GlTarget::ensure(int w, int h) {
    // An unchanged size costs nothing, so this can be called every frame. A change of size throws
    // away the old contents together with the old objects.
    if (fbo && w == width && h == height) return true;
    release();
    width = w;
    height = h;
    gl::GenTextures(1, &color);
    gl::BindTexture(GL_TEXTURE_2D, color);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A new texture's default minifying filter expects mipmaps, and without them the texture would
    // be incomplete and could not be sampled. Linear filtering needs the one level alone.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps samples at the border from blending in the opposite edge of the picture.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::GenRenderbuffers(1, &depth);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth);
    // frame_ and the scratch targets get the same depth format here, which the depth copy in
    // drawWorld() depends on.
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    gl::GenFramebuffers(1, &fbo);
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    // The new framebuffer is left bound when the objects are rebuilt, but not when the size was
    // unchanged, so callers bind what they draw to themselves.
    return gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlTarget::release() {
    if (fbo) gl::DeleteFramebuffers(1, &fbo);
    if (color) gl::DeleteTextures(1, &color);
    if (depth) gl::DeleteRenderbuffers(1, &depth);
    // Zeroed ids make a second release() do nothing and make the next ensure() build afresh.
    fbo = color = depth = 0;
    width = height = 0;
}

// ---- TextureCache

TextureCache::~TextureCache() {
    // Names without an image share the id of "white", so an id can come up twice; OpenGL ignores a
    // texture name that is already deleted.
    for (auto& [name, id] : textures_) gl::DeleteTextures(1, &id);
}

GLuint TextureCache::get(const std::string& requested) {
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& name = requested.empty() ? std::string("white") : requested;
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    auto img = proceduralImages().make(name);
    if (!img) {
        std::fprintf(stderr, "ramprider: no texture named \"%s\"; drawing it white\n", name.c_str());
        // The fallback relies on the image maker knowing "white", since this call comes back here
        // otherwise.
        GLuint white = get("white");
        // Stored under the missing name too, so the warning appears once per name and later
        // lookups end at the map.
        textures_[name] = white;
        return white;
    }
    GLuint id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
    // Mipmaps come from level 0, so they are generated after the upload; the minifying filter
    // below reads them.
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Sprites clamp so that one edge does not bleed into the opposite one. Surface textures
    // repeat, because world-scaled and tiled coordinates run well past 1.
    GLint wrap = proceduralImages().isSprite(name) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    textures_[name] = id;
    return id;
}

// ---- GlRenderer

GlRenderer::GlRenderer() = default;

// Must run with the context current. The programs and the texture cache are members, so they free
// their own objects after this body.
GlRenderer::~GlRenderer() {
    for (auto& [m, g] : meshes_) {
        gl::DeleteVertexArrays(1, &g.vao);
        gl::DeleteBuffers(1, &g.vbo);
        gl::DeleteBuffers(1, &g.ibo);
    }
    if (emptyVao_) gl::DeleteVertexArrays(1, &emptyVao_);
    if (spriteVao_) gl::DeleteVertexArrays(1, &spriteVao_);
    if (spriteVbo_) gl::DeleteBuffers(1, &spriteVbo_);
    frame_.release();
    scratch_[0].release();
    scratch_[1].release();
}

bool GlRenderer::init(std::string* error) {
    auto variant = [](const char* define) {
        std::string src = kMeshFragment;
        // GLSL wants #version before anything but comments and blank space, so the define goes in
        // right after the first line break: "#version 330 core", then "#define CUT 1", then the
        // rest.
        src.insert(src.find('\n') + 1, define);
        return src;
    };
    if (!meshProgram_.build(kMeshVertex, variant("#define CUT 0\n").c_str(), error)) return false;
    if (!cutProgram_.build(kMeshVertex, variant("#define CUT 1\n").c_str(), error)) return false;
    if (!skyProgram_.build(kSkyVertex, kSkyFragment, error)) return false;
    if (!effectProgram_.build(kFullScreenVertex, kEffectFragment, error)) return false;
    if (!spriteProgram_.build(kSpriteVertex, kSpriteFragment, error)) return false;
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes. This empty one serves the full-screen triangle.
    gl::GenVertexArrays(1, &emptyVao_);
    gl::GenVertexArrays(1, &spriteVao_);
    gl::GenBuffers(1, &spriteVbo_);
    gl::BindVertexArray(spriteVao_);
    // The attribute pointers record the buffer bound at this moment, so the bind has to come
    // before them. Later uploads refill the same buffer and the layout stays valid.
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(0));
    // The uv starts after three position floats (byte 12), the colour after two more (byte 20).
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(5 * sizeof(float)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
    gl::BindVertexArray(0);
    return true;
}

void GlRenderer::beginFrame(int w, int h) {
    // A minimised window can report a size of 0, for which no framebuffer is complete and the
    // aspect ratio would divide by zero, so the frame is at least 1 by 1. The flag limits the
    // message to once per renderer.
    if (!frame_.ensure(std::max(w, 1), std::max(h, 1)) && !frameWarned_) {
        frameWarned_ = true;
        std::fprintf(stderr, "ramprider: the OpenGL driver refused a %dx%d frame; the picture stays black\n", w, h);
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    gl::Viewport(0, 0, frame_.width, frame_.height);
    gl::ClearColor(0, 0, 0, 1);
    // The clear obeys the depth mask, so the passes that turn depth writes off have to turn them
    // on again before the next frame.
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Dead meshes are swept once in 300 frames, about every 5 seconds at 60 fps, rather than
    // walking the whole map each frame.
    if (++frameNumber_ % 300 == 0) purgeMeshes();
}

// Expects the caller to have chosen the program, its uniforms and the target; the three corners
// come from gl_VertexID in the shader.
void GlRenderer::drawFullScreenTriangle() {
    gl::BindVertexArray(emptyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
}

// Returns the GPU copy of a mesh, refreshed if the mesh has changed. The map is keyed by address,
// and a weak reference tells whether the address still belongs to the same mesh without keeping
// that mesh alive. mesh must not be null.
GlRenderer::GpuMesh& GlRenderer::upload(const MeshRef& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    if (g.source.lock() != mesh) {  // a new mesh at the address of a dead one
        // No real version is expected to reach this value, so the comparison below fails and the
        // data is uploaded. A brand-new entry takes this path too, its weak reference being empty.
        g.version = UINT64_MAX;
        g.source = mesh;
    }
    if (g.version == mesh->version()) return g;
    // An entry taken over from a dead mesh keeps its buffers, and just their contents are
    // replaced.
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
    }
    // The vertex array comes first: it records both the index buffer and the attribute pointers
    // bound after it. With another array bound, these lines would rewrite that mesh's layout
    // instead.
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->vertices.size() * sizeof(Vertex)), mesh->vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(uint32_t)), mesh->indices.data(),
                   GL_STATIC_DRAW);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    gl::EnableVertexAttribArray(0);
    gl::EnableVertexAttribArray(1);
    gl::EnableVertexAttribArray(2);
    // The count is kept beside the buffers, so it matches what was uploaded even if the mesh's
    // index list is changed later.
    g.count = GLsizei(mesh->indices.size());
    g.version = mesh->version();
    return g;
}

// Frees the buffers of meshes that no longer exist. It runs from beginFrame(), before drawing
// starts, so no reference returned by upload() is in use.
void GlRenderer::purgeMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            gl::DeleteVertexArrays(1, &it->second.vao);
            gl::DeleteBuffers(1, &it->second.vbo);
            gl::DeleteBuffers(1, &it->second.ibo);
            // erase() invalidates the iterator but returns the next one, so this branch must not
            // advance again.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws the cameras in the order the world lists them, each over the result of the ones before.
// Without a RenderWorld the frame stays as beginFrame() cleared it.
void GlRenderer::drawWorld(Runtime& rt) {
    auto* world = rt.findService<RenderWorld>();
    if (!world) return;
    for (Camera* cam : world->cameras()) {
        auto effects = cam->effects();
        if (effects.empty()) {
            drawCamera(*world, *cam, frame_);
            continue;
        }
        // The camera renders offscreen; its effects carry the picture into the frame.
        GlTarget& offscreen = scratch_[0];
        offscreen.ensure(frame_.width, frame_.height);
        // A camera that does not clear draws over what the earlier cameras left, so it starts from a copy.
        if (cam->clearFlags == CameraClear::DepthOnly || cam->clearFlags == CameraClear::Nothing) {
            gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
            gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, offscreen.fbo);
            // Depth is copied as well, since a camera that clears nothing still tests against it.
            // A depth copy requires GL_NEAREST and matching formats, and both targets have the
            // same size.
            gl::BlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, frame_.width, frame_.height,
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
        drawCamera(*world, *cam, offscreen);
        drawEffects(*cam, offscreen, frame_);
    }
}

// Runs the effects in order, each reading the previous result. A pass cannot read the texture it
// draws to, so the scratch targets take turns and the last pass writes to dest. With three effects
// the picture goes scratch 0, scratch 1, scratch 0, frame. source must be a scratch target or at
// least not dest.
void GlRenderer::drawEffects(Camera& cam, GlTarget& source, GlTarget& dest) {
    auto effects = cam.effects();
    GlTarget* from = &source;
    // Switching the depth test off also stops depth writes, so dest keeps the depth it had.
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    effectProgram_.use();
    gl::Uniform1i(effectProgram_.loc("uScene"), 0);
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        GlTarget* to = last ? &dest : &scratch_[from == &scratch_[1] ? 0 : 1];
        // dest is sized already; an intermediate target may not exist yet or may still have an old
        // window size.
        if (!last) to->ensure(source.width, source.height);
        gl::BindFramebuffer(GL_FRAMEBUFFER, to->fbo);
        gl::Viewport(0, 0, to->width, to->height);
        const Material& m = *effects[i]->material;
        // The enum's number goes to the shader unchanged, where 5 selects greyscale, so
        // renumbering ShaderKind would change which effect is drawn.
        gl::Uniform1i(effectProgram_.loc("uKind"), int(m.shader()));
        gl::Uniform1f(effectProgram_.loc("uPower"), m.getFloat("_Power", 1));
        Color c = m.color();
        gl::Uniform4f(effectProgram_.loc("uColor"), c.r, c.g, c.b, c.a);
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D, from->color);
        drawFullScreenTriangle();
        from = to;
    }
}

// Fills the pixels no opaque surface covered. It leaves face culling off, which drawCamera() turns
// on again after the call.
void GlRenderer::drawSky(RenderWorld& world, const Mat4& viewProj, Vec3 eye) {
    gl::Enable(GL_DEPTH_TEST);
    // The triangle lies at a depth just under the cleared value of 1, so it passes where nothing
    // was drawn and fails behind nearer surfaces.
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    gl::Disable(GL_CULL_FACE);
    skyProgram_.use();
    setMatrix(skyProgram_, "uInvViewProj", viewProj.inverse());
    setVec3(skyProgram_, "uEye", eye);
    const RenderSettings& s = world.settings;
    setRgb(skyProgram_, "uTop", s.skyTop);
    setRgb(skyProgram_, "uHorizon", s.skyHorizon);
    setRgb(skyProgram_, "uGround", s.skyGround);
    Light* sun = world.light();
    setVec3(skyProgram_, "uSunDir", sun ? sun->direction() : Vec3{0, -1, 0});
    setRgb(skyProgram_, "uSunColor", sun ? sun->color : Color::black(), sun ? sun->intensity : 0);
    gl::Uniform1i(skyProgram_.loc("uClouds"), 0);
    gl::Uniform1f(skyProgram_.loc("uCloudCover"), s.cloudCover);
    gl::ActiveTexture(GL_TEXTURE0);
    // With no cover the shader skips the cloud lookup, so the cloud image is not built until a sky
    // needs it.
    gl::BindTexture(GL_TEXTURE_2D, textures_.get(s.cloudCover > 0 ? "clouds" : ""));
    drawFullScreenTriangle();
    // Later passes and the next depth clear need writes enabled.
    gl::DepthMask(GL_TRUE);
}

// Draws one camera's view into target: clear, opaque meshes near to far, sky, billboards, then
// blended meshes far to near. Blended things come after the sky because they mix with whatever
// colour is already there.
void GlRenderer::drawCamera(RenderWorld& world, Camera& cam, GlTarget& target) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    gl::Viewport(0, 0, target.width, target.height);
    float aspect = float(target.width) / float(target.height);
    Mat4 view = cam.viewMatrix();
    Mat4 viewProj = cam.projectionMatrix(aspect) * view;
    Vec3 eye = cam.transform().position();

    switch (cam.clearFlags) {
    // The colour needs no clearing, as the sky later covers what the opaque surfaces leave.
    case CameraClear::Skybox: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::SolidColor:
        gl::ClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case CameraClear::DepthOnly: gl::Clear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
    }

    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
    // The view mirrors z to turn the game's left-handed picture into OpenGL's, so faces that wind
    // counter-clockwise in the world arrive clockwise on screen.
    gl::FrontFace(GL_CW);

    const RenderSettings& s = world.settings;
    Light* sun = world.light();
    // Uniforms belong to a program, so both mesh programs need the camera and light values.
    // meshProgram_ stands last in the list and so remains in use, which is what inUse assumes
    // below.
    for (GlProgram* p : {&cutProgram_, &meshProgram_}) {
        GlProgram& prog = *p;
        prog.use();
        setMatrix(prog, "uViewProj", viewProj);
        setVec3(prog, "uLightDir", sun ? sun->direction().normalized() : Vec3{0, -1, 0});
        setRgb(prog, "uLightColor", sun ? sun->color : Color::black(), sun ? sun->intensity : 0);
        setRgb(prog, "uAmbient", s.ambientLight);
        setVec3(prog, "uCamPos", eye);
        // The shader reads 0 as linear fog, 1 as exponential and 2 as exponential squared; -1
        // matches none of them and gives no fog.
        gl::Uniform1i(prog.loc("uFogMode"), s.fog ? int(s.fogMode) : -1);
        setRgb(prog, "uFogColor", s.fogColor);
        gl::Uniform3f(prog.loc("uFogParams"), s.fogDensity, s.fogStartDistance, s.fogEndDistance);
        gl::Uniform1i(prog.loc("uTex"), 0);
    }
    gl::ActiveTexture(GL_TEXTURE0);

    Frustum frustum(viewProj);
    std::vector<std::pair<float, MeshRenderer*>> transparent;
    // Tracks the current program so that a run of ordinary meshes does not switch programs per
    // draw. Code that uses another program in between has to set both this and OpenGL back.
    GlProgram* inUse = &meshProgram_;
    auto draw = [&](MeshRenderer& r) {
        const Material& m = *r.material;
        GlProgram& prog = m.shader() == ShaderKind::Reveal ? cutProgram_ : meshProgram_;
        if (&prog != inUse) {
            prog.use();
            inUse = &prog;
        }
        Mat4 model = r.localToWorld();
        setMatrix(prog, "uModel", model);
        // Normals need the inverse transpose to stay perpendicular under uneven scale. With x
        // scaled by 2, the normal (1,1,0) becomes (0.5,1,0), whereas the model matrix itself would
        // tilt it the wrong way to (2,1,0).
        setMatrix(prog, "uNormalMat", transpose(model.inverse()));
        Color c = m.color();
        gl::Uniform4f(prog.loc("uColor"), c.r, c.g, c.b, c.a);
        // x and y scale the texture coordinates, z and w shift them; the default leaves them
        // unchanged.
        Vec4 st = m.getVector("_MainTex_ST", {1, 1, 0, 0});
        gl::Uniform4f(prog.loc("uTexST"), st.x, st.y, st.z, st.w);
        // These numbers are the ones kMeshFragment compares uKind with, not the values of
        // ShaderKind, and the two have to be changed together.
        int kind = 0;
        switch (m.shader()) {
        case ShaderKind::Unlit:
        case ShaderKind::Particle: kind = 1; break;
        case ShaderKind::Reveal: kind = 2; break;
        case ShaderKind::Gloss: kind = 3; break;
        default: kind = 0;
        }
        gl::Uniform1i(prog.loc("uKind"), kind);
        if (kind == 2) {
            // The default plane lies a million units up the local y axis. A point at y = 1 gets
            // side = 1 - 1000000, far below zero, so nothing is cut and no seam glows.
            Vec4 p = m.getVector("_PlaneDir", {0, 1, 0, 1e6f});
            gl::Uniform4f(prog.loc("uPlaneDir"), p.x, p.y, p.z, p.w);
            gl::Disable(GL_CULL_FACE);  // a cut body shows its inside
        }
        if (kind == 3) gl::Uniform1f(prog.loc("uGlossTime"), m.getFloat("_GlossTime", 0));
        gl::Uniform1f(prog.loc("uSpecular"), m.getFloat("_Specular", 1));
        gl::Uniform1f(prog.loc("uWorldUv"), m.getFloat("_WorldUV", 0));
        gl::BindTexture(GL_TEXTURE_2D, textures_.get(m.mainTexture()));
        GpuMesh& g = upload(r.mesh);
        // upload() binds the vertex array just when it refreshes the data, so the bind here is
        // needed for an unchanged mesh.
        gl::BindVertexArray(g.vao);
        gl::DrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
        // The other kinds rely on back faces being culled, so the setting returns to normal
        // straight after the draw.
        if (kind == 2) gl::Enable(GL_CULL_FACE);
    };

    gl::Disable(GL_BLEND);
    std::vector<std::pair<float, MeshRenderer*>> opaque;
    for (MeshRenderer* r : world.renderers()) {
        if (!r->mesh || !r->material || r->mesh->indices.empty()) continue;
        Bounds b = r->worldBounds();
        // The test uses world bounds, so a mesh whose bounds lag behind its vertices could vanish
        // at the edge of the screen.
        if (!frustum.intersects(b)) continue;
        // The reveal writes an alpha between 0.3 and 1 from its shader, so it belongs to the
        // blended pass whatever its material says.
        bool blended = r->material->transparent() || r->material->shader() == ShaderKind::Reveal;
        // Half the box's diagonal is added for opaque meshes. A flat ground of 100 by 100 centred
        // 5 away gets 5 + 70.7 = 75.7, while a body 8 away with a diagonal of 2 gets 9 and goes
        // first. Blended meshes use the squared distance, which sorts the same way.
        float centre = (b.center() - eye).length();
        // Opaque surfaces go near to far, so the depth test throws hidden pixels away before they are
        // shaded; a big one (the ground, the hills) counts by its far side, so it comes after what
        // stands on it instead of being shaded first and painted over.
        if (blended) transparent.emplace_back(centre * centre, r);
        else opaque.emplace_back(centre + b.size().length() * 0.5f, r);
    }
    // A stable sort keeps meshes at equal distance in the world's order, so they do not swap
    // places from frame to frame.
    std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [d, r] : opaque) draw(*r);

    if (cam.clearFlags == CameraClear::Skybox) drawSky(world, viewProj, eye);
    // drawSky() switched culling off.
    gl::Enable(GL_CULL_FACE);

    // Billboards go before the blended meshes and write no depth, so a blended mesh is painted
    // over a particle even when the particle is nearer.
    drawBillboards(world, viewProj, cam);

    if (!transparent.empty()) {
        std::stable_sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.first > b.first; });
        // The sky and the billboards may have switched programs without telling inUse, so OpenGL
        // and the variable are brought back into step before draw() trusts them.
        meshProgram_.use();
        inUse = &meshProgram_;
        gl::Enable(GL_BLEND);
        // Colour mixes by source alpha. Alpha adds up as a + old * (1 - a), so a target that
        // starts opaque stays at 1.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Blended surfaces still test depth but do not write it, otherwise a near one could hide
        // another drawn after it.
        gl::DepthMask(GL_FALSE);
        for (auto& [d, r] : transparent) draw(*r);
        gl::DepthMask(GL_TRUE);
        gl::Disable(GL_BLEND);
    }
    gl::BindVertexArray(0);
}

// Builds blob shadows and particles as world-space quads on the CPU, uploads them together and
// draws one range per texture and blend. Depth testing stays on from drawCamera(), so solid
// surfaces still hide them.
void GlRenderer::drawBillboards(RenderWorld& world, const Mat4& viewProj, const Camera& cam) {
    const Vec3 right = cam.transform().right(), up = cam.transform().up();
    std::vector<SpriteVertex> verts;
    // c is the centre and ax and ay are half-extents, so the quad measures twice their lengths.
    // The corners run round the edge, and 0-1-2 with 0-2-3 splits it into two triangles.
    auto quad = [&](Vec3 c, Vec3 ax, Vec3 ay, Color col) {
        Vec3 p[4] = {c - ax - ay, c - ax + ay, c + ax + ay, c + ax - ay};
        float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (int i : {0, 1, 2, 0, 2, 3})
            verts.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a});
    };
    // Every billboard of the frame goes into one upload; a range per texture and blend draws it.
    struct Range {
        GLint first;
        GLsizei count;
        GLuint texture;
        bool additive;
    };
    std::vector<Range> ranges;
    // Turns the vertices added since the last range into a new one, so it has to follow the quads
    // it describes. Two shadows make 12 vertices, range (0, 12); five particles then add 30, range
    // (12, 30). If nothing was added, no range is made.
    auto close = [&](const std::string& texture, bool additive) {
        GLint first = ranges.empty() ? 0 : ranges.back().first + ranges.back().count;
        if (GLsizei(verts.size()) > first)
            ranges.push_back({first, GLsizei(verts.size()) - first, textures_.get(texture), additive});
    };

    // Blob shadows lie on the ground, a hair above it so they win the depth test.
    Light* sun = world.light();
    // The default of 0.5 makes the factor 0.5 + strength below equal to 1, so without a light the
    // shadow keeps its own opacity.
    float strength = sun ? sun->shadowStrength : 0.5f;
    for (BlobShadow* s : world.blobShadows()) {
        // Cast from a little above the object so a bike standing on the ground still finds it.
        Vec3 from = s->transform().position() + Vec3{0, 0.5f, 0};
        // The ray starts 0.5 higher, so its length grows by the same amount and still reaches
        // maxDistance below the object.
        auto hit = world.groundBelow(from, s->maxDistance + 0.5f, &s->gameObject());
        if (!hit) continue;
        // The height is measured from the raised start. With maxDistance 5 and the object 2 above
        // the ground, the fade is 1 - 2.5 / 5 = 0.5.
        float fade = 1 - clamp01((from.y - hit->point.y) / s->maxDistance);
        Vec3 n = hit->normal;
        // Two axes lying in the ground's plane come from cross products with the normal. The
        // helper direction changes when the normal nears the z axis, because the cross product of
        // parallel vectors is zero and has no direction to normalise.
        Vec3 ax = cross(n, std::abs(n.z) < 0.9f ? Vec3::forward() : Vec3::right()).normalized() * s->radius;
        Vec3 ay = cross(ax, n).normalized() * s->radius;
        quad(hit->point + n * 0.03f, ax, ay, {0, 0, 0, clamp01(s->opacity * (0.5f + strength)) * fade});
    }
    close("blob", false);

    for (ParticleSystem* ps : world.particleSystems()) {
        if (ps->particles().empty()) continue;
        for (const Particle& p : ps->particles()) {
            float half = ps->sizeOf(p) * 0.5f;
            // Spin turns the quad within the camera's plane. At 0 degrees ax points right and ay
            // up; at 90 degrees ax points up and ay left, so the sprite keeps facing the viewer.
            float a = p.spin * kDeg2Rad;
            Vec3 ax = (right * std::cos(a) + up * std::sin(a)) * half;
            Vec3 ay = (up * std::cos(a) - right * std::sin(a)) * half;
            quad(p.position, ax, ay, ps->colorOf(p));
        }
        // One range per system, so systems blend in the world's order; particles are not sorted by
        // distance.
        close(ps->texture, ps->additive);
    }
    // Returning here leaves OpenGL's state untouched, so there is nothing to put back.
    if (ranges.empty()) return;

    spriteProgram_.use();
    setMatrix(spriteProgram_, "uViewProj", viewProj);
    gl::Uniform1i(spriteProgram_.loc("uTex"), 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    // Shadow quads follow the ground and may wind either way on screen, so culling could drop
    // them.
    gl::Disable(GL_CULL_FACE);
    gl::BindVertexArray(spriteVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    // Respecifying the whole buffer gives it fresh storage, so the driver need not wait for draws
    // that still read the old contents.
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(SpriteVertex)), verts.data(), GL_STREAM_DRAW);
    for (const Range& r : ranges) {
        // Additive sprites leave the background at full strength and brighten it; the others cover
        // it by their alpha. The GL_ZERO, GL_ONE pair keeps the target's own alpha as it was.
        gl::BlendFuncSeparate(GL_SRC_ALPHA, r.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        gl::BindTexture(GL_TEXTURE_2D, r.texture);
        gl::DrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    // drawCamera() goes straight on to the blended meshes, and it expects writes on, blending off
    // and culling on at this point.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_CULL_FACE);
}

// Copies the finished frame to the window's framebuffer, stretching it with linear filtering if w
// and h differ from the frame's size. It does not swap buffers, and it leaves the window's
// framebuffer bound.
void GlRenderer::present(int w, int h) {
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl::Viewport(0, 0, w, h);
    gl::BlitFramebuffer(0, 0, frame_.width, frame_.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the frame as tightly packed RGB with the top row first. ReadPixels waits until the GPU
// has finished drawing, so calling this each frame is slow. beginFrame() must have run, since it
// gives the frame its size.
RgbImage GlRenderer::readFrame() {
    RgbImage img{frame_.width, frame_.height, {}};
    std::vector<uint8_t> rgba(size_t(img.width) * size_t(img.height) * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    gl::ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Rows are packed without padding, which the index arithmetic below counts on.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // OpenGL stores the bottom row first, so rows are read in reverse: with a height of
            // 720, output row 0 comes from row 719. The step is 4 bytes in the source and 3 in the
            // result, which drops the alpha.
            const uint8_t* s = &rgba[(size_t(img.height - 1 - y) * size_t(img.width) + size_t(x)) * 4];
            uint8_t* d = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
    return img;
}

}  // namespace rr::frontend
