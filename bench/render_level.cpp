// Levels of the shipped game drawn offscreen at 1280x720 (EGL; on Mesa's
// software rasteriser run it with LP_NUM_THREADS=2, the low-end phone stand-in):
// the title first, timed as the game times it to choose the default quality,
// then Levels 1, 16 and 30, each opened and started through its mission
// panel's start button and driven up the road, at the default quality and at
// high. Every frame from the start click on is drawn and timed (the GPU's work
// waited for); the counts are the frames' medians. Each frame time is divided by the time of one full-screen lit
// fill at the same size, measured by this program in this run, so that the
// machine's speed cancels out.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/app/game_app.h"
#include "engine/app/input_script.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/render_quality.h"
#include "platform/prefs_store.h"

namespace {

using namespace ym;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrameTime = 1.0 / 60.0;
constexpr double kStartClick = 0.5;  // seconds into the level
constexpr double kDriveUntil = 3.5;  // the last frame drawn
constexpr int kLevels[] = {1, 16, 30};

struct Figures {
    double median_ms = 0, max_ms = 0, first_ms = 0, fill_ms = 0;
    int slowest = 0;  // the frame of the level that took max_ms
    double draw_calls = 0, scene_calls = 0, shadow_calls = 0, ui_calls = 0, triangles = 0;  // medians
    int frames = 0;
};

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

app::Options BaseOptions(const std::string& dir) {
    app::Options o;
    o.headless = true;
    o.width = kWidth;
    o.height = kHeight;
    o.frame_time = static_cast<float>(kFrameTime);
    o.settings.push_back({"AdsReadiness", "never"});
    o.data_dir = dir;
    o.seed = 1;
    return o;
}

// The title as a fresh device shows it, timed as the game does: the quality it picks.
RenderQuality TitleChoice(gl::FrameRenderer& renderer, const std::string& dir) {
    app::Options o = BaseOptions(dir + "/title");
    std::filesystem::create_directories(o.data_dir);
    RenderQuality chosen = RenderQuality::Medium;
    gl::OffscreenTarget target(kWidth, kHeight);
    app::RunWorld(o, [&](World& world, app::ScriptPlayer& player, app::WatchList&) {
        for (int f = 0; f < 120; ++f) {
            player.BeforeFrame(world);
            world.Frame(static_cast<float>(kFrameTime));
            renderer.Render(world, target.framebuffer(), kWidth, kHeight, {false, true, true});
            if (auto q = SavedQuality(PrefsStore::Of(world))) {
                chosen = *q;
                break;
            }
        }
        return 0;
    });
    return chosen;
}

Figures RunLevel(gl::FrameRenderer& renderer, const std::string& dir, int level, RenderQuality quality) {
    app::Options o = BaseOptions(dir + "/level" + std::to_string(level) + QualityName(quality));
    std::filesystem::create_directories(o.data_dir);
    o.scene = "Level" + std::to_string(level);
    o.script = WriteFile(o.data_dir, "drive.txt",
                         "real 0.5 click Canvas/MissionPanel/StartButton\n"
                         "real 0.8 hold Up 1.4\n"
                         "real 2.4 hold Down 1.0\n");
    Figures out;
    gl::OffscreenTarget target(kWidth, kHeight);
    renderer.set_quality(quality);
    app::RunWorld(o, [&](World& world, app::ScriptPlayer& player, app::WatchList&) {
        std::vector<double> times, fills, calls[4], triangles;
        const int frames = static_cast<int>(kDriveUntil / kFrameTime);
        for (int f = 0; f < frames; ++f) {
            player.BeforeFrame(world);
            world.Frame(static_cast<float>(kFrameTime));
            // The mission panel's frames before the click count as the level's loading screen.
            const bool playing = (f + 1) * kFrameTime >= kStartClick;
            if (!playing && f > 0) continue;
            const FrameReport& r = renderer.Render(world, target.framebuffer(), kWidth, kHeight, {false, true, false});
            if (!playing) {
                out.first_ms = r.frame_ms;
                continue;
            }
            times.push_back(r.frame_ms);
            if (r.frame_ms > out.max_ms) {
                out.max_ms = r.frame_ms;
                out.slowest = f;
            }
            calls[0].push_back(r.draw_calls);
            calls[1].push_back(r.scene_draw_calls);
            calls[2].push_back(r.shadow_draw_calls);
            calls[3].push_back(r.ui_draw_calls);
            triangles.push_back(static_cast<double>(r.triangles));
            // The yardstick between the frames, so that a slow spell of the machine hits both alike.
            if (times.size() % 6 == 0) fills.push_back(renderer.TimeLitFill(kWidth, kHeight, 1));
        }
        out.frames = static_cast<int>(times.size());
        out.median_ms = ym_bench::Median(times);
        out.fill_ms = ym_bench::Median(fills);
        out.draw_calls = ym_bench::Median(calls[0]);
        out.scene_calls = ym_bench::Median(calls[1]);
        out.shadow_calls = ym_bench::Median(calls[2]);
        out.ui_calls = ym_bench::Median(calls[3]);
        out.triangles = ym_bench::Median(triangles);
        return 0;
    });
    return out;
}

}  // namespace

