// The shipped garage shows the fleet of the generator's table: each page's
// prices, the vehicle it shows at each index (its name, and its very prefab
// on the turntable) and the first-run video counters its component writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fleet_table.h"
#include "foundation/saved_keys.h"

namespace ym::test {
namespace {

using json = nlohmann::json;

json ReadJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    EXPECT_TRUE(in) << p;
    return in ? json::parse(in) : json();
}

// A list of an object, empty when it has none.
const json& List(const json& object, const char* key) {
    static const json kNone = json::array();
    return object.contains(key) ? object[key] : kNone;
}
// The first object (at any depth) that matches.
const json* Find(const json& objects, const std::function<bool(const json&)>& match) {
    for (const json& o : objects) {
        if (match(o)) return &o;
        if (const json* c = Find(List(o, "children"), match)) return c;
    }
    return nullptr;
}
const json* Component(const json& object, const std::string& type) {
    for (const json& c : List(object, "components"))
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

struct Page {
    const char* handler;   // the page component
    const char* prices;    // its price field
    const char* models;    // its model list
    std::span<const fleet::VehicleRow> table;
    std::span<const int32_t> seeds;  // the counters the page writes on a fresh device
};

TEST(Garage, EachPageShowsTheTablesVehiclesWithTheirPricesAndCounters) {
    const json scene = ReadJson(std::filesystem::path(YM_CONTENT_DIR) / "scenes/VehicleSelection.json");
    const json& objects = scene["objects"];
    const Page pages[] = {
        {"BoatSelectionPageHandler", "CarPrice", "CarsInGarage", fleet::kTractors, keys::kTractorVideosLeftSeeds},
        {"VehicleSelectionPageHandler", "VehiclePrice", "VehiclesInGarage", fleet::kTrucks,
         keys::kTruckVideosLeftSeeds},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.handler);
        const json* holder = Find(objects, [&](const json& o) { return Component(o, page.handler) != nullptr; });
        ASSERT_NE(holder, nullptr);
        const json& fields = (*Component(*holder, page.handler))["fields"];
        ASSERT_EQ(fields[page.prices].size(), page.table.size());
        ASSERT_EQ(fields[page.models].size(), page.table.size());
        ASSERT_EQ(fields["ModelsOnTurntable"].size(), page.table.size());
        ASSERT_EQ(page.seeds.size(), page.table.size());
        for (size_t i = 0; i < page.table.size(); ++i) {
            const fleet::VehicleRow& row = page.table[i];
            SCOPED_TRACE(row.file);
            EXPECT_EQ(fields[page.prices][i].get<int>(), row.price);
            EXPECT_EQ(page.seeds[i], row.videos);
            // Free vehicles cost nothing and need no video; the others need both.
            EXPECT_EQ(row.price == 0, row.videos == 0);
            const int id = fields[page.models][i]["object"].get<int>();
            const json* model = Find(objects, [&](const json& o) { return o.value("id", -1) == id; });
            ASSERT_NE(model, nullptr);
            const int stand_id = fields["ModelsOnTurntable"][i]["object"].get<int>();
            const json* stand = Find(objects, [&](const json& o) { return o.value("id", -1) == stand_id; });
            ASSERT_NE(stand, nullptr);
            const json* showcase = Component(*stand, "VehicleShowcase");
            ASSERT_NE(showcase, nullptr);
            EXPECT_EQ((*showcase)["fields"].value("vehicle", ""), std::string("prefabs/") + row.file + ".json");
            const json* name = Find(List(*model, "children"),
                                    [](const json& o) { return o.value("name", "") == "Name"; });
            ASSERT_NE(name, nullptr);
            EXPECT_EQ((*Component(*name, "Text"))["fields"].value("text", ""), row.name);
        }
        // Dearer further along the page.
        for (size_t i = 1; i < page.table.size(); ++i) EXPECT_GE(page.table[i].price, page.table[i - 1].price) << i;
    }
}

// The body is looks only: what drives comes from the table as it did, so a
// change to the bodies cannot move a wheel, a collider or the handling.
TEST(Garage, EachPrefabDrivesAsItsTableRowSays) {
    std::vector<const fleet::VehicleRow*> rows;
    for (const auto& r : fleet::kTractors) rows.push_back(&r);
    for (const auto& r : fleet::kTrucks) rows.push_back(&r);
    for (const fleet::VehicleRow* row : rows) {
        SCOPED_TRACE(row->file);
        const json prefab = ReadJson(std::filesystem::path(YM_CONTENT_DIR) / "prefabs" / (std::string(row->file) + ".json"));
        const json& root = prefab["objects"][0];
        const json* drive = Component(root, "DriveController");
        const json* chassis = Component(root, "BoxCollider");
        ASSERT_NE(drive, nullptr);
        ASSERT_NE(chassis, nullptr);
        const json& size = (*chassis)["fields"]["size"];
        EXPECT_FLOAT_EQ(size[0].get<float>(), row->width);
        EXPECT_FLOAT_EQ(size[1].get<float>(), 1.0f);
        EXPECT_FLOAT_EQ(size[2].get<float>(), row->length);
        const json& tuning = (*drive)["fields"]["tuning"];
        EXPECT_FLOAT_EQ(tuning["mass"].get<float>(), row->mass);
        EXPECT_FLOAT_EQ(tuning["maxMotorForce"].get<float>(), row->power);
        EXPECT_FLOAT_EQ(tuning["topSpeed"].get<float>(), row->top);
        EXPECT_FLOAT_EQ(tuning["frictionSlip"].get<float>(), row->grip);
        const json& wheels = tuning["wheels"];
        ASSERT_EQ(wheels.size(), 4u);
        const float ground = wheels[0]["position"][1].get<float>() - wheels[0]["radius"].get<float>();
        for (size_t i = 0; i < wheels.size(); ++i) {
            const bool front = wheels[i].value("steer", false);
            EXPECT_EQ(front, i < 2) << i;
            EXPECT_FLOAT_EQ(wheels[i]["radius"].get<float>(), front ? row->front : row->rear) << i;
            EXPECT_NEAR(wheels[i]["position"][1].get<float>() - wheels[i]["radius"].get<float>(), ground, 1e-3f)
                << "every wheel on the same ground";
            EXPECT_FLOAT_EQ(wheels[i]["position"][0].get<float>(), -wheels[i ^ 1]["position"][0].get<float>())
                << "left and right wheels mirror each other";
        }
        // The body draws but never collides.
        const json* body = Find(List(root, "children"), [](const json& o) { return Component(o, "VehicleBody") != nullptr; });
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(Component(*body, "BoxCollider"), nullptr);
    }
}

}  // namespace
}  // namespace ym::test
