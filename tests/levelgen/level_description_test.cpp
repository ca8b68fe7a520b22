// Level descriptions: what a good one reads as, and how a bad one is reported.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "level_description.h"

namespace ym::levelgen {
namespace {

// Also the base text for the bad cases, which replace pieces of it by exact match, so a change in
// wording or spacing here can break their `from` strings.
constexpr const char* kGood = R"({
  "level": 4, "teaches": "reverse parking", "mission": "Back into the bay",
  "time": { "limit": 75, "note": "autopilot 40 s x 1.6 = 64, rounded up to 65" },
  "start": { "at": [0, 0], "heading": 90, "height": 1.5 },
  "roads": [ { "from": [0, 0], "to": [40, 0] } ],
  "bay": { "at": [40, 6], "heading": 180, "reverse": true, "stay": 2 },
  "traffic": [ { "path": [[-10, 20], [50, 20]], "speed": 7 } ],
  "platforms": [ { "kind": "lift", "at": [0, 30], "heading": 90, "height": 5, "delay": 3 } ],
  "props": [ { "kind": "deck", "at": [0, 10], "size": [12, 5, 30] }, { "kind": "crate", "at": [2, 10], "base": 5 } ],
  "route": [ { "at": [30, 0], "speed": 15 }, { "at": [40, 6], "speed": 5, "reverse": true, "wait": 3 } ]
})";

// The parser throws on text that is not JSON, so a test text must stay well formed however wrong
// its values are.
std::optional<LevelDescription> Read(const std::string& text, Diagnostics& diag) {
    return ReadLevelDescription(nlohmann::json::parse(text), diag);
}

TEST(LevelDescription, ReadsEveryPartOfAGoodFile) {
    Diagnostics diag("levels/Level4.json", 50);
    auto d = Read(kGood, diag);
    ASSERT_TRUE(d) << diag.first_message();
    EXPECT_EQ(d->level, 4);
    EXPECT_FLOAT_EQ(d->timeLimit, 75.0f);
    EXPECT_FLOAT_EQ(d->start.heading, 90.0f);
    ASSERT_TRUE(d->bay);
    EXPECT_TRUE(d->bay->reverse);
    EXPECT_FLOAT_EQ(d->bay->stay, 2.0f);
    EXPECT_FLOAT_EQ(d->roads[0].width, 8.0f);  // the default
    ASSERT_EQ(d->traffic.size(), 1u);
    EXPECT_EQ(d->traffic[0].path[1], Vec2(50, 20));
    ASSERT_EQ(d->route.size(), 2u);
    EXPECT_TRUE(d->route[1].reverse);
    EXPECT_FLOAT_EQ(d->route[1].wait, 3.0f);
    EXPECT_FLOAT_EQ(d->startHeight, 1.5f);
    ASSERT_EQ(d->platforms.size(), 1u);
    EXPECT_EQ(d->platforms[0].kind, "lift");
    EXPECT_FLOAT_EQ(d->platforms[0].height, 5.0f);
    EXPECT_EQ(d->platforms[0].delay, 3);
    EXPECT_FLOAT_EQ(d->platforms[0].speed, 2.0f);  // the default
    ASSERT_EQ(d->props.size(), 2u);
    EXPECT_FLOAT_EQ(d->props[1].base, 5.0f);
}

// Each bad file names itself, the pointer of the offending value and why.
TEST(LevelDescription, BadValuesAreReportedWithFileAndPointer) {
    // One edit of kGood, `from` replaced by `to`, and the first message it must cause.
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {R"("speed": 7)", R"("speed": "fast")", "levels/Level4.json: /traffic/0/speed: expected a number, got a string"},
        {R"("heading": 180, )", R"("heading": 180, "colour": 1, )", "levels/Level4.json: /bay/colour: unknown key 'colour'"},
        {R"([[-10, 20], [50, 20]])", R"([[-10, 20]])", "levels/Level4.json: /traffic/0/path: a path needs at least two points"},
        {R"("to": [40, 0])", R"("to": [40])", "levels/Level4.json: /roads/0/to: expected an array of 2 numbers, got an array"},
        {R"("limit": 75)", R"("limit": 5)", "levels/Level4.json: /time/limit: must be between 10 and 900"},
        {R"("reverse": true, "wait")", R"("reverse": 1, "wait")", "levels/Level4.json: /route/1/reverse: expected true or false, got an integer"},
        {R"("level": 4)", R"("level": 4.5)", "levels/Level4.json: /level: expected an integer, got a float"},
        {R"("kind": "lift")", R"("kind": "escalator")", "levels/Level4.json: /platforms/0/kind: unknown kind 'escalator' (slide, lift)"},
        {R"("base": 5)", R"("base": -1)", "levels/Level4.json: /props/1/base: must be between 0 and 20"},
        {R"("level": 4)", R"("level": 4, "ground": { "material": "grass", "size": [400, 50] })",
         "levels/Level4.json: /ground/size: at most 340 m each way (the countryside round it is clear that far)"},
        {R"("time": { "limit": 75, "note": "autopilot 40 s x 1.6 = 64, rounded up to 65" },)", "", "levels/Level4.json: (document): missing \"time\""},
    };
    for (const Case& c : cases) {
        std::string text = kGood;
        // Finds the first match, so `from` carries enough text to pick its place: "reverse": true
        // occurs in the bay and in the route, and the "wait" after it selects the route.
        const size_t at = text.find(c.from);
        // Fatal, because replacing at npos would throw and end the test without naming the case.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // New for each case, so that the first message belongs to this edit.
        Diagnostics diag("levels/Level4.json", 50);
        EXPECT_FALSE(Read(text, diag)) << c.message;
        ASSERT_FALSE(diag.ok()) << c.message;
        EXPECT_EQ(diag.first_message(), c.message);
    }
}

