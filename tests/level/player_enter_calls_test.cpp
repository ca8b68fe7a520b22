/*
 * Drives the truck into a trigger box and checks that the component method bound to it by name is
 * called once for the player's collider and not for a traffic car. A method name that was not
 * registered is refused when the call is added in code, and reported when scene data is validated.
 * The first test needs the running level with its physics; the second validates a JSON document
 * and starts no level.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/content_library.h"
#include "level/player_enter_calls.h"
#include "play_fixture.h"

using namespace ym;
using namespace ym::test;

namespace {

// Counts the calls it receives.
class CallCounter : public Component {
public:
    YM_COMPONENT(CallCounter)
    int calls = 0;
    void Hit() { ++calls; }
};

}  // namespace

// Both tests look CallCounter up by name: "Hit" must resolve in the first, and in the second the
// type must be known so that the method is what gets reported.
YM_REGISTER(CallCounter, [](auto& t) { t.Method("Hit", &CallCounter::Hit); });

namespace {

class PlayerEnterCallsTest : public PlayFixture {};

TEST_F(PlayerEnterCallsTest, OnlyThePlayersColliderEnteringCallsAndAGoneTargetPassesToItsSuccessor) {
    StartPlay();
    // The level wakes with time frozen; until the countdown starts nothing would move into the
    // zone.
    manager->StartTimer();
    auto* zone = Box(world, "Gate", "Untagged", Vec3(0, 1, 30), Vec3(12, 4, 2), true)->AddComponent<PlayerEnterCalls>();
    auto* first = world.CreateObject("Counter")->AddComponent<CallCounter>();
    ASSERT_TRUE(zone->AddPersistentCall(first, "Hit"));
    std::string error;
    EXPECT_FALSE(zone->AddPersistentCall(first, "Hti", &error));
    EXPECT_NE(error.find("Hti"), std::string::npos) << error;

    // A traffic car through the zone calls nothing.
    GameObject* car = Box(world, "Traffic", tags::AICar, Vec3(20, 1, 30), Vec3(2, 1, 4));
    // Moved by hand from x 20 to x 0. The zone spans x -6 to 6, so the car is first seen outside
    // and then enters.
    car->AddComponent<Rigidbody>()->isKinematic = true;
    world.RunSeconds(0.2, frame);
    car->transform().set_position(Vec3(0, 1, 30));
    world.RunSeconds(0.2, frame);
    EXPECT_EQ(first->calls, 0);
    Destroy(car);

    // The counter is replaced (as a vehicle is by the spawner): the new one takes the call.
    Destroy(&first->gameObject());
    // It carries another object name, so the call cannot be finding its target by the old name.
    auto* second = world.CreateObject("Counter2")->AddComponent<CallCounter>();
    input->controls.throttle = 1.0f;
    ASSERT_TRUE(RunUntil([&] { return second->calls > 0; }, 8.0));
    // RunUntil stops at the first call; the extra half second brings more of the truck through, so
    // a second call would show in the count.
    world.RunSeconds(0.5, frame);
    EXPECT_EQ(second->calls, 1);  // one collider of the truck is tagged "Player"
}

TEST_F(PlayerEnterCallsTest, AnUnknownMethodInSceneDataIsASceneError) {
    auto library = ContentLibrary::Create(YM_FIXTURES_DIR "/level");
    auto doc = nlohmann::json::parse(R"({"objects": [
        {"id": 1, "name": "Counter", "components": [{"type": "CallCounter"}]},
        {"id": 2, "name": "FinalPoint", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true}},
            {"type": "PlayerEnterCalls", "fields": {"onPlayerEnter": [
                {"target": {"object": 1, "component": "CallCounter"}, "method": "FinalPointCheck"}]}}]}]})");
    Diagnostics diag("scenes/Bad.json");
    library->Validate(doc, false, diag);
    ASSERT_FALSE(diag.ok());
    EXPECT_NE(diag.first_message().find("onPlayerEnter[0]"), std::string::npos) << diag.first_message();
    EXPECT_NE(diag.first_message().find("FinalPointCheck"), std::string::npos) << diag.first_message();
}

}  // namespace
