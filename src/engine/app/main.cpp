#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/game_app.h"
#include "engine/app/options.h"

int main(int argc, char** argv) {
    // Under a file-size limit a write past it fails with an error the writer
    // reports, as on a full disk, instead of the signal killing the game unheard.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ym::app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "yardmaster: %s\n%s", error.c_str(), ym::app::UsageText().c_str());
        return 2;
    }
    return ym::app::Run(*options);
}
