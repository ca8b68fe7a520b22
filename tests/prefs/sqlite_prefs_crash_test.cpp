// A value written just before the process is killed is there after restart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

bool ReadValue(int fd, int32_t& value) {
    char* out = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, out + got, sizeof value - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Child: write a counter (int and text) in a loop, report each value once both
// writes have returned. Any log line means a write failed: stop at once.
[[noreturn]] void RunWriter(const std::filesystem::path& file, int report_fd) {
    Debug::AddSink([](const std::string&) { _exit(4); });
    auto store = SqlitePrefsStore::Open(file);
    if (!store) _exit(2);
    for (int32_t i = store->GetInt("Counter") + 1;; ++i) {
        store->SetInt("Counter", i);
        store->SetString("CounterText", std::to_string(i));
        if (write(report_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
    }
}

TEST(SqlitePrefsCrash, LastReportedWriteSurvivesSigkill) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(file, fds[1]);
        }
        close(fds[1]);

        // Kill after a random number of reports, plus a random pause so the
        // kill lands anywhere inside a write.
        const int reports = std::uniform_int_distribution<int>(1, 400)(rng);
        int32_t last = 0;
        int32_t value = 0;
        for (int n = 0; n < reports && ReadValue(fds[0], value); ++n) last = value;
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Reports sent before the kill are committed values too.
        while (ReadValue(fds[0], value)) last = value;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own, status " << status;
        ASSERT_GT(last, 0);

        test::LogCapture log;
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // The unreported next value may have been committed as well, nothing beyond.
        const int32_t stored = store->GetInt("Counter");
        EXPECT_TRUE(stored == last || stored == last + 1) << "stored " << stored << ", last " << last;
        // The text is written after the int, so it may lag the int by one.
        const int32_t text = std::stoi(store->GetString("CounterText"));
        EXPECT_TRUE((text == last || text == last + 1) && text <= stored)
            << "text " << text << ", stored " << stored << ", last " << last;
    }
}

// A kill while a fresh data directory gets its store (creating the file,
// switching to the log, writing the layout) leaves at most a header-only log
// or journal: the next run starts a fresh store without calling it damaged.
TEST(SqlitePrefsCrash, KillDuringTheFirstOpenLeavesNoDamage) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int cut_short = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::TempDir dir;
        const auto file = dir / "prefs.sqlite";
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto store = SqlitePrefsStore::Open(file);
            if (!store) _exit(2);
            store->SetInt("CurrentLevel", 1);
            _exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "status " << status;
        cut_short += WIFSIGNALED(status);

        test::LogCapture log;
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        const int32_t level = store->GetInt("CurrentLevel");
        EXPECT_TRUE(level == 0 || level == 1) << level;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }
    RecordProperty("kills_inside_the_open", cut_short);
    // The kills must land inside the open often enough to mean something.
    EXPECT_GE(cut_short, 10);
}

}  // namespace
}  // namespace ym
