// The route component as level files write it: read, defaults, written back, refused values.
#include <gtest/gtest.h>

#include "game/autopilot/autopilot_route.h"
#include "engine/core/world.h"
#include "engine/scene/diagnostics.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_writer.h"

namespace ym::test {
namespace {

// Wraps the points in one object with one component, which is why the error paths below all begin
// /objects/0/components/0/fields/points.
nlohmann::json RouteDocument(const nlohmann::json& points) {
    return {{"objects",
             {{{"id", 1}, {"name", "Route"}, {"components", {{{"type", "AutopilotRoute"}, {"fields", {{"points", points}}}}}}}}}};
}

// Builds the document in `world`; the route, or nullptr with the message in `error`.
AutopilotRoute* Load(World& world, const nlohmann::json& doc, std::string& error) {
    // The name given here becomes the prefix of every message the error cases compare, so changing
    // it means changing their texts too.
    Diagnostics diag("route.json");
    SceneLoader loader(world, nullptr, diag);
    world.BeginBatch();
    bool ok = loader.Build(doc, nullptr, nullptr, false);
    // The result is kept rather than returned at once, so that EndBatch also runs after a failed
    // build and the world is not left in an open batch.
    world.EndBatch();
    // Overwritten on each call, whether or not the build worked, so one string can serve several
    // loads. Only the first message is kept.
    error = diag.first_message();
    if (!ok || loader.roots().empty()) return nullptr;
    // The component belongs to the caller's world, so the pointer is good only as long as that
    // world is.
    return loader.roots().front()->GetComponent<AutopilotRoute>();
}

TEST(AutopilotRouteData, PointsLoadWithDefaultsAndWriteBackTheSame) {
    World world;
    // The first point leaves out both wait and reverse, so the checks for 0 and false below test
    // the defaults; the other two points each set one of them.
    const nlohmann::json points = {
        {{"position", {0, 0, 10}}, {"speed", 30}},
        {{"position", {5, 0, 40}}, {"speed", 8}, {"wait", 8.5}},
        {{"position", {5, 0, 25}}, {"speed", 5}, {"reverse", true}},
    };
    std::string error;
    AutopilotRoute* route = Load(world, RouteDocument(points), error);
    ASSERT_NE(route, nullptr) << error;
    ASSERT_EQ(route->points.size(), 3u);
    EXPECT_EQ(route->points[0].position, Vec3(0, 0, 10));
    EXPECT_EQ(route->points[0].speed, 30.0f);
    EXPECT_FALSE(route->points[0].reverse);
    EXPECT_EQ(route->points[0].wait, 0.0f);
    EXPECT_EQ(route->points[1].wait, 8.5f);
    EXPECT_TRUE(route->points[2].reverse);
    EXPECT_EQ(route->points[2].speed, 5.0f);
    // Find takes no world, so it is checked here, before a second world holds a route of its own.
    EXPECT_EQ(AutopilotRoute::Find(), route);

    SaveResult saved = SaveObjects({&route->gameObject()});
    EXPECT_TRUE(saved.warnings.empty());
    World again;
    // Going through dump and parse compares what survives as text, as in a saved file, not just
    // the document in memory.
    AutopilotRoute* copy = Load(again, nlohmann::json::parse(saved.document.dump()), error);
    ASSERT_NE(copy, nullptr) << error;
    ASSERT_EQ(copy->points.size(), route->points.size());
    for (size_t i = 0; i < copy->points.size(); ++i) {
        EXPECT_EQ(copy->points[i].position, route->points[i].position);
        EXPECT_EQ(copy->points[i].speed, route->points[i].speed);
        EXPECT_EQ(copy->points[i].reverse, route->points[i].reverse);
        EXPECT_EQ(copy->points[i].wait, route->points[i].wait);
    }
}

TEST(AutopilotRouteData, ImpossiblePointsAreSceneErrors) {
    struct Case {
        nlohmann::json point;
        const char* message;
    };
    // Speed 0 is the boundary and is refused, while a wait of 0 is the default and stays legal.
    // The key 'positon' is misspelt on purpose: an unknown field must be an error, not silently
    // dropped. Bad values are reported at the point, a wrong shape or name at the field itself.
    const Case cases[] = {
        {{{"position", {0, 0, 1}}, {"speed", 0}}, "route.json: /objects/0/components/0/fields/points/0: speed must be above 0 km/h"},
        {{{"position", {0, 0, 1}}, {"speed", -4}}, "route.json: /objects/0/components/0/fields/points/0: speed must be above 0 km/h"},
        {{{"position", {0, 0, 1}}, {"wait", -1}}, "route.json: /objects/0/components/0/fields/points/0: wait must be 0 seconds or more"},
        {{{"position", {0, 1}}}, "route.json: /objects/0/components/0/fields/points/0/position: expected 3 numbers, got an array of 2"},
        {{{"positon", {0, 0, 1}}}, "route.json: /objects/0/components/0/fields/points/0/positon: AutopilotPoint has no field 'positon'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.dump());
        World world;
        std::string error;
        // The explicit array call makes a list of exactly one point, so the index in every
        // expected path is 0.
        EXPECT_EQ(Load(world, RouteDocument(nlohmann::json::array({c.point})), error), nullptr);
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace
}  // namespace ym::test
