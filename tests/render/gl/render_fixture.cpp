/*
 * Keeps one GL context and one renderer in process-wide statics, which the first suite's set-up
 * fills and later suites reuse. A test opens a fixture scene at a chosen size, draws the world
 * into a fresh offscreen target and gets the pixels back as a Picture. Compare reduces two
 * pictures to two shares of pixels, and Alike turns those shares into a pass or a message with the
 * figures. Suite set-up has to come before Render, since renderer() dereferences the pointer
 * stored there.
 */
#include "render_fixture.h"

#include "engine/scene/content_library.h"

#include <algorithm>
#include <cstdlib>

#include <stb_image.h>

namespace ym::test {

// The context lives until the process ends and is never torn down: tearing it
// down unloads Mesa's driver, whose own allocations would then read as
// leaks of unknown origin under the leak checker.
std::unique_ptr<gl::OffscreenContext>& RenderTest::context() {
    static auto* c = new std::unique_ptr<gl::OffscreenContext>;
    return *c;
}

// Held through a leaked pointer like the context, so no static destructor runs for the renderer at
// exit.
std::unique_ptr<gl::FrameRenderer>& RenderTest::renderer_ptr() {
    static auto* r = new std::unique_ptr<gl::FrameRenderer>;
    return *r;
}

void RenderTest::SetUpTestSuite() {
    // gtest calls this once per suite; a context left by an earlier suite is reused.
    if (context()) return;
    std::string error;
    context() = gl::OffscreenContext::Create(error);
    ASSERT_TRUE(context()) << error;
    renderer_ptr() = gl::FrameRenderer::Create(error);
    ASSERT_TRUE(renderer_ptr()) << error;
}

void RenderTest::TearDownTestSuite() {}

gl::FrameRenderer& RenderTest::renderer() { return *renderer_ptr(); }

void RenderTest::OpenFixtureScene(World& world, const char* name, int width, int height) {
    // The size goes in before the load, so the scene's first frame already runs at it.
    world.app().screen_width = width;
    world.app().screen_height = height;
    std::string error;
    auto list = MakeBuildList(std::string(YM_FIXTURES_DIR) + "/render", error);
    ASSERT_TRUE(list) << error;
    world.SetBuildList(*list);
    ASSERT_TRUE(world.LoadSceneNow(name)) << world.last_load_error();
    world.Frame(1.0f / 60.0f);
}

Picture RenderTest::Render(World& world, FrameReport* report) {
    const int w = world.app().screen_width, h = world.app().screen_height;
    gl::OffscreenTarget target(w, h);
    const FrameReport& r = renderer().Render(world, target.framebuffer(), w, h, {false, true});
    // Copied out, so the caller's report stays as it is when a later Render fills another.
    if (report) *report = r;
    return {w, h, target.ReadPixels()};
}

// Pictures of different sizes count as wholly different: within_small stays 0 and beyond_large is
// 1, so Alike fails. Alpha is not compared.
ImageDifference Compare(const Picture& a, const Picture& b) {
    ImageDifference d;
    if (a.width != b.width || a.height != b.height) {
        d.beyond_large = 1.0;
        return d;
    }
    size_t small = 0, large = 0;
    const size_t pixels = static_cast<size_t>(a.width) * a.height;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgba[i * 4 + c]) - int(b.rgba[i * 4 + c])));
        // Channel differences of 3, 9 and 50 make 50 the worst, which counts as large. A worst of
        // 9 to 48 falls in neither share.
        small += worst <= ImageDifference::kSmall;
        large += worst > ImageDifference::kLarge;
    }
    d.within_small = static_cast<double>(small) / pixels;
    d.beyond_large = static_cast<double>(large) / pixels;
    return d;
}

::testing::AssertionResult Alike(const Picture& a, const Picture& b) {
    const ImageDifference d = Compare(a, b);
    // At 480x270, or 129600 pixels, this lets 1296 pixels differ by more than kSmall, and 259 of
    // them by more than kLarge.
    if (d.within_small >= 0.99 && d.beyond_large <= 0.002) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (d.within_small * 100) << " % of pixels within " << ImageDifference::kSmall
                                         << " levels (want 99 %), " << (d.beyond_large * 100) << " % beyond "
                                         << ImageDifference::kLarge << " (want at most 0.2 %)";
}

bool LoadPng(const std::string& path, Picture& out) {
    int channels = 0;
    // The 4 makes stb_image deliver RGBA whatever the file holds, which is the layout Picture and
    // Compare index by.
    unsigned char* px = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!px) return false;
    out.rgba.assign(px, px + static_cast<size_t>(out.width) * out.height * 4);
    stbi_image_free(px);
    return true;
}

bool SavePng(const std::string& path, const Picture& image) {
    std::string error;
    return gl::WritePng(path, image.width, image.height, image.rgba, error);
}

}  // namespace ym::test

// Mesa's software rasteriser keeps some allocations to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n";
}
