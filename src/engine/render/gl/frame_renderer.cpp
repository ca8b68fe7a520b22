/*
 * Draws each frame into a private framebuffer, multisampled when the quality asks for it and the
 * context allows it, then blits the colour to the caller's target. Render ties the parts together:
 * it settles the quality, sizes the buffers, has the scene and then the UI drawn over it,
 * resolves, and fills in the report. The quality decides the sample count, so a change of quality
 * also throws away the buffers' size. GL objects are made and deleted here directly, so a context
 * must be current from Create to destruction. Offscreen targets and PNG writing serve callers
 * without a window.
 */
#include "engine/render/gl/frame_renderer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <stb_image_write.h>

#include "engine/core/atomic_file.h"
#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "platform/prefs_store.h"

namespace ym::gl {

// RGBA8 matches the renderer's multisampled colour buffer. Render resolves straight into such a
// target, and ES 3.0 refuses a multisampled blit between different formats.
OffscreenTarget::OffscreenTarget(int width, int height) : width_(width), height_(height) {
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

OffscreenTarget::~OffscreenTarget() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colour_);
}

std::vector<uint8_t> OffscreenTarget::ReadPixels() const {
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's first row is the bottom one: turned over in place.
    const size_t stride = static_cast<size_t>(width_) * 4;
    // Each row in the lower half trades places with its mirror: of 5 rows, 0 swaps with 4 and 1
    // with 3, while the middle row stays.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         out.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         out.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * stride));
    return out;
}

std::unique_ptr<FrameRenderer> FrameRenderer::Create(std::string& error) {
    std::unique_ptr<FrameRenderer> r(new FrameRenderer);
    r->scene_ = std::make_unique<SceneRenderer>(r->textures_);
    r->ui_ = std::make_unique<UiRenderer>(r->textures_);
    // On failure the half-built renderer is destroyed here; its framebuffer names are still 0,
    // which the destructor skips.
    if (!r->scene_->Init(error) || !r->ui_->Init(error)) return nullptr;
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    r->max_samples_ = max_samples;
    // Comes last because it needs the sample limit and a scene whose shaders are built; it also
    // makes the first buffers.
    r->set_quality(r->quality_);
    return r;
}

void FrameRenderer::set_quality(RenderQuality quality) {
    quality_ = quality;
    if (scene_) scene_->set_quality(quality);
    const int wanted = DetailOf(quality).msaa_samples;
    // All or nothing: if 4 samples are wanted and the context offers 2, the frame gets 0, not 2.
    const int samples = max_samples_ >= wanted ? wanted : 0;
    if (samples != samples_ || !msaa_fbo_) {
        samples_ = samples;
        width_ = height_ = 0;  // the buffers are made again at the next frame
        // Any small size will do: the warm-up below draws a single pixel, but needs a framebuffer
        // with the new sample count.
        EnsureBuffers(16, 16);
    }
    if (scene_) scene_->Prewarm(msaa_fbo_);
}

void FrameRenderer::FollowSavedQuality(World& world, int width, int height) {
    PrefsStore& prefs = PrefsStore::Of(world);
    if (auto saved = SavedQuality(prefs)) {
        if (*saved != quality_) set_quality(*saved);
        return;
    }
    // One timed fill per frame spreads the measuring out. Its cost, with the untimed fill before
    // it, counts in that frame's time.
    chooser_.Add(TimeLitFill(width, height, 1));
    if (!chooser_.done()) return;
    set_quality(chooser_.Choice());
    SaveQuality(prefs, quality_);
}

// The members go after this body, in reverse order of declaration, so the texture cache outlives
// the scene and UI renderers that were given it.
FrameRenderer::~FrameRenderer() {
    if (msaa_fbo_) glDeleteFramebuffers(1, &msaa_fbo_);
    if (msaa_colour_) glDeleteRenderbuffers(1, &msaa_colour_);
    if (msaa_depth_) glDeleteRenderbuffers(1, &msaa_depth_);
    if (resolve_fbo_) glDeleteFramebuffers(1, &resolve_fbo_);
    if (resolve_colour_) glDeleteRenderbuffers(1, &resolve_colour_);
}

