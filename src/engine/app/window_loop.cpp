// The windowed game: an SDL2 window with an OpenGL ES 3.0 context, real time,
// keyboard, mouse, touch and game controllers, the UI drawn over the 3D view.
// F11 or Alt+Enter toggles fullscreen; the window's size is remembered.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/desktop_opener.h"
#include "engine/app/game_app.h"
#include "engine/app/watch_list.h"
#include "engine/app/input_script.h"
#include "engine/app/sdl_input.h"
#include "engine/core/atomic_file.h"
#include "engine/core/world.h"
#include "engine/prefs/data_dir.h"
#include "engine/render/gl/frame_renderer.h"
#include "platform/debug.h"

namespace ym::app {
namespace {

constexpr int kDefaultWidth = kDefaultScreenWidth * 2 / 3, kDefaultHeight = kDefaultScreenHeight * 2 / 3;

std::filesystem::path WindowFile(const Options& options) {
    return ResolveDataDir(options.data_dir) / "window.json";
}

// Leaves w and h untouched unless the file holds a usable size, so the caller sets its defaults
// first. Parsing runs with exceptions off: malformed text gives a discarded value, which fails the
// is_object test.
void LoadWindowSize(const Options& options, int& w, int& h) {
    std::ifstream in(WindowFile(options));
    if (!in) return;
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("width") || !doc.contains("height")) return;
    if (!doc["width"].is_number_integer() || !doc["height"].is_number_integer()) return;
    const int dw = doc["width"].get<int>(), dh = doc["height"].get<int>();
    // Both sides must be in range or neither is taken: 200 x 720 keeps the caller's width and
    // height.
    if (dw >= 320 && dh >= 240 && dw <= 8192 && dh <= 8192) {
        w = dw;
        h = dh;
    }
}

[[maybe_unused]] void SaveWindowSize(const Options& options, int w, int h) {
    const auto file = WindowFile(options);
    if (!EnsureDataDir(file.parent_path())) return;
    std::string error;
    if (!WriteFileAtomically(file.string(), nlohmann::json{{"width", w}, {"height", h}}.dump() + "\n", error))
        Debug::Log("window size not kept: " + error);
}

// The window icon: a yellow parking bay on asphalt, drawn in code.
SDL_Surface* MakeIcon() {
    constexpr int kSide = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return nullptr;
    auto* px = static_cast<Uint32*>(icon->pixels);
    const Uint32 asphalt = SDL_MapRGBA(icon->format, 0x3C, 0x3F, 0x44, 255);
    const Uint32 yellow = SDL_MapRGBA(icon->format, 0xF2, 0xC5, 0x3D, 255);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The left side is x 7..9, the right x 22..24 and the top y 5..7, with the bottom
            // open: (8, 20) and (15, 6) are yellow, (15, 20) is asphalt.
            const bool bay = (x >= 7 && x <= 24 && y >= 5 && y <= 27) &&
                             (x <= 9 || x >= 22 || y <= 7);  // three sides of the bay
            // The pitch is the row length in bytes, padding included; divided by 4 it counts
            // 32-bit pixels.
            px[y * (icon->pitch / 4) + x] = bay ? yellow : asphalt;
        }
    return icon;
}

// Reads the state from the window itself, so there is no separate flag to fall out of step with
// it.
void ToggleFullscreen(SDL_Window* window) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The touch device a script's fingers come from.
constexpr SDL_TouchID kScriptTouchDevice = 7;

// The window's sizes, and the game's picture in it: a window taller than wide
// shows the landscape layout letterboxed.
SdlInput::Surface WindowSurface(SDL_Window* window) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    SDL_GetWindowSize(window, &ww, &wh);
    return SdlInput::Letterboxed(dw, dh, ww, wh);
}

// What one frame of the window needs, kept between frames.
struct WindowRun {
    WindowRun(SDL_Window* w, gl::FrameRenderer& r, World& wd, ScriptPlayer& p, WatchList& wl, const Options& o)
        : window(w), renderer(r), world(wd), player(p), watches(wl), options(o),
          max_frames(o.frames ? *o.frames : -1), max_seconds(o.seconds.value_or(-1.0)) {}
    SDL_Window* window;
    gl::FrameRenderer& renderer;
    World& world;
    ScriptPlayer& player;
    WatchList& watches;
    const Options options;
    const long max_frames;
    const double max_seconds;
    SdlInput input;
    long frame = 0;
    double seconds = 0.0;  // since the first frame
};

void StartWindowRun(WindowRun& run) {
    run.world.app().headless = false;  // addresses now open through the desktop opener set up by RunWorld
    SDL_Window* window = run.window;
    // A script's fingers arrive as the touch screen's events of this window.
    run.player.set_touch_sink([window](int finger, int action, const Vec2& p) {
        const SdlInput::Surface s = WindowSurface(window);
        const float w = static_cast<float>(s.drawable_w), h = static_cast<float>(s.drawable_h);
        SDL_Event e{};
        e.type = action > 0 ? SDL_FINGERDOWN : action < 0 ? SDL_FINGERUP : SDL_FINGERMOTION;
        e.tfinger.touchId = kScriptTouchDevice;
        e.tfinger.fingerId = finger;
        e.tfinger.x = w > 0 ? p.x / w : 0.0f;
        e.tfinger.y = h > 0 ? (s.top() - p.y) / h : 0.0f;
        e.tfinger.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    });
    run.input.OpenConnectedPads();
    run.input.OpenAccelerometer();
}

