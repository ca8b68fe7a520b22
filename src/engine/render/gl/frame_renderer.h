#pragma once
// One frame on screen or offscreen: the 3D view and the UI drawn into a
// multisampled buffer (where the context offers it), resolved into the target
// framebuffer, with the frame report and an optional stats line on top.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_api.h"

#include "engine/render/gl/frame_report.h"
#include "engine/render/gl/scene_renderer.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/gl/ui_renderer.h"
#include "engine/render/render_quality.h"

namespace ym {
class World;
}

namespace ym::gl {

// A colour framebuffer to draw into without a window.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    GLuint framebuffer() const { return fbo_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA, top row first.
    std::vector<uint8_t> ReadPixels() const;

private:
    int width_, height_;
    GLuint fbo_ = 0, colour_ = 0;
};

class FrameRenderer {
public:
    // Needs a current ES 3.0 context; nullptr with the reason when the shaders
    // do not build.
    static std::unique_ptr<FrameRenderer> Create(std::string& error);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    struct FrameOptions {
        bool show_stats = false;   // the stats line, top left
        bool wait_for_gpu = false; // count the GPU's work in the frame time
        // Follow the saved quality; while none is saved, time a lit fill with
        // each frame (the first run's first frames: the title and the screens
        // after it) and save the choice once there are enough.
        bool choose_quality = false;
        int target_y = 0;          // the picture's bottom edge in the target (a letterboxed window)
    };
    // Draws the world into `target` (0: the window) of the given size.
    const FrameReport& Render(World& world, GLuint target, int width, int height, const FrameOptions& options);
    // The median time (ms, GPU work waited for) of one full-screen lit fill
    // into a single-sampled `width` x `height` buffer: the machine's yardstick
    // that frame times are measured against.
    double TimeLitFill(int width, int height, int repetitions = 15);
    const FrameReport& last_report() const { return report_; }
    int samples() const { return samples_; }
    RenderQuality quality() const { return quality_; }
    void set_quality(RenderQuality quality);
    UiRenderer& ui() { return *ui_; }

private:
    FrameRenderer() = default;
    void EnsureBuffers(int width, int height);
    void EnsureResolveBuffer(int width, int height);

    void FollowSavedQuality(World& world, int width, int height);

    RenderQuality quality_ = RenderQuality::High;
    QualityChooser chooser_;
    int max_samples_ = 0;
    TextureCache textures_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    int samples_ = 0;
    int width_ = 0, height_ = 0;
    GLuint msaa_fbo_ = 0, msaa_colour_ = 0, msaa_depth_ = 0;
    // A window's framebuffer may have another colour format than ours, which a
    // multisampled blit refuses: resolve here first, then copy.
    GLuint resolve_fbo_ = 0, resolve_colour_ = 0;
    int resolve_width_ = 0, resolve_height_ = 0;
    FrameReport report_;
    FrameReport previous_;  // shown by the stats line
};

// Writes RGBA pixels (top row first) as a PNG; false with the reason.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error);

}  // namespace ym::gl
