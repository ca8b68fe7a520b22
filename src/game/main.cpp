#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/app/game_app.h"
#include "engine/app/options.h"
#include "game/layout_check.h"
#include "game/level_run.h"
#include "game/run_hooks.h"
#include "game/run_options.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write past it fails with an error the writer
    // reports, as on a full disk, instead of the signal killing the game unheard.
    std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
    // The game keeps the memory a scene frees for the next one: large blocks
    // come from the heap rather than from maps of their own, and freed memory
    // is not handed back, so the next level reuses it instead of faulting in
    // fresh pages. The heap stays at its high-water mark, which a level reaches anyway.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    ym::app::LevelRunOptions level_options;
    const ym::app::OptionExtension extension = ym::app::RunOptionsExtension(level_options);
    std::string error;
    auto options = ym::app::ParseOptions(args, error, &extension);
    if (!options) {
        std::fprintf(stderr, "yardmaster: %s\n%s", error.c_str(), ym::app::UsageText(&extension).c_str());
        return 2;
    }
    const ym::app::GameRunHooks hooks(level_options);
    options->hooks = &hooks;
    // The game's own command: the on-screen layout of its scenes.
    if (!options->help && options->command == "check-layout")
        return ym::app::CheckLayout(options->command_args, ym::app::ContentDir(*options));
    // Help, commands and the screenshot come first, as the app orders them.
    const bool app_first = options->help || !options->command.empty() || !options->screenshot.empty();
    if (!app_first && ym::app::WantsLevelRuns(level_options)) return ym::app::RunLevels(*options, level_options);
    return ym::app::Run(*options, &extension);
}
