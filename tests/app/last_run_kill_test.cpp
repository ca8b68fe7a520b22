// Kills of the real game at random moments of autopilot runs that keep their
// level's run: whenever the kill lands, the kept last run is one whole run
// (the one before or the new one), never empty or cut.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "run_game.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

const std::string kContent = YM_FIXTURES_DIR "/autopilot";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> LevelArgs(int level, const std::string& data) {
    return {"--autopilot", "--content", kContent, "--level", std::to_string(level), "--data-dir", data};
}

// Starts the game with its output thrown away; killed after `delay`. True when it was still running then.
bool KillDuring(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = app::StartGame(args, null);
    close(null);
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace

TEST(LastRunKills, AKillLeavesTheOldRunOrTheNewOne) {
    const test::TempDir data_folder("ym-last-run-kills");
    const std::string data = data_folder.str();
    const std::string last = data + "/last_run.txt";
    // The autopilot drives the same run every time: each level's kept run is known.
    std::string kept[3];
    std::chrono::microseconds took[3]{};
    for (int level : {1, 2}) {
        const auto began = std::chrono::steady_clock::now();
        ASSERT_EQ(app::RunGame(LevelArgs(level, data)).exit_code, 0);
        took[level] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
        kept[level] = ReadFile(last);
        ASSERT_EQ(kept[level].rfind("# scene: Level" + std::to_string(level) + "\n", 0), 0u);
    }
    // About 20 s of runs: some 200 in a release build, fewer in a slower one.
    const int kRuns = static_cast<int>(std::clamp<long long>(20'000'000 / (took[1] + took[2]).count() * 2, 40, 300));
    std::mt19937 random(20270102);
    int kills = 0, cut = 0;
    for (int i = 0; i < kRuns; ++i) {
        const int level = 1 + i % 2;
        // Most kills land late in the run, where the run is written.
        std::uniform_int_distribution<long> when(took[level].count() / 3, took[level].count() * 3 / 2);
        if (KillDuring(LevelArgs(level, data), std::chrono::microseconds(when(random)))) ++kills;
        const std::string now = ReadFile(last);
        if (now != kept[1] && now != kept[2]) ++cut;
    }
    std::printf("last run kills: %d of %d runs killed, %d left a kept run that is not whole\n", kills, kRuns, cut);
    EXPECT_GT(kills, kRuns / 10);  // the kills did land, whatever the machine's speed
    EXPECT_EQ(cut, 0);
}

}  // namespace ym::test
