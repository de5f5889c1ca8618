/*
 * Builds GLSL programs and reports the driver's log when a step fails. build and buildCompute pass
 * their sources through compile and link, both of which return 0 on failure, and keep the result
 * in program_. uniform then looks up locations in that program, so it is of use only after a
 * successful build.
 */
#include "platform/engine/render/gl/GlPrograms.h"

#include <vector>

#include "platform/engine/Base.h"

namespace Unigine {
namespace detail {

namespace {

GLuint compile(GLenum stage, const char* source, const std::string& defines) {
    // GLSL wants #version first, and the defines have to precede the code that tests them. Each
    // define needs its own line end.
    const std::string text = "#version 430 core\n" + defines + source;
    const char* sources[] = {text.c_str()};
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, sources, nullptr);
    glCompileShader(shader);
    GLint done = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &done);
    if (!done) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The extra zero byte keeps the text terminated even when the driver reports a length of
        // 0.
        std::vector<char> log(size_t(length) + 1);
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        Log::error("OpenGL: shader does not compile: %s", log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over the shaders: GL keeps a deleted shader alive while it is attached, so they go with
// the program.
GLuint link(std::initializer_list<GLuint> shaders) {
    const GLuint program = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program, shader);
    glLinkProgram(program);
    for (GLuint shader : shaders) glDeleteShader(shader);
    GLint done = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &done);
    if (!done) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(size_t(length) + 1);
        glGetProgramInfoLog(program, length, nullptr, log.data());
        Log::error("OpenGL: program does not link: %s", log.data());
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::build(const char* vertex, const char* fragment, const std::string& defines) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines);
    // Both stages are compiled before this test, so errors in either are logged in one run; the
    // one that did compile is deleted.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = link({vs, fs});
    return program_ != 0;
}

bool GlProgram::buildCompute(const char* compute) {
    const GLuint cs = compile(GL_COMPUTE_SHADER, compute, "");
    if (!cs) return false;
    program_ = link({cs});
    return program_ != 0;
}

// A name the linked program does not use gives -1, which is cached too. GL ignores values set at
// -1, so callers can set uniforms that a variant lacks.
GLint GlProgram::uniform(const char* name) {
    auto found = uniforms_.find(name);
    if (found == uniforms_.end()) found = uniforms_.emplace(name, glGetUniformLocation(program_, name)).first;
    return found->second;
}

}  // namespace detail
}  // namespace Unigine
