#pragma once
// Image files as GL textures, loaded once per file with stb_image. A file that
// does not load gives 0 (drawn untextured) and is reported once.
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

    GLuint Get(const std::string& file);
    // A 1x1 white texture, for drawing plain colours through textured shaders.
    GLuint White();

private:
    std::unordered_map<std::string, GLuint> textures_;
    GLuint white_ = 0;
};

}  // namespace ym::gl
