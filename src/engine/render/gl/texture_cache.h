#pragma once
// Image files as GL textures, loaded once per file with stb_image. A file that
// does not load gives 0 (drawn untextured) and is reported once.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/render/gl/gl_api.h"

namespace ym::gl {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Texels as the file holds them, or (`display`) already raised to the
    // display's gamma, 1/2.2, for shaders that draw them without lighting.
    GLuint Get(const std::string& file, bool display = false);
    // A 1x1 white texture, for drawing plain colours through textured shaders.
    GLuint White();

private:
    std::unordered_map<std::string, GLuint> textures_;  // by file, display copies after a '\n'
    uint8_t gamma_[256] = {};
    GLuint white_ = 0;
};

}  // namespace ym::gl