// One frame of the window, `dt` seconds after the last: events, the script,
// the world's step and the picture. False when the run is over.
bool WindowFrame(WindowRun& run, float dt) {
    if (run.max_frames >= 0 && run.frame >= run.max_frames) return false;
    World& world = run.world;
    SdlInput::Surface surface = WindowSurface(run.window);
    auto poll = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (run.input.Handle(e, surface, world.input())) {
                case SdlInput::Action::Quit: world.app().quit_requested = true; break;
                case SdlInput::Action::ToggleFullscreen: ToggleFullscreen(run.window); break;
                case SdlInput::Action::Resized:
                    surface = WindowSurface(run.window);
                    world.app().screen_width = surface.drawable_w;
                    world.app().screen_height = surface.game_h();
                    break;
                case SdlInput::Action::None: break;
            }
        }
    };
    poll();
    run.player.BeforeFrame(world);
    poll();  // the script's fingers, pushed as the window's own events
    if (run.player.quit_requested() || world.app().quit_requested) return false;
    run.seconds += dt;
    if (run.max_seconds >= 0 && run.seconds >= run.max_seconds) return false;
    if (run.input.MovePointerByPad(dt, surface, world.input())) {
        const SDL_Point cursor = run.input.CursorInWindow(surface, world.input());
        SDL_WarpMouseInWindow(run.window, cursor.x, cursor.y);
    }
    world.Frame(std::max(dt, 1e-4f));
    if (!run.watches.empty()) run.watches.Sample(world);
    const SdlInput::Surface drawn = WindowSurface(run.window);
    world.app().screen_width = drawn.drawable_w;
    world.app().screen_height = drawn.game_h();
    if (drawn.view_y > 0) {
        // Letterboxed: black above and below the picture.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    run.renderer.Render(world, 0, drawn.drawable_w, drawn.game_h(), {run.options.stats, false, true, drawn.view_y});
    SDL_GL_SwapWindow(run.window);
    ++run.frame;
    return true;
}

#ifdef __EMSCRIPTEN__
// The canvas follows the page's size, drawn at the device's pixel ratio.
void FitCanvasToPage(SDL_Window* window) {
    const int page_w = EM_ASM_INT({ return window.innerWidth; });
    const int page_h = EM_ASM_INT({ return window.innerHeight; });
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (page_w > 0 && page_h > 0 && (page_w != w || page_h != h)) SDL_SetWindowSize(window, page_w, page_h);
}

// The browser's run: open on the heap, stepped once per animation frame.
struct BrowserRun {
    std::unique_ptr<gl::FrameRenderer> renderer;
    std::unique_ptr<OpenRun> open;
    std::unique_ptr<WindowRun> window;
    double last_seconds = 0.0;
};

void BrowserFrame(void* arg) {
    auto& b = *static_cast<BrowserRun*>(arg);
    const double now = emscripten_get_now() / 1000.0;
    // A hidden tab gets no frames: the time away counts as one short frame.
    const float dt = static_cast<float>(std::clamp(now - b.last_seconds, 1e-4, 0.1));
    b.last_seconds = now;
    FitCanvasToPage(b.window->window);
    if (WindowFrame(*b.window, dt)) return;
    emscripten_cancel_main_loop();
    std::printf("window: closed after %ld frames\n", b.window->world.frame_count());
    b.open->Close(0);
}
#endif

}  // namespace

int RunWindowed(const Options& options) {
    // Phones keep the game in landscape, either way round.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "yardmaster: no video: %s\n", SDL_GetError());
        return kNoWindow;
    }
    // Controllers are optional; plugged in or pulled out at any time.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // we draw into our own buffers

    int width = kDefaultWidth, height = kDefaultHeight;
    LoadWindowSize(options, width, height);
    if (options.width > 0) {
        width = options.width;
        height = options.height;
    }
    SDL_Window* window = SDL_CreateWindow("Yardmaster", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "yardmaster: no OpenGL ES 3.0 window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return kNoWindow;
    }
    if (SDL_Surface* icon = MakeIcon()) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_GL_SetSwapInterval(1);

    std::string error;
    auto renderer = gl::FrameRenderer::Create(error);
    if (!renderer) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }

    Options sized = options;
#ifdef __EMSCRIPTEN__
    FitCanvasToPage(window);
#endif
    SDL_GL_GetDrawableSize(window, &sized.width, &sized.height);
    sized.height = WindowSurface(window).game_h();
#ifdef __EMSCRIPTEN__
    // The browser calls us once per animation frame: the run stays open on
    // the heap and this returns to the page at once.
    int code = 0;
    auto* browser = new BrowserRun;
    browser->open = OpenRun::Open(sized, nullptr, code);
    if (!browser->open) return code;
    browser->renderer = std::move(renderer);
    browser->window = std::make_unique<WindowRun>(window, *browser->renderer, browser->open->world(),
                                                  browser->open->player(), browser->open->watches(), options);
    StartWindowRun(*browser->window);
    browser->last_seconds = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop_arg(BrowserFrame, browser, 0, 0);
    return 0;
#else
    const int code = RunWorld(sized, [&](World& world, ScriptPlayer& player, WatchList& watches) {
        WindowRun run(window, *renderer, world, player, watches, options);
        StartWindowRun(run);
        auto last = std::chrono::steady_clock::now();
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            if (!WindowFrame(run, dt)) break;
        }
        if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            SaveWindowSize(options, ww, wh);
        }
        std::printf("window: closed after %ld frames\n", world.frame_count());
        return 0;
    });
    renderer.reset();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
#endif
}

}  // namespace ym::app
