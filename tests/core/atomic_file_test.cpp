// Files written whole or not at all: the new text replaces the old in one
// step, and a write that fails (a device in the way, a folder, the file-size
// limit) leaves what was there and no temporary file beside it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/atomic_file.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneWhole) {
    const TempDir t("ym-atomic");
    const std::string file = (t.path() / "run.txt").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "first\n", error)) << error;
    EXPECT_EQ(ReadFile(file), "first\n");
    ASSERT_TRUE(WriteFileAtomically(file, std::string(100000, 'x'), error)) << error;
    EXPECT_EQ(ReadFile(file), std::string(100000, 'x'));
    EXPECT_EQ(Names(t.path()), std::vector<std::string>{"run.txt"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A write killed before its rename leaves its new file; the next write of
// the name removes such files once they are old, and only those.
TEST(AtomicFile, TheNewFilesOfKilledWritesAreRemovedWhenOld) {
    const TempDir t("ym-atomic");
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : {".run.txt.Ab12Cd", ".run.txt.Ef34Gh", ".other.txt.Ab12Cd", ".run.txt.toolong1"}) {
        std::ofstream(t.path() / name) << "half";
        fs::last_write_time(t.path() / name, old_time);
    }
    std::ofstream(t.path() / ".run.txt.Ij56Kl") << "a write under way";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically((t.path() / "run.txt").string(), "whole\n", error)) << error;
    EXPECT_EQ(Names(t.path()), (std::vector<std::string>{".other.txt.Ab12Cd", ".run.txt.Ij56Kl", ".run.txt.toolong1", "run.txt"}));
}

TEST(AtomicFile, WhatIsNoRegularFileIsNeverReplaced) {
    const TempDir t("ym-atomic");
    const std::string folder = (t.path() / "folder").string();
    fs::create_directory(folder);
    const std::string fifo = (t.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string error;
        fs::file_type stays;
    };
    const Case cases[] = {
        {"/dev/full", "/dev/full is a device, not a regular file; not written", fs::file_type::character},
        {folder, folder + " is a folder, not a file; not written", fs::file_type::directory},
        {fifo, fifo + " is not a regular file; not written", fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteFileAtomically(c.path, "text", error)) << c.path;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.stays) << c.path;
    }
    EXPECT_EQ(Names(t.path()), (std::vector<std::string>{"fifo", "folder"}));
}

TEST(AtomicFile, AFolderThatIsNotThereIsAnError) {
    const TempDir t("ym-atomic");
    std::string error;
    const std::string file = (t.path() / "missing" / "run.txt").string();
    EXPECT_FALSE(WriteFileAtomically(file, "text", error));
    EXPECT_EQ(error, "cannot write " + file + " (No such file or directory)");
}

// Past the file-size limit (the signal ignored, as the game does) the write
// fails: the old file stays as it was and no temporary file is left.
TEST(AtomicFile, AWriteStoppedByTheFileSizeLimitLeavesTheOldFile) {
    const TempDir t("ym-atomic");
    const std::string file = (t.path() / "last_run.txt").string();
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "old run\n", error)) << error;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        const bool wrote = WriteFileAtomically(file, std::string(65536, 'n'), why);
        _exit(!wrote && why == "cannot write " + file + " (File too large)" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(file), "old run\n");
    EXPECT_EQ(Names(t.path()), std::vector<std::string>{"last_run.txt"});
}

}  // namespace ym::test
