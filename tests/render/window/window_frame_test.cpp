// A frame drawn into a real SDL window (under a virtual X server) reaches the
// window's own framebuffer, whatever its colour format.
#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

#include "engine/core/world.h"
#include "engine/render/gl/frame_renderer.h"
#include "platform/camera.h"
#include "platform/render.h"

namespace ym {
namespace {

TEST(WindowFrame, TheDrawnSceneIsInTheWindowsFramebuffer) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 320, 180, SDL_WINDOW_OPENGL);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_TRUE(context) << SDL_GetError();
    {
        std::string error;
        auto renderer = gl::FrameRenderer::Create(error);
        ASSERT_TRUE(renderer) << error;
        World world;
        world.app().screen_width = 320;
        world.app().screen_height = 180;
        world.NewScene("S");
        GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform().set_position(Vec3(0, 1, -4));
        GameObject* box = world.CreateObject("Box");
        box->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
        box->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:hazard", ""});
        world.Frame(1.0f / 60.0f);

        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        renderer->Render(world, 0, w, h, {false, true});
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::set<uint32_t> colours;
        size_t reddish = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
            reddish += px[i] > px[i + 2] + 60;
        }
        EXPECT_GT(colours.size(), 20u) << "the sky and the box, not a blank window";
        EXPECT_GT(reddish, px.size() / 4 / 50) << "the red box covers part of the view";
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    // No SDL_Quit: it unloads the GL driver, whose allocations kept to the
    // end would then read as leaks of unknown origin under the leak checker.
}

}  // namespace
}  // namespace ym

// What the system libraries under SDL and Mesa keep to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libX11\n";
}
