// The real game binary on a real data folder: SIGKILLs at random moments of a
// purchase, a level reward and the sound switch, each followed by a restart of
// the game that reads every key back; and two games started together on one
// folder. Counts are printed; YM_KILL_ROUNDS sets the kills per scenario.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;
using Keys = std::map<std::string, std::string>;

const std::string kGame = YM_GAME_BINARY;
const std::string kScripts = YM_PREFS_SCRIPTS;

struct GameRun {
    pid_t pid = -1;
    int out = -1;
    std::string text;
    int status = 0;

    // Reads what is left and waits for the end.
    void Finish() {
        char buf[4096];
        ssize_t n;
        while ((n = read(out, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
        close(out);
        waitpid(pid, &status, 0);
    }
    bool Killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    bool Said(const std::string& what) const { return text.find(what) != std::string::npos; }
};

GameRun Start(const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    GameRun run;
    run.pid = fork();
    if (run.pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> copy = args;
        std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(kGame.c_str(), argv.data());
        _exit(127);
    }
    close(fds[1]);
    run.out = fds[0];
    return run;
}

GameRun RunToEnd(const std::vector<std::string>& args) {
    GameRun run = Start(args);
    run.Finish();
    return run;
}

// The restart: one frame of the title, then every saved key as the game reads it.
Keys Restart(const fs::path& dir, std::string* output = nullptr) {
    GameRun run = RunToEnd({"--headless", "--frames", "1", "--data-dir", dir.string(), "--dump-prefs"});
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.text;
    Keys keys;
    static const std::regex kEntry(R"(^([A-Za-z0-9_]+)=(.*)$)");
    std::smatch m;
    size_t start = 0;
    while (start < run.text.size()) {
        size_t nl = run.text.find('\n', start);
        if (nl == std::string::npos) nl = run.text.size();
        const std::string line = run.text.substr(start, nl - start);
        if (std::regex_match(line, m, kEntry)) keys[m[1]] = m[2];
        start = nl + 1;
    }
    if (output) *output = run.text;
    return keys;
}

bool MovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

struct Scenario {
    const char* name;
    std::vector<std::string> args;  // --data-dir follows
    Keys on_the_way;                // values a key holds between the run's start and its end
};

std::vector<Scenario> Scenarios() {
    return {
        {"purchase", {"--headless", "--script", kScripts + "/purchase.txt", "--seconds", "4"}, {}},
        // The level is opened as unlocked before it is driven.
        {"level reward", {"--autopilot", "--level", "1"}, {{"TotalUnlockLevels", "1"}}},
        {"sound switch", {"--headless", "--script", kScripts + "/sound_switch.txt", "--seconds", "2"}, {}},
    };
}

std::vector<std::string> WithDir(std::vector<std::string> args, const fs::path& dir) {
    args.push_back("--data-dir");
    args.push_back(dir.string());
    return args;
}

// A returning player: consent given, first-run seeds written, coins to spend.
class PrefsGame : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path dir = root_ / "baseline";
        GameRun run = RunToEnd({"--headless", "--script", YM_FIXTURES_DIR "/scripts/shipped_menu.txt", "--seconds", "3",
                            "--data-dir", dir.string()});
        ASSERT_EQ(WEXITSTATUS(run.status), 0) << run.text;
        baseline_ = Restart(dir);
        ASSERT_FALSE(baseline_.empty());
    }

    // A copy of the baseline's store in a folder of its own.
    fs::path Fresh(const std::string& name) {
        const fs::path dir = root_ / name;
        fs::create_directories(dir);
        fs::copy_file(root_ / "baseline" / "prefs.sqlite", dir / "prefs.sqlite");
        return dir;
    }

    test::TempDir root_;
    Keys baseline_;
};

int Rounds() {
    const char* env = std::getenv("YM_KILL_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 40;
}

TEST_F(PrefsGame, KillsDuringAPurchaseALevelRewardAndTheSoundSwitchLoseNoKey) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int kills = 0, lost = 0, moved = 0, mixed = 0;
    // For kills between two writes of a run: which of the run's keys were saved already.
    std::map<std::string, int> saved_so_far;
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        // The run to its end: what every key holds after it, and how long it takes.
        const fs::path ref = Fresh(std::string(s.name) + "-ref");
        const auto t0 = std::chrono::steady_clock::now();
        GameRun full = RunToEnd(WithDir(s.args, ref));
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        ASSERT_EQ(WEXITSTATUS(full.status), 0) << full.text;
        const Keys after = Restart(ref);
        ASSERT_NE(after, baseline_) << "the scenario changed nothing";

        for (int round = 0; round < Rounds(); ++round) {
            const fs::path dir = Fresh(std::string(s.name) + "-" + std::to_string(round));
            GameRun run = Start(WithDir(s.args, dir));
            const auto delay = std::uniform_int_distribution<long>(0, took.count() * 6 / 5)(rng);
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            kill(run.pid, SIGKILL);
            run.Finish();
            if (!run.Killed()) continue;  // it ended first
            ++kills;
            std::string restart_text;
            const Keys now = Restart(dir, &restart_text);
            if (MovedAside(dir) || restart_text.find("not a usable save store") != std::string::npos) ++moved;
            // Every key holds what it held before the run or what the whole run leaves.
            bool any_after = false, any_before = false;
            std::string saved_keys;
            std::set<std::string> names;
            for (const auto& [k, v] : baseline_) names.insert(k);
            for (const auto& [k, v] : after) names.insert(k);
            for (const auto& k : names) {
                const auto got = now.find(k);
                const auto was = baseline_.find(k);
                const auto will = after.find(k);
                const bool is_before = was == baseline_.end() ? got == now.end() : got != now.end() && got->second == was->second;
                const bool is_after = will == after.end() ? got == now.end() : got != now.end() && got->second == will->second;
                const auto way = s.on_the_way.find(k);
                const bool on_the_way = way != s.on_the_way.end() && got != now.end() && got->second == way->second;
                if (!is_before && !is_after && !on_the_way) {
                    ++lost;
                    ADD_FAILURE() << "round " << round << ": " << k << " = "
                                  << (got == now.end() ? "(absent)" : got->second);
                }
                if (was == baseline_.end() || will == after.end() || was->second != will->second) {
                    any_before |= is_before;
                    any_after |= is_after;
                    if (is_after && !is_before) saved_keys += " " + k;
                }
            }
            if (any_before && any_after) {
                ++mixed;
                ++saved_so_far[std::string(s.name) + ":" + saved_keys];
            }
            fs::remove_all(dir);
        }
    }
    std::printf("game kills: %d, keys lost: %d, stores moved aside: %d, kills between two writes of a run: %d\n",
                kills, lost, moved, mixed);
    for (const auto& [keys, count] : saved_so_far) std::printf("  %d kills with only these keys of the run saved: %s\n", count, keys.c_str());
    RecordProperty("kills", kills);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_GE(kills, Rounds());  // most kills must land inside a run
}

