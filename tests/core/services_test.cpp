/*
 * Tests the static service calls that game code makes: logging, random numbers, opening web
 * addresses, vibration and the sleep timeout. In the last two tests the calls land in the app()
 * state of the World made first, where their effect is read. Log sinks are registered by id and
 * need no world; each test removes its own before the vectors they capture go out of scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/world.h"
#include "platform/engine.h"

using namespace ym;

namespace {

TEST(Services, DebugLogReachesEverySinkInOrderAndFileSinkAppends) {
    std::vector<std::string> a, b;
    int ia = Debug::AddSink([&](const std::string& l) { a.push_back("a:" + l); });
    int ib = Debug::AddSink([&](const std::string& l) { b.push_back("b:" + l); });
    // The process id keeps runs side by side out of each other's file; a leftover is removed
    // because the sink appends.
    auto path = std::filesystem::temp_directory_path() / ("ym_log_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    int ifile = Debug::AddSink(Debug::FileSink(path.string()));
    Debug::Log("Finding Player");
    // Taken out between the two messages, so b must end with the first message alone while the
    // others get both.
    Debug::RemoveSink(ib);
    Debug::Log("---- SavePoint Setting");
    Debug::RemoveSink(ia);
    Debug::RemoveSink(ifile);
    Debug::Log("unseen");
    EXPECT_EQ(a, (std::vector<std::string>{"a:Finding Player", "a:---- SavePoint Setting"}));
    EXPECT_EQ(b, (std::vector<std::string>{"b:Finding Player"}));
    std::ifstream in(path);
    std::string l1, l2, l3;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(l1, "Finding Player");
    EXPECT_EQ(l2, "---- SavePoint Setting");
    EXPECT_FALSE(std::getline(in, l3));
    std::filesystem::remove(path);
}

TEST(Services, RandomIsSeedableAndInRange) {
    World w;
    std::vector<int> first, second;
    Random::InitState(1234);
    for (int i = 0; i < 100; ++i) first.push_back(Random::Range(0, 4));
    Random::InitState(1234);
    for (int i = 0; i < 100; ++i) second.push_back(Random::Range(0, 4));
    EXPECT_EQ(first, second);
    for (int v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 4);  // max is exclusive
    }
    // An empty or reversed range has no value to draw, so the first argument comes back.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(Services, OpenUrlTakesOnlyWebAddressesAndHeadlessOnlyLogs) {
    World w;
    std::vector<std::string> log;
    int sink = Debug::AddSink([&](const std::string& l) { log.push_back(l); });
    int spawned = 0;
    // The second opener cannot be started.
    w.app().open_url = [&](const std::string&) { return ++spawned == 1; };
    struct Case {
        const char* url;
        bool accepted;
    };
    // The scheme is matched in either case, something must follow it, and a space spoils the
    // address. Three of the nine cases are accepted, which gives the count of opened_urls below.
    for (Case c : {Case{"https://example.com/a?b=c", true}, Case{"HTTP://example.com", true},
                   Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                   Case{"https://example.com/a b", false}, Case{"https://", false},
                   Case{"https://example.com/$(reboot)", true}, Case{"--help", false}, Case{"", false}})
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
    EXPECT_EQ(spawned, 0);  // headless: logged, never opened
    EXPECT_EQ(w.app().opened_urls.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "OpenURL: https://example.com/a?b=c"), log.end());
    w.app().headless = false;
    EXPECT_TRUE(Application::OpenURL("https://example.com"));
    EXPECT_EQ(spawned, 1);
    // spawned goes to 2, so the opener returns false and OpenURL passes that on.
    EXPECT_FALSE(Application::OpenURL("https://example.com"));  // the failure reaches the caller
    Debug::RemoveSink(sink);
}

TEST(Services, VibrateAndSleepTimeout) {
    World w;
    Handheld::Vibrate();
    Handheld::Vibrate();
    EXPECT_EQ(w.app().vibrations, 2);
    Screen::set_sleep_timeout(Screen::kNeverSleep);
    EXPECT_EQ(Screen::sleep_timeout(), Screen::kNeverSleep);
}

}  // namespace