// Names are generated once and only the storage is replaced on a resize. The sample count is not
// compared here, which is why set_quality zeroes the size to force new storage.
void FrameRenderer::EnsureBuffers(int width, int height) {
    if (msaa_fbo_ && width == width_ && height == height_) return;
    if (!msaa_fbo_) {
        glGenFramebuffers(1, &msaa_fbo_);
        glGenRenderbuffers(1, &msaa_colour_);
        glGenRenderbuffers(1, &msaa_depth_);
    }
    width_ = width;
    height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_colour_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msaa_depth_);
    // Depth must have the same sample count as colour, or the framebuffer is incomplete; 0 samples
    // gives plain single-sampled storage.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaa_colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaa_depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameRenderer::EnsureResolveBuffer(int width, int height) {
    // Only a multisampled frame for a window needs it; offscreen targets take the blit themselves.
    if (resolve_fbo_ && width == resolve_width_ && height == resolve_height_) return;
    if (!resolve_fbo_) {
        glGenFramebuffers(1, &resolve_fbo_);
        glGenRenderbuffers(1, &resolve_colour_);
    }
    resolve_width_ = width;
    resolve_height_ = height;
    glBindRenderbuffer(GL_RENDERBUFFER, resolve_colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolve_fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolve_colour_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The returned reference is to a member that the next call overwrites: copy the report to keep it.
const FrameReport& FrameRenderer::Render(World& world, GLuint target, int width, int height,
                                         const FrameOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    report_ = FrameReport{};
    // Must precede EnsureBuffers: a change of quality can leave the buffers at 16 x 16, and the
    // timing fill leaves framebuffer 0 bound.
    if (options.choose_quality) FollowSavedQuality(world, width, height);
    EnsureBuffers(width, height);
    scene_->Draw(world, width, height, msaa_fbo_, report_);

    ui_->Prepare(world);
    std::vector<UiDrawItem> items = BuildDrawList(world);
    if (options.show_stats) {
        UiDrawItem line;
        line.kind = UiDrawItem::Kind::Text;
        char text[160];
        // Shows the previous frame's figures, as this frame's UI draws and time are not known yet;
        // the first frame shows zeros.
        std::snprintf(text, sizeof text, "draw calls %d (scene %d, shadow %d, UI %d)  triangles %ld  frame %.2f ms",
                      previous_.draw_calls, previous_.scene_draw_calls, previous_.shadow_draw_calls,
                      previous_.ui_draw_calls, previous_.triangles, previous_.frame_ms);
        line.text = text;
        // A 1080-pixel-high frame gives 24 pixels; below 630 the minimum of 14 holds.
        line.font_size = std::max(14.0f, static_cast<float>(height) / 45.0f);
        line.rect = {12.0f, 0.0f, static_cast<float>(width), static_cast<float>(height) - 8.0f};
        line.alignment = TextAnchor::UpperLeft;
        line.sort_order = 1 << 30;
        items.push_back(std::move(line));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaa_fbo_);
    glViewport(0, 0, width, height);
    ui_->Draw(items, width, height, report_);

    if (target == 0 && samples_ > 0) {
        EnsureResolveBuffer(width, height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo_);
        // ES 3.0 also wants equal source and destination rectangles when resolving, so the shift
        // by target_y waits for the second, single-sampled blit.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_fbo_);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_fbo_);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // With a picture 960 high and target_y 60, the rows land on 60 to 1020 of the target.
    glBlitFramebuffer(0, 0, width, height, 0, options.target_y, width, options.target_y + height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    // Without this the time below covers issuing the commands, not necessarily the GPU finishing
    // them.
    if (options.wait_for_gpu) glFinish();
    report_.draw_calls = report_.scene_draw_calls + report_.shadow_draw_calls + report_.ui_draw_calls;
    report_.frame_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    previous_ = report_;
    return report_;
}

// Needs at least one repetition, since the median is read from the list unconditionally.
double FrameRenderer::TimeLitFill(int width, int height, int repetitions) {
    OffscreenTarget target(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, width, height);
    scene_->DrawLitFill();  // the first one builds the shader's code for this state
    // Waits for the warm-up fill, so that none of its work is counted in the first timed one.
    glFinish();
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        scene_->DrawLitFill();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::sort(times.begin(), times.end());
    // The middle of the sorted times, which a few slow outliers hardly move: index 7 of 15; for an
    // even count, the upper of the two middle ones.
    return times[times.size() / 2];
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& error) {
    // Encoded in memory, then written whole: a failed write leaves no truncated picture behind.
    std::string png;
    // The encoder hands its output to this callback, so the bytes are appended to the string
    // passed as context. Capturing nothing lets the lambda convert to the C function pointer.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // Expects 4 bytes per pixel in tightly packed rows, so the vector must hold width * height * 4
    // bytes.
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    return WriteFileAtomically(path, png, error);
}

}  // namespace ym::gl