// Two games started together on one folder, the second a random moment later:
// each of them either saved all it did or said that another game was using the folder.
TEST_F(PrefsGame, TwoGamesOnOneFolderNeverLoseEachOthersWritesUnsaid) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto scenarios = Scenarios();
    const Scenario& purchase = scenarios[0];
    const Scenario& sound = scenarios[2];
    const Keys bought = [&] {
        const fs::path d = Fresh("bought");
        RunToEnd(WithDir(purchase.args, d));
        return Restart(d);
    }();
    const Keys switched = [&] {
        const fs::path d = Fresh("switched");
        RunToEnd(WithDir(sound.args, d));
        return Restart(d);
    }();
    constexpr const char* kAnother = "another game is using this data folder";
    int both_saved = 0, one_refused = 0;
    for (int round = 0; round < Rounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path dir = Fresh("together-" + std::to_string(round));
        const bool purchase_first = round % 2 == 0;
        GameRun first = Start(WithDir(purchase_first ? purchase.args : sound.args, dir));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        GameRun second = Start(WithDir(purchase_first ? sound.args : purchase.args, dir));
        first.Finish();
        second.Finish();
        GameRun& p = purchase_first ? first : second;
        GameRun& s = purchase_first ? second : first;
        ASSERT_FALSE(p.Said(kAnother) && s.Said(kAnother)) << "both refused";
        const Keys now = Restart(dir);
        // The two touch different keys: each key holds the value of the game that saved it.
        for (const auto& [k, v] : bought) {
            if (baseline_.count(k) && baseline_.at(k) == v) continue;
            EXPECT_EQ(now.count(k) ? now.at(k) : "(absent)", p.Said(kAnother) ? (baseline_.count(k) ? baseline_.at(k) : "(absent)") : v)
                << k;
        }
        const std::string music = switched.at("MusicOnCount");
        EXPECT_EQ(now.at("MusicOnCount"), s.Said(kAnother) ? baseline_.at("MusicOnCount") : music);
        (p.Said(kAnother) || s.Said(kAnother) ? one_refused : both_saved)++;
        EXPECT_FALSE(MovedAside(dir));
        fs::remove_all(dir);
    }
    std::printf("two games together: %d runs, %d one after the other (both saved), %d at once (one refused and said so)\n",
                Rounds(), both_saved, one_refused);
    EXPECT_GT(one_refused, 0) << "no round had both games open at once";

    // A level reward beside a purchase: both read the coins and write them
    // back. Whatever the order, the coins hold exactly the changes of the
    // games whose other keys were saved: never a tractor bought without paying.
    const Scenario& level = scenarios[1];
    const int base_coins = std::stoi(baseline_.at("TotalCoins"));
    const int price = base_coins - std::stoi(bought.at("TotalCoins"));
    int rewarded = 0, paid = 0;
    for (int round = 0; round < Rounds(); ++round) {
        SCOPED_TRACE("reward and purchase, round " + std::to_string(round));
        const fs::path dir = Fresh("coins-" + std::to_string(round));
        GameRun first = Start(WithDir(round % 2 ? level.args : purchase.args, dir));
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        GameRun second = Start(WithDir(round % 2 ? purchase.args : level.args, dir));
        first.Finish();
        second.Finish();
        const Keys now = Restart(dir);
        const bool reward_saved = now.at("RateUs") != baseline_.at("RateUs");
        const bool purchase_saved = now.at("Car2") == bought.at("Car2");
        EXPECT_EQ(std::stoi(now.at("TotalCoins")), base_coins + (reward_saved ? 1000 : 0) - (purchase_saved ? price : 0));
        rewarded += reward_saved;
        paid += purchase_saved;
        fs::remove_all(dir);
    }
    std::printf("level reward beside a purchase: %d runs, reward saved in %d, purchase saved in %d, coins right in all\n",
                Rounds(), rewarded, paid);
}

}  // namespace
}  // namespace ym
