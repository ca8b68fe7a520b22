#pragma once
// One offscreen ES 3.0 context for the whole test binary, a renderer on it,
// and the image comparison the golden tests use.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"

namespace ym::test {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top row first
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class RenderTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    // Opens a scene of the render fixtures' build list in `world` and runs one frame.
    static void OpenFixtureScene(World& world, const char* name, int width, int height);
    // Draws the world's frame at its screen size.
    Picture Render(World& world, FrameReport* report = nullptr);
    static gl::FrameRenderer& renderer();

private:
    static std::unique_ptr<gl::OffscreenContext>& context();
    static std::unique_ptr<gl::FrameRenderer>& renderer_ptr();
};

// How far two images are apart: per pixel, the largest channel difference.
struct ImageDifference {
    double within_small = 0.0;  // share of pixels differing by at most kSmall levels
    double beyond_large = 0.0;  // share differing by more than kLarge
    static constexpr int kSmall = 8;
    static constexpr int kLarge = 48;
};
ImageDifference Compare(const Picture& a, const Picture& b);
// A driver's rounding moves a few levels on a few pixels; a real change moves many.
::testing::AssertionResult Alike(const Picture& a, const Picture& b);

bool LoadPng(const std::string& path, Picture& out);
bool SavePng(const std::string& path, const Picture& image);

}  // namespace ym::test
