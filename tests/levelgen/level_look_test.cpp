// The look the generator gives the shipped levels, read from the committed
// scenes (which the levelgen tests prove equal a fresh run): pits and quays
// marked, kerbs that stop at junctions, dust on dirt, the crash feedback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

json Read(const std::string& relative) {
    std::ifstream in(fs::path(YM_CONTENT_DIR) / relative);
    return json::parse(in);
}

const json* Find(const json& objects, const std::function<bool(const json&)>& match) {
    for (const json& o : objects) {
        if (match(o)) return &o;
        if (o.contains("children"))
            if (const json* c = Find(o["children"], match)) return c;
    }
    return nullptr;
}
const json* Named(const json& scene, const std::string& name) {
    return Find(scene["objects"], [&](const json& o) { return o.value("name", "") == name; });
}
const json* Component(const json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (const json& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}
int CountChildren(const json& object, const std::string& name) {
    int n = 0;
    for (const json& c : object.value("children", json::array())) n += c.value("name", "") == name;
    return n;
}
// The length of a flat band laid as children named `name`: each piece's longer side.
double Laid(const json& object, const std::string& name) {
    double total = 0.0;
    for (const json& c : object.value("children", json::array()))
        if (c.value("name", "") == name) {
            const json& scale = c["transform"]["scale"];
            total += std::max(scale[0].get<double>(), scale[2].get<double>());
        }
    return total;
}
std::string Material(const json& object) {
    const json* r = Component(object, "MeshRenderer");
    return r ? (*r)["fields"]["materials"][0].get<std::string>() : "";
}

struct Rect {
    float x, z, heading, half_width, half_length;
    bool Contains(float px, float pz) const {
        const float r = heading * 3.14159265f / 180.0f, dx = px - x, dz = pz - z;
        return std::fabs(dx * std::cos(r) - dz * std::sin(r)) <= half_width &&
               std::fabs(dx * std::sin(r) + dz * std::cos(r)) <= half_length;
    }
};

// Level 16's pit: a dark earth floor, stripes round the rims that meet the
// grass, the decks' sides over it striped along the top with piers down their
// faces; the far deck's sides over the grass keep a plain edge.
TEST(LevelLook, ThePitOfLevelSixteenHasAFloorRimsAndWalledDeckSides) {
    const json level = Read("scenes/Level16.json"), env = Read("scenes/Level16Env.json");
    const json* pit = Named(level, "GameOverZone1");
    ASSERT_NE(pit, nullptr);
    const json* floor = Find((*pit)["children"], [](const json& o) { return o.value("name", "") == "Surface"; });
    ASSERT_NE(floor, nullptr);
    EXPECT_NE(Material(*floor), "builtin:asphalt");
    EXPECT_NE(Material(*floor), "builtin:dark") << "not the look of a road";
    // 39 x 75 m: a red band with white blocks every other metre along the near end and both long
    // sides (the far end meets the next deck), in pieces of at most 16 m.
    EXPECT_GT(Laid(*pit, "Stripe"), 2 * 74 + 30);
    EXPECT_GT(CountChildren(*pit, "StripeWhite"), (2 * 74 + 30) / 2 - 4);
    EXPECT_GT(CountChildren(*pit, "Rubble"), 20);

    std::vector<const json*> decks;
    for (const json& o : env["objects"])
        if (o.value("name", "") == "Deck") decks.push_back(&o);
    ASSERT_EQ(decks.size(), 2u);
    // The start deck stands in the pit: rims and piers on all four sides.
    EXPECT_EQ(CountChildren(*decks[0], "Edge"), 0);
    EXPECT_NEAR(Laid(*decks[0], "RimStripe"), 2 * 40 + 2 * 10, 0.01);
    EXPECT_GE(CountChildren(*decks[0], "Pier"), 2 * 13);
    // The far deck looks over the pit with its near end only.
    EXPECT_EQ(CountChildren(*decks[1], "Edge"), 2);
    EXPECT_NEAR(Laid(*decks[1], "RimStripe"), 10, 0.01);
    EXPECT_GE(CountChildren(*decks[1], "Pier"), 3);
}

// The river of Level 18 gets a concrete bank where it meets the grass.
TEST(LevelLook, WaterHasABankAndTheFerryQuaysAreMarked) {
    const json level = Read("scenes/Level18.json"), env = Read("scenes/Level18Env.json");
    const json* river = Named(level, "GameOverZone1");
    ASSERT_NE(river, nullptr);
    // 59 x 33 m: both long sides but where the quays stand, and both ends.
    EXPECT_GT(Laid(*river, "Bank"), 2 * (59 - 12) + 2 * 32);
    EXPECT_EQ(CountChildren(*river, "Stripe"), 0);
    int marked = 0;
    for (const json& o : env["objects"])
        if (o.value("name", "") == "Deck") marked += CountChildren(o, "RimStripe") > 0;
    EXPECT_EQ(marked, 2) << "the two quays either side of the river";
}

// No kerb runs across another road: every kerb piece of every level lies off
// the other roads' carriageways, and every road keeps kerbs on both sides
// unless it lies inside a wider one.
TEST(LevelLook, KerbsStopWhereAnotherRoadJoins) {
    int crossings_seen = 0;
    for (int n = 1; n <= 30; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const json desc = Read("levels/" + name + ".json"), env = Read("scenes/" + name + "Env.json");
        std::vector<Rect> roads;
        for (const json& r : desc.value("roads", json::array())) {
            const float fx = r["from"][0], fz = r["from"][1], tx = r["to"][0], tz = r["to"][1];
            const float width = r.value("width", 8.0f), length = std::hypot(tx - fx, tz - fz);
            if (length <= 0.0f) continue;
            roads.push_back({(fx + tx) / 2, (fz + tz) / 2, std::atan2(tx - fx, tz - fz) * 180.0f / 3.14159265f, width / 2,
                             (length + width * 0.5f) / 2});
        }
        for (size_t i = 0; i < roads.size(); ++i) {
            const json* road = Named(env, "Road" + std::to_string(i));
            ASSERT_NE(road, nullptr) << name;
            const Rect& self = roads[i];
            const float r = self.heading * 3.14159265f / 180.0f;
            for (const char* side : {"KerbLeft", "KerbRight"}) {
                float laid = 0.0f;
                for (const json& k : (*road)["children"]) {
                    if (k.value("name", "") != side) continue;
                    const float x = k["transform"]["position"][0], z = k["transform"]["position"][2];
                    const float run = k["transform"]["scale"][2];
                    laid += run;
                    for (float a = -run / 2 + 0.3f; a <= run / 2 - 0.3f; a += 0.25f) {
                        const float along = z + a;
                        const float wx = self.x + x * std::cos(r) + along * std::sin(r);
                        const float wz = self.z - x * std::sin(r) + along * std::cos(r);
                        for (size_t o = 0; o < roads.size(); ++o)
                            EXPECT_FALSE(o != i && roads[o].Contains(wx, wz))
                                << name << " Road" << i << " " << side << " runs onto Road" << o << " at " << wx << ", " << wz;
                    }
                }
                // A road laid inside a wider one along the same line has its kerbs from that one.
                bool inside = false;
                for (size_t o = 0; o < roads.size(); ++o) inside = inside || (o != i && roads[o].Contains(self.x, self.z));
                EXPECT_TRUE(laid > 0.0f || inside) << name << " Road" << i << " " << side;
                crossings_seen += laid < self.half_length * 2 - self.half_width - 1.0f;
            }
        }
    }
    EXPECT_GT(crossings_seen, 10) << "the shipped levels have junctions where kerbs stop";
}

// Dirt levels raise dust off their roads and decks; the others have none.
TEST(LevelLook, DirtLevelsCarryLooseGroundAndTheDust) {
    int dirt = 0;
    for (int n = 1; n <= 30; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const json desc = Read("levels/" + name + ".json");
        const bool loose = desc["ground"].value("material", "grass") == "dirt";
        const json env = Read("scenes/" + name + "Env.json"), level = Read("scenes/" + name + ".json");
        const json* ground = Named(env, "Ground");
        ASSERT_NE(ground, nullptr) << name;
        const json* surface = Component(*ground, "GroundSurface");
        const json* dust = Named(level, "WheelDust");
        EXPECT_EQ(surface != nullptr, loose) << name;
        EXPECT_EQ(dust != nullptr && Component(*dust, "WheelDust") != nullptr, loose) << name;
        if (!loose) continue;
        ++dirt;
        EXPECT_TRUE((*surface)["fields"]["loose"].get<bool>()) << name;
        EXPECT_GE((*surface)["fields"]["paved"].size(), desc["roads"].size()) << name << ": every road is paved";
    }
    EXPECT_EQ(dirt, 4);
}

// Every level's camera carries the crash shake, linked to a full-screen flash that takes no touch.
TEST(LevelLook, EveryLevelCameraShakesAndFlashesOnACrash) {
    for (int n = 1; n <= 30; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const json level = Read("scenes/" + name + ".json");
        const json* cam = Named(level, "Main Camera");
        ASSERT_NE(cam, nullptr) << name;
        const json* shake = Component(*cam, "CrashShake");
        ASSERT_NE(shake, nullptr) << name;
        const int id = (*shake)["fields"]["flash"]["object"];
        const json* flash = Find(level["objects"], [&](const json& o) { return o.value("id", -1) == id; });
        ASSERT_NE(flash, nullptr) << name;
        EXPECT_NE(Component(*flash, "CrashFlash"), nullptr) << name;
        const json* image = Component(*flash, "Image");
        ASSERT_NE(image, nullptr) << name;
        EXPECT_FALSE((*image)["fields"]["raycastTarget"].get<bool>()) << name;
        EXPECT_EQ((*flash)["components"][0]["fields"]["anchorMax"], json::array({1.0, 1.0})) << name;
    }
}

}  // namespace
