// Two game processes on one data folder: the first to open the store owns it;
// the other reads the saved progress, says once that another game is using
// the folder and saves nothing, so no process overwrites what the other saved.
// A purchase and a level reward read the coins and write them back: only one
// owner at a time keeps both additions.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kStartCoins = 5000;

// What each game does between open and close: read the coins, change them, write them back.
struct Game {
    const char* name;
    int32_t coins_delta;
    const char* key;  // written as 1 beside the coins
};
constexpr Game kLevelReward{"level reward", 1000, "Level2Done"};
constexpr Game kPurchase{"purchase", -300, "Tractor3"};

enum Reply : char { kSaved = 1, kSaidAnotherGame = 2, kOtherLine = 4 };

// A game process driven by one byte a step: 'o' opens, 'w' does the game's
// read-modify-write, 'c' closes and answers with Reply bits, 'k' waits to be killed.
[[noreturn]] void RunGame(const fs::path& file, const Game& game, int commands, int replies) {
    std::unique_ptr<SqlitePrefsStore> store;
    std::vector<std::string> lines;
    const int sink = Debug::AddSink([&lines](const std::string& line) { lines.push_back(line); });
    char command;
    while (read(commands, &command, 1) == 1) {
        char reply = 0;
        if (command == 'o') {
            store = SqlitePrefsStore::Open(file);
            if (!store) _exit(2);
        } else if (command == 'w') {
            store->SetInt("TotalCoins", store->GetInt("TotalCoins") + game.coins_delta);
            store->SetInt(game.key, 1);
        } else if (command == 'c') {
            if (store->saving()) reply |= kSaved;
            store.reset();
            for (const auto& line : lines) {
                reply |= line.find("another game is using this data folder") != std::string::npos ? kSaidAnotherGame
                                                                                                 : kOtherLine;
            }
        }
        if (write(replies, &reply, 1) != 1) _exit(3);
    }
    Debug::RemoveSink(sink);
    _exit(0);
}

struct Child {
    pid_t pid = -1;
    int commands = -1;
    int replies = -1;

    char Send(char command) const {
        EXPECT_EQ(write(commands, &command, 1), 1);
        char reply = -1;
        EXPECT_EQ(read(replies, &reply, 1), 1) << "no answer to " << command;
        return reply;
    }
    // Closing its pipe ends the process (a game started later holds copies of
    // an earlier one's pipe ends, so close every game's before waiting for any).
    void Close() {
        if (commands >= 0) close(commands);
        if (replies >= 0) close(replies);
        commands = replies = -1;
    }
    void End() {
        Close();
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
    }
};

Child Start(const fs::path& file, const Game& game) {
    int to[2], from[2];
    EXPECT_EQ(pipe(to), 0);
    EXPECT_EQ(pipe(from), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(to[1]);
        close(from[0]);
        RunGame(file, game, to[0], from[1]);
    }
    close(to[0]);
    close(from[1]);
    return {pid, to[1], from[0]};
}

void WriteStart(const fs::path& file) {
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    store->SetInt("TotalCoins", kStartCoins);
}

// Every order of the two games' open, write and close steps (each game's own
// steps in their order): 20 interleavings.
std::vector<std::string> Interleavings() {
    std::vector<std::string> out;
    std::string who = "AAABBB";
    do out.push_back(who);
    while (std::next_permutation(who.begin(), who.end()));
    return out;
}

TEST(PrefsTwoGames, EveryInterleavingKeepsEveryWriteThatIsNotSaidToBeLost) {
    const auto orders = Interleavings();
    ASSERT_EQ(orders.size(), 20u);
    int refused = 0;
    for (const std::string& order : orders) {
        SCOPED_TRACE("order " + order);
        test::TempDir dir;
        const fs::path file = dir / "prefs.sqlite";
        WriteStart(file);
        std::array<Child, 2> games = {Start(file, kLevelReward), Start(file, kPurchase)};
        std::array<int, 2> step = {0, 0};
        std::array<char, 2> replies = {0, 0};
        for (char c : order) {
            const int g = c - 'A';
            const char command = "owc"[step[g]++];
            const char reply = games[g].Send(command);
            if (command == 'c') replies[g] = reply;
        }
        for (auto& g : games) g.Close();
        for (auto& g : games) g.End();

        const std::array<const Game*, 2> played = {&kLevelReward, &kPurchase};
        int32_t coins = kStartCoins;
        // The first to open owns the store all along; a game opened while the
        // other was open saves nothing and says so.
        for (int g = 0; g < 2; ++g) {
            const bool saved = replies[g] & kSaved;
            EXPECT_FALSE(replies[g] & kOtherLine) << played[g]->name;
            EXPECT_NE(saved, bool(replies[g] & kSaidAnotherGame)) << played[g]->name << " neither saved nor said so";
            if (saved) coins += played[g]->coins_delta;
            if (!saved) ++refused;
        }
        EXPECT_TRUE((replies[0] & kSaved) || (replies[1] & kSaved)) << "nobody saved";
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("TotalCoins"), coins);
        for (int g = 0; g < 2; ++g)
            EXPECT_EQ(store->GetInt(played[g]->key), (replies[g] & kSaved) ? 1 : 0) << played[g]->name;
    }
    // Orders where both were open at once: all but the two that run one game after the other.
    EXPECT_EQ(refused, 18);
}

TEST(PrefsTwoGames, AKilledOwnerLeavesTheStoreToTheNextGame) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    WriteStart(file);
    Child owner = Start(file, kLevelReward);
    owner.Send('o');
    owner.Send('w');
    kill(owner.pid, SIGKILL);
    owner.End();

    Child next = Start(file, kPurchase);
    next.Send('o');
    next.Send('w');
    const char reply = next.Send('c');
    next.End();
    EXPECT_EQ(reply, kSaved);
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("TotalCoins"), kStartCoins + 1000 - 300);
    EXPECT_EQ(store->GetInt("Level2Done"), 1);
    EXPECT_EQ(store->GetInt("Tractor3"), 1);
}

TEST(PrefsTwoGames, TheSecondGameReadsTheProgressAndTheLineNamesTheFile) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    WriteStart(file);
    auto owner = SqlitePrefsStore::Open(file);
    ASSERT_NE(owner, nullptr);
    owner->SetInt("TotalUnlockLevels", 4);

    test::LogCapture log;
    auto second = SqlitePrefsStore::Open(file);  // the lock is per open file: one process stands for two
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetInt("TotalCoins"), kStartCoins);
    EXPECT_EQ(second->GetInt("TotalUnlockLevels"), 4);
    EXPECT_FALSE(second->saving());
    second->SetInt("TotalCoins", 1);
    second->SetInt("TotalCoins", 2);
    EXPECT_EQ(second->GetInt("TotalCoins"), 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Prefs: progress will not be saved this run: another game is using this data folder (\"" +
                  file.string() +
                  "\" is open in it); its saved progress was read and is kept in memory until the game closes");
    // The owner closing does not hand the store over: what the second holds came from old values.
    owner.reset();
    second->SetInt("TotalCoins", 3);
    EXPECT_FALSE(second->saving());
    second.reset();
    auto again = SqlitePrefsStore::Open(file);
    EXPECT_EQ(again->GetInt("TotalCoins"), kStartCoins);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace ym