// `render_level [--quality low|medium|high]`: the given level in place of the title's choice.
int main(int argc, char** argv) {
    std::optional<RenderQuality> forced;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quality" && i + 1 < argc) forced = ParseQuality(argv[++i]);
        if (!forced) {
            std::fprintf(stderr, "usage: render_level [--quality low|medium|high]\n");
            return 2;
        }
    }
    std::string error;
    auto context = gl::OffscreenContext::Create(error);
    auto renderer = context ? gl::FrameRenderer::Create(error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "render_level: %s\n", error.c_str());
        std::printf("render_level: failed (target 6)\n");
        return 1;
    }
    char pattern[] = "/tmp/render_level.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::printf("render_level: failed (target 6)\n");
        return 1;
    }
    const RenderQuality title = TitleChoice(*renderer, dir);
    std::printf("default quality (chosen on the title): %s\n", QualityName(title));
    const RenderQuality chosen = forced.value_or(title);
    if (forced) std::printf("measured instead: %s\n", QualityName(chosen));

    std::vector<RenderQuality> qualities = {chosen};
    if (chosen != RenderQuality::High) qualities.push_back(RenderQuality::High);
    double r30_default = 0, r30_high = 0, most_calls = 0;
    for (int level : kLevels) {
        for (RenderQuality q : qualities) {
            const Figures f = RunLevel(*renderer, dir, level, q);
            if (f.frames == 0) {
                // The level did not open (the reason is printed above): no figure stands for it.
                std::printf("Level%d %-6s: not drawn\n", level, QualityName(q));
                std::filesystem::remove_all(dir);
                std::printf("render_level: failed (target 6)\n");
                return 1;
            }
            const double fill = f.fill_ms;
            const double r = fill > 0 ? f.median_ms / fill : 0;
            std::printf("Level%d %-6s: median %.2f ms over %d frames (max %.2f ms at frame %d, %.2fx the median; "
                        "first frame %.2f ms), %.0f draw calls (camera %.0f, shadow %.0f, UI %.0f), %.0f triangles, "
                        "lit fill %.3f ms, R %.2f\n",
                        level, QualityName(q), f.median_ms, f.frames, f.max_ms, f.slowest,
                        f.median_ms > 0 ? f.max_ms / f.median_ms : 0.0, f.first_ms, f.draw_calls, f.scene_calls,
                        f.shadow_calls, f.ui_calls, f.triangles, fill, r);
            if (level == 30 && q == chosen) r30_default = r;
            if (q == chosen) most_calls = std::max(most_calls, f.draw_calls);
            if (level == 30 && q == RenderQuality::High) r30_high = r;
        }
    }
    std::filesystem::remove_all(dir);
    // Every pass's draws (camera, shadow, UI) of the busiest level's median frame.
    std::printf("render_level_draw_calls: %.0f (target 150)\n", most_calls);
    std::printf("render_level_high: %.2f\n", r30_high);
    std::printf("render_level: %.2f (target 6)\n", r30_default);
    return 0;
}