TEST(LevelDescription, EveryLevelEndsInABayAndHasARoute) {
    Diagnostics diag("levels/Level9.json", 50);
    EXPECT_FALSE(Read(R"({"level": 9, "teaches": "", "mission": "", "time": {"limit": 30, "note": ""},
                          "start": {"at": [0, 0]}, "route": []})",
                      diag));
    // Both faults come out of one read, so reading goes on after the first problem. The check is
    // fatal because the next lines index the list.
    ASSERT_EQ(diag.problems().size(), 2u);
    EXPECT_EQ(diag.problems()[0].message(), "levels/Level9.json: /route: the route needs at least one point");
    EXPECT_EQ(diag.problems()[1].message(), "levels/Level9.json: (document): missing \"bay\": every level ends in a parking bay");
}

// The largest change of the direction of travel between two legs of the
// route, in degrees (a reversing leg travels against its heading).
float LargestTurn(const LevelDescription& d) {
    std::vector<float> headings;
    Vec2 from = d.start.at;
    for (const RoutePoint& p : d.route) {
        const Vec2 leg = p.at - from;
        // Moves on before the length check, so a leg that is too short is dropped and the next one
        // starts from its end.
        from = p.at;
        // A leg this short gives no dependable direction, and one of zero length gives none at
        // all.
        if (glm::length(leg) < 0.5f) continue;
        // Zero degrees points along the second coordinate and 90 along the first. The half turn
        // makes backing up along the same line no turn: out to (0, 30) is 0, back to (0, 0) in
        // reverse is 180 + 180 = 360, which is 0 again.
        headings.push_back(std::atan2(leg.x, leg.y) * 57.29578f + (p.reverse ? 180.0f : 0.0f));
    }
    float largest = 0.0f;
    // Takes every pair of legs and not just neighbours, so gentle bends the same way add up. The
    // remainder wraps a difference into -180 to 180, so 350 degrees counts as 10. With fewer than
    // two legs the result is 0.
    for (float a : headings)
        for (float b : headings) largest = std::max(largest, std::fabs(std::remainder(a - b, 360.0f)));
    return largest;
}

TEST(LevelDescription, LargestTurnSeesCornersAndNotStraights) {
    Diagnostics diag("levels/Level4.json", 50);
    auto d = Read(kGood, diag);
    ASSERT_TRUE(d);
    d->route = {{{0, 30}}, {{0, 60}}};
    EXPECT_FLOAT_EQ(LargestTurn(*d), 0.0f);
    // From the start at (0, 0) the legs head 0, 45 and 90 degrees, so the answer is 90 although
    // neither corner is more than 45.
    d->route = {{{0, 30}}, {{12, 42}}, {{30, 42}}};
    EXPECT_NEAR(LargestTurn(*d), 90.0f, 0.01f);
}

// From Level 4 on every shipped course asks for steering or reversing, so
// well over the 20 of 30 routes that must have a turn of 45 degrees or more
// or a reversing leg.
TEST(LevelDescription, ShippedCoursesFromLevelFourTurnOrReverse) {
    int asking = 0;
    for (int level = 1; level <= 30; ++level) {
        const std::string file = "levels/Level" + std::to_string(level) + ".json";
        std::ifstream in(std::string(YM_CONTENT_DIR) + "/" + file);
        // Fatal, as are the checks on reading below: the first course that cannot be read ends the
        // whole loop.
        ASSERT_TRUE(in) << file;
        Diagnostics diag(file, 50);
        auto d = ReadLevelDescription(nlohmann::json::parse(in), diag);
        ASSERT_TRUE(d) << diag.first_message();
        bool reverses = false;
        for (const RoutePoint& p : d->route) reverses = reverses || p.reverse;
        // Either is enough, so a course with a reversing leg passes even if its legs line up.
        const bool asks = reverses || LargestTurn(*d) >= 45.0f;
        asking += asks ? 1 : 0;
        // Levels 1 to 3 may be straight; they still count towards the total when they do turn.
        if (level >= 4) {
            EXPECT_TRUE(asks) << file << ": largest turn " << LargestTurn(*d) << " degrees, no reversing";
        }
    }
    EXPECT_GE(asking, 20);
}

}  // namespace
}  // namespace ym::levelgen
