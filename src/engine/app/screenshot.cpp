// --screenshot: the game runs headless on the virtual clock, then one frame is
// drawn offscreen through EGL (no display needed) and written as a PNG.
#include <cstdio>

#include "engine/app/game_app.h"
#include "engine/app/watch_list.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"

namespace ym::app {

int RunScreenshot(const Options& options) {
    std::string error;
    auto context = gl::OffscreenContext::Create(error);
    if (!context) {
        std::fprintf(stderr, "yardmaster: --screenshot: %s\n", error.c_str());
        return 1;
    }
    auto renderer = gl::FrameRenderer::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "yardmaster: --screenshot: %s\n", error.c_str());
        return 1;
    }
    // A picture of a headless run: the virtual clock, no sound device.
    Options headless = options;
    headless.headless = true;
    return RunWorld(headless, [&](World& world, ScriptPlayer& player, WatchList& watches) {
        RunHeadlessFrames(options, world, player, watches, 1.0);
        const int w = world.app().screen_width, h = world.app().screen_height;
        gl::OffscreenTarget target(w, h);
        // A first frame warms the caches (uploads, font atlases) so that the
        // stats line, when asked for, shows a settled frame.
        const gl::FrameRenderer::FrameOptions frame{options.stats, true, true};
        if (options.stats) renderer->Render(world, target.framebuffer(), w, h, frame);
        const FrameReport& report = renderer->Render(world, target.framebuffer(), w, h, frame);
        std::string why;
        if (!gl::WritePng(options.screenshot, w, h, target.ReadPixels(), why)) {
            std::fprintf(stderr, "yardmaster: --screenshot: %s\n", why.c_str());
            return 1;
        }
        std::printf("screenshot: %s (%dx%d), %d draw calls, %ld triangles, %.2f ms\n", options.screenshot.c_str(), w, h,
                    report.draw_calls, report.triangles, report.frame_ms);
        return 0;
    });
}

}  // namespace ym::app
