/*
 * Points YM_URL_OPENER first at a generated shell script that logs its arguments, then at a path
 * where no program exists, and checks what OpenWithDesktop passes on and reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/app/desktop_opener.h"
#include "support/temp_dir.h"

namespace {

// The opener gets the address as one argument, untouched: nothing in it is run.
TEST(DesktopOpener, PassesTheAddressAsOneArgumentWithoutAShell) {
    const ym::test::TempDir folder("ym-opener");
    const std::filesystem::path& dir = folder.path();
    auto script = dir / "opener.sh";
    auto out = dir / "args.txt";
    auto marker = dir / "ran";
    {
        // The inner scope closes the stream, so the script is complete on disk before it is
        // started.
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("YM_URL_OPENER", script.c_str(), 1);
    // A shell parsing this would run one of the touch commands and create the marker file.
    const std::string tricky = "https://example.com/a b;touch '" + marker.string() + "'&x=$(touch " + marker.string() + ")";
    std::string error;
    ASSERT_TRUE(ym::app::OpenWithDesktop(tricky, error)) << error;
    // The script writes args.txt in its own process, so reading waits for it to end.
    ym::app::WaitForOpeners();
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1|" + tricky);
    EXPECT_FALSE(std::filesystem::exists(marker));

    setenv("YM_URL_OPENER", (dir / "missing-opener").c_str(), 1);
    EXPECT_FALSE(ym::app::OpenWithDesktop("https://example.com", error));
    EXPECT_NE(error.find("cannot start"), std::string::npos);
    // The environment is shared by the whole process, so later tests would inherit the missing
    // opener.
    unsetenv("YM_URL_OPENER");
}

}  // namespace
