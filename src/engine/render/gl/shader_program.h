#pragma once
// A linked GLSL ES 3.00 program with its uniforms looked up by name once.
#include <string>
#include <unordered_map>

#include "engine/render/gl/gl_api.h"

namespace ym::gl {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the compiler's log.
    bool Build(const char* vertex_source, const char* fragment_source, std::string& error);
    GLuint id() const { return id_; }
    GLint Uniform(const char* name);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace ym::gl
