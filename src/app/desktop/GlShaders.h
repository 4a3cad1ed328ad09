// The window's shaders, built the same way by the world's drawing and the canvas, for OpenGL 3.3 core on
// the desktop and OpenGL ES 3.0 (WebGL 2) in the page.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <initializer_list>
#include <string>
#include <utility>

namespace hm::desktop {

// The one place that knows the shading language's dialect: OpenGL 3.3 core on the desktop; OpenGL ES 3.0
// (WebGL 2) in the page, with its default precisions.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif
// The texture format and pixel order of a picture drawn off screen for the window: on the desktop the
// window's own order (blue first), which a software renderer copies into the window on its fast path.
#ifdef __EMSCRIPTEN__
inline constexpr unsigned kPictureFormat = GL_RGBA8, kPictureOrder = GL_RGBA;
#else
inline constexpr unsigned kPictureFormat = GL_RGBA, kPictureOrder = GL_BGRA;
#endif
// The precision of the samplers, which OpenGL ES wants said (it does no harm here).
inline constexpr const char* kFsPrecision = "precision highp float;\nprecision mediump sampler2DArray;\nprecision highp sampler2DShadow;\n";

// A shader of `type` from the dialect's header, `defines` and `body`; 0 (and `error` told) when it does not compile.
inline unsigned CompileShader(unsigned type, const char* body, const char* defines, std::string* error) {
    unsigned s = glCreateShader(type);
    const char* parts[4] = {kGlslHeader, type == GL_FRAGMENT_SHADER ? kFsPrecision : "", defines, body};
    glShaderSource(s, 4, parts, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A program of the two shaders, its attributes bound to the locations given; 0 (and `error` told) when it
// does not compile or link.
inline unsigned LinkProgram(const char* vs, const char* fs, std::string* error, const char* defines = "",
                            std::initializer_list<std::pair<const char*, unsigned>> attributes = {}) {
    unsigned v = CompileShader(GL_VERTEX_SHADER, vs, defines, error);
    if (!v) return 0;
    unsigned f = CompileShader(GL_FRAGMENT_SHADER, fs, defines, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    for (const auto& [name, location] : attributes) glBindAttribLocation(p, location, name);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace hm::desktop
