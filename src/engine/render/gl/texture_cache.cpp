/*
 * Loads image files into GL textures on first request and returns the same texture name from then
 * on, until the destructor deletes them. A file can be held twice, as decoded and gamma-encoded
 * for display. A failed load is kept as 0, so it is tried and logged once. The GL context must be
 * current throughout, and creating a texture leaves it bound.
 */
#include "engine/render/gl/texture_cache.h"

#include <cmath>

#include <stb_image.h>

#include "platform/debug.h"

namespace ym::gl {

TextureCache::~TextureCache() {
    for (auto& [file, tex] : textures_)
        if (tex) glDeleteTextures(1, &tex);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::string& file, bool display) {
    if (file.empty()) return 0;
    // The added newline gives the display version its own entry in the shared map.
    const std::string key = display ? file + '\n' : file;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    int w = 0, h = 0, channels = 0;
    // Forcing four channels makes the byte count and the GL_RGBA upload below hold for any file.
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    GLuint tex = 0;
    if (!pixels) {
        Debug::Log("texture '" + file + "' does not load: " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
    } else {
        if (display) {
            // Filled at the first display load: entry 255 becomes 255, so zero means not yet
            // built. For example, 64 maps to 136.
            if (gamma_[255] == 0)
                for (int i = 0; i < 256; ++i)
                    gamma_[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / 2.2)));
            const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
            // Every fourth byte is alpha, which stays linear.
            for (size_t i = 0; i < n; ++i)
                if (i % 4 != 3) pixels[i] = gamma_[pixels[i]];
        }
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        // Interface pictures are drawn near their own size: one mipmap level
        // (the nearer) is enough for them, and halves what each pixel reads.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, display ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        stbi_image_free(pixels);
    }
    textures_.emplace(key, tex);
    return tex;
}

GLuint TextureCache::White() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // The default minifying filter expects mipmaps; without them this texture would be
        // incomplete and sample black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

}  // namespace ym::gl
