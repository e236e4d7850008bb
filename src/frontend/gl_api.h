/*
 * Keeps one list of OpenGL functions and expands it to declare a typed pointer for each of them.
 * gl_api.cpp expands the same list twice more, to define the pointers and to look them up, so the
 * three cannot drift apart. The pointers start out null, so load() has to succeed with a context
 * current before a call goes through them; it stops at the first gap, and the pointers after that
 * stay null.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded at run time through SDL once a context
// exists. Call as gl::Clear(...), gl::DrawElements(...).
#include <GL/glcorearb.h>

// X receives the name twice because the preprocessor cannot change case: the first spelling builds
// the pointer type, the second the variable and the string to look up. X(CLEARCOLOR, ClearColor)
// gives PFNGLCLEARCOLORPROC, gl::ClearColor and "glClearColor". A function the renderer newly
// calls needs one entry here, with a backslash on every line but the last.
#define RR_GL_FUNCTIONS(X)                                                                              \
    X(CLEAR, Clear) X(CLEARCOLOR, ClearColor) X(VIEWPORT, Viewport) X(ENABLE, Enable) X(DISABLE, Disable) \
    X(BLENDFUNC, BlendFunc) X(BLENDFUNCSEPARATE, BlendFuncSeparate) X(DEPTHMASK, DepthMask)               \
    X(DEPTHFUNC, DepthFunc) X(CULLFACE, CullFace) X(FRONTFACE, FrontFace) X(SCISSOR, Scissor)             \
    X(POLYGONOFFSET, PolygonOffset) X(GETERROR, GetError) X(GETSTRING, GetString)                         \
    X(READPIXELS, ReadPixels) X(PIXELSTOREI, PixelStorei) X(COLORMASK, ColorMask)                         \
    X(CREATESHADER, CreateShader) X(SHADERSOURCE, ShaderSource) X(COMPILESHADER, CompileShader)           \
    X(GETSHADERIV, GetShaderiv) X(GETSHADERINFOLOG, GetShaderInfoLog) X(DELETESHADER, DeleteShader)       \
    X(CREATEPROGRAM, CreateProgram) X(ATTACHSHADER, AttachShader) X(LINKPROGRAM, LinkProgram)             \
    X(GETPROGRAMIV, GetProgramiv) X(GETPROGRAMINFOLOG, GetProgramInfoLog) X(DELETEPROGRAM, DeleteProgram) \
    X(USEPROGRAM, UseProgram) X(GETUNIFORMLOCATION, GetUniformLocation) X(UNIFORM1I, Uniform1i)           \
    X(UNIFORM1F, Uniform1f) X(UNIFORM2F, Uniform2f) X(UNIFORM3F, Uniform3f) X(UNIFORM4F, Uniform4f)       \
    X(UNIFORMMATRIX4FV, UniformMatrix4fv) X(BINDATTRIBLOCATION, BindAttribLocation)                       \
    X(GENVERTEXARRAYS, GenVertexArrays) X(BINDVERTEXARRAY, BindVertexArray)                               \
    X(DELETEVERTEXARRAYS, DeleteVertexArrays) X(GENBUFFERS, GenBuffers) X(BINDBUFFER, BindBuffer)         \
    X(BUFFERDATA, BufferData) X(BUFFERSUBDATA, BufferSubData) X(DELETEBUFFERS, DeleteBuffers)             \
    X(VERTEXATTRIBPOINTER, VertexAttribPointer) X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)       \
    X(DRAWARRAYS, DrawArrays) X(DRAWELEMENTS, DrawElements) X(GENTEXTURES, GenTextures)                   \
    X(BINDTEXTURE, BindTexture) X(TEXIMAGE2D, TexImage2D) X(TEXPARAMETERI, TexParameteri)                 \
    X(DELETETEXTURES, DeleteTextures) X(ACTIVETEXTURE, ActiveTexture) X(GENERATEMIPMAP, GenerateMipmap)   \
    X(GENFRAMEBUFFERS, GenFramebuffers) X(BINDFRAMEBUFFER, BindFramebuffer)                               \
    X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D) X(GENRENDERBUFFERS, GenRenderbuffers)                   \
    X(BINDRENDERBUFFER, BindRenderbuffer) X(RENDERBUFFERSTORAGE, RenderbufferStorage)                     \
    X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer) X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus) \
    X(DELETEFRAMEBUFFERS, DeleteFramebuffers) X(DELETERENDERBUFFERS, DeleteRenderbuffers)                 \
    X(BLITFRAMEBUFFER, BlitFramebuffer) X(READBUFFER, ReadBuffer)

namespace rr::gl {

// extern makes these declarations alone, so including the header in several sources still leaves
// one set of pointers.
#define RR_GL_DECLARE(upper, name) extern PFNGL##upper##PROC name;
RR_GL_FUNCTIONS(RR_GL_DECLARE)
#undef RR_GL_DECLARE

/// Loads every entry point through the current context; the name of the first one missing, or empty.
const char* load();

}  // namespace rr::gl
