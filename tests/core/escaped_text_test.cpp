// Log lines carry text from saved data, content and scripts: each reaches the
// sinks as one line (control bytes escaped as --dump-prefs escapes them) of
// bounded length, with the full length noted where it was cut.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/escaped_text.h"
#include "platform/debug.h"

namespace ym::test {

TEST(EscapedText, ControlBytesBackslashesAndEqualSignsAsTheDumpWritesThem) {
    EXPECT_EQ(EscapeControlBytes(std::string("a=b\\c\nd\re\tf\0g\x1b\x7f", 15)), "a=b\\\\c\\nd\\re\\tf\\x00g\\x1B\\x7F");
    EXPECT_EQ(EscapeControlBytes("a=b", true), "a\\=b");
    EXPECT_EQ(EscapeControlBytes("caf\xC3\xA9"), "caf\xC3\xA9");  // text, not bytes to hide
}

TEST(EscapedText, ALogLineIsOneLineOfBoundedLength) {
    struct Case {
        std::string line;
        std::string kept;    // the line as logged, before any note
        bool cut;            // ... and then "... (N bytes in all)"
    };
    const std::string link = "Youtube Link : https://video.example.com/" + std::string(10u << 20, 'a');
    std::string escaped_breaks;
    for (size_t i = 0; i < kMaxLogLineBytes / 2; ++i) escaped_breaks += "\\n";
    const std::string accents = std::string(kMaxLogLineBytes - 1, 'x') + "\xC3\xA9\xC3\xA9";
    const Case cases[] = {
        {"Parked", "Parked", false},
        {"Youtube Link : https://a.example\nscene: Level30", "Youtube Link : https://a.example\\nscene: Level30", false},
        {"WatchLastRun: \x1b[2Jgone", "WatchLastRun: \\x1B[2Jgone", false},
        {std::string(kMaxLogLineBytes, 'z'), std::string(kMaxLogLineBytes, 'z'), false},
        {link, link.substr(0, kMaxLogLineBytes), true},
        // An escape is never split, nor a character of more than one byte.
        {std::string(kMaxLogLineBytes, '\n') + "x", escaped_breaks, true},
        {std::string(kMaxLogLineBytes - 1, 'y') + "\n", std::string(kMaxLogLineBytes - 1, 'y'), true},
        {accents, std::string(kMaxLogLineBytes - 1, 'x'), true},
    };
    for (const Case& c : cases) {
        const std::string out = OneLogLine(c.line);
        SCOPED_TRACE(out.substr(0, 60));
        EXPECT_EQ(out, c.cut ? c.kept + "... (" + std::to_string(c.line.size()) + " bytes in all)" : c.kept);
        EXPECT_EQ(out.find('\n'), std::string::npos);
    }
}

TEST(EscapedText, EveryLoggedLineReachesTheSinksAsOneLine) {
    std::vector<std::string> got;
    const int sink = Debug::AddSink([&](const std::string& line) { got.push_back(line); });
    Debug::Log("Youtube Link : https://a.example\nLevel1: complete");
    Debug::Log(std::string(1u << 20, 'a'));
    Debug::RemoveSink(sink);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "Youtube Link : https://a.example\\nLevel1: complete");
    EXPECT_EQ(got[1], std::string(kMaxLogLineBytes, 'a') + "... (1048576 bytes in all)");
}

}  // namespace ym::test
