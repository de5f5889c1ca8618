#pragma once

#include <GL/glew.h>

#include <map>
#include <string>

namespace Unigine {
namespace detail {

// A linked GLSL program with its uniform locations looked up once.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Sources follow "#version 430 core" and the defines; false (logged) on a compile or link error.
    bool build(const char* vertex, const char* fragment, const std::string& defines = "");
    bool buildCompute(const char* compute);
    void use() const { glUseProgram(program_); }
    GLint uniform(const char* name);

private:
    GLuint program_ = 0;
    std::map<std::string, GLint> uniforms_;
};

}  // namespace detail
}  // namespace Unigine
