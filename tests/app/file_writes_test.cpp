// The files a run reads back and writes, in the game binary: the kept last
// run, screenshots and recorded runs, written whole or not at all, failures
// said and ended with a non-zero exit, the store's reports shown in every
// kind of run, and a file-size limit taken as a failed write, not a kill.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_game.h"
#include "support/temp_dir.h"

namespace ym::test {

using ym::app::RunGame;
using ym::app::RunLimits;
using ym::app::RunResult;
namespace fs = std::filesystem;

namespace {

const std::string kAutopilotContent = YM_FIXTURES_DIR "/autopilot";
const std::string kLevelContent = YM_FIXTURES_DIR "/level";

bool HasLine(const RunResult& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
}

bool HasLineStarting(const RunResult& r, const std::string& prefix, const std::string& also = "") {
    for (const std::string& l : r.lines)
        if (l.rfind(prefix, 0) == 0 && l.find(also) != std::string::npos) return true;
    return false;
}

std::string Output(const RunResult& r) {
    std::string all;
    for (const std::string& l : r.lines) all += l.substr(0, 300) + "\n";
    return all;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A level run with progress that cannot be saved: its data folder is a file.
TEST(FileWrites, TheStoresReportsReachTheOutputOfEveryKindOfRun) {
    const test::TempDir dir_folder("ym-store-reports");
    const std::string dir = dir_folder.str();
    fs::create_directories(dir);
    const std::string data = dir + "/not_a_folder";
    std::ofstream(data) << "a file where the data folder should be\n";
    const std::vector<std::vector<std::string>> runs = {
        {"--autopilot", "--level", "1"},
        {"--autopilot", "--all-levels"},
        {"--headless", "--level", "1", "--frames", "30"},
        {"--headless", "--frames", "30"},
    };
    for (const auto& run : runs) {
        std::vector<std::string> args = {"--content", kAutopilotContent, "--data-dir", data};
        args.insert(args.end(), run.begin(), run.end());
        SCOPED_TRACE(run.front() + " " + run[1]);
        RunResult r = RunGame(args, {.timeout_seconds = 120});
        EXPECT_EQ(r.signal, 0);
        EXPECT_TRUE(HasLineStarting(r, "Prefs: ", "not be saved")) << Output(r);
    }
}

// What stands where the kept last run should be is said, and the button does nothing else.
TEST(FileWrites, AKeptLastRunThatIsNoBoundedFileIsRefusedWithoutHanging) {
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "is a FIFO, not a regular file"},
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, "is a directory, not a file"},
        {"a link to /dev/zero", [](const std::string& f) { fs::create_symlink("/dev/zero", f); },
         "is a device, not a regular file"},
        {"a file of 17 MiB", [](const std::string& f) {
             std::ofstream(f) << "# scene: Level1\n# CarIndex: 0\n";
             fs::resize_file(f, 17u << 20);
         },
         "is larger than the limit of 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir data_folder("ym-last-run-kind");
        const std::string data = data_folder.str();
        fs::create_directories(data);
        const std::string last = data + "/last_run.txt";
        c.make(last);
        const std::string watch = data + "/watch.txt";
        std::ofstream(watch) << "real 0.1 click Canvas/WatchAgain\n";
        RunResult r = RunGame({"--headless", "--content", kAutopilotContent, "--scene", "LevelComplete", "--data-dir",
                               data, "--script", watch, "--seconds", "1"},
                              {.timeout_seconds = 30});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_TRUE(HasLine(r, "WatchLastRun: " + last + ": cannot be read: " + c.reason)) << Output(r);
        EXPECT_FALSE(HasLine(r, "scene: Level1"));
    }
}

// A failed write is an error: the message, a non-zero exit, nothing half
// written under the asked name (nor a temporary file beside it), and no kill
// by the file-size limit's signal.
TEST(FileWrites, AFailedWriteIsAnErrorAndLeavesNoPartOfTheFile) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // OUT is the folder of the run
        long long limit;
        std::string message;
    };
    const Case cases[] = {
        {"a screenshot onto a device",
         {"--screenshot", "/dev/full", "--size", "320x240", "--content", kLevelContent, "--seconds", "0.1"},
         -1,
         "yardmaster: --screenshot: /dev/full is a device, not a regular file; not written"},
        {"a screenshot past the file-size limit",
         {"--screenshot", "OUT/shot.png", "--size", "320x240", "--content", kLevelContent, "--seconds", "0.1"},
         1024,
         "yardmaster: --screenshot: cannot write OUT/shot.png (File too large)"},
        {"a recorded run past the file-size limit",
         {"--autopilot", "--level", "1", "--record", "OUT/run.txt", "--content", kAutopilotContent},
         16384,
         "yardmaster: --record: cannot write OUT/run.txt (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir out_folder("ym-failed-write");
        const std::string out = out_folder.str();
        fs::create_directories(out + "/data");
        auto in_out = [&](std::string text) {
            if (auto at = text.find("OUT"); at != std::string::npos) text.replace(at, 3, out);
            return text;
        };
        std::vector<std::string> args = {"--data-dir", out + "/data"};
        for (const std::string& a : c.args) args.push_back(in_out(a));
        RunResult r = RunGame(args, {.timeout_seconds = 120, .file_size_bytes = c.limit});
        EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
        EXPECT_NE(r.exit_code, 0);
        EXPECT_TRUE(HasLine(r, in_out(c.message))) << Output(r);
        EXPECT_FALSE(HasLineStarting(r, "screenshot: "));
        EXPECT_EQ(Names(out), std::vector<std::string>{"data"});
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The kept last run is replaced whole: a run that cannot write the new one
// leaves the old one as it was, and says so, even in the autopilot's quiet run.
TEST(FileWrites, ALastRunThatCannotBeWrittenLeavesTheOldOne) {
    const test::TempDir data_folder("ym-last-run-kept");
    const std::string data = data_folder.str();
    RunResult first = RunGame({"--autopilot", "--content", kAutopilotContent, "--level", "2", "--data-dir", data});
    ASSERT_EQ(first.exit_code, 0) << Output(first);
    const std::string last = data + "/last_run.txt";
    const std::string old = ReadFile(last);
    ASSERT_EQ(old.rfind("# scene: Level2\n", 0), 0u);

    RunResult limited = RunGame({"--autopilot", "--content", kAutopilotContent, "--level", "1", "--data-dir", data},
                                {.timeout_seconds = 120, .file_size_bytes = 4096});
    EXPECT_EQ(limited.signal, 0) << "killed by signal " << limited.signal;
    EXPECT_TRUE(HasLine(limited, "last run not kept: cannot write " + last + " (File too large)")) << Output(limited);
    EXPECT_EQ(ReadFile(last), old);
    for (const std::string& name : Names(data)) EXPECT_NE(name.rfind(".last_run.txt", 0), 0u) << name;
}

// Under `ulimit -f` the store's writes fail as on a full disk: said once, and the run plays on to its end.
TEST(FileWrites, AFileSizeLimitIsAFailedWriteNotAKill) {
    const test::TempDir data_folder("ym-size-limit");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--content", kLevelContent, "--data-dir", data, "--frames", "30"},
                          {.timeout_seconds = 120, .file_size_bytes = 0});
    EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(HasLineStarting(r, "Prefs: ", "not be saved")) << Output(r);
}

}  // namespace ym::test
