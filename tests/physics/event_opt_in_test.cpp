// Trigger and collision events reach only the components whose type overrides
// the callback, as the per-frame calls do.
#include "physics_fixture.h"

namespace ym::test {
namespace {

class Quiet : public Component {};
class EnterOnly : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

TEST_F(PhysicsTest, EventsReachOnlyTheComponentsThatDeclareThem) {
    static_assert(Component::CallbacksOf<Quiet>() == 0);
    static_assert(Component::CallbacksOf<EnterOnly>() == kCallsTriggerEnter);
    GameObject* zone = StaticBox("Zone", Vec3(0), Vec3(4), true);
    EventLog* log = Log(zone);
    for (int i = 0; i < 3; ++i) zone->AddComponent<Quiet>();
    auto* enter_only = zone->AddComponent<EnterOnly>();
    GameObject* visitor = Make("Visitor", Vec3(0));
    visitor->AddComponent<BoxCollider>();
    Body(visitor, true, false);
    visitor->AddComponent<Quiet>();

    Steps(5);
    EXPECT_EQ(log->Count("enter"), 1);
    EXPECT_EQ(log->Count("stay"), 5);
    EXPECT_EQ(enter_only->enters, 1);
    // Nothing went to the quiet ones, the colliders or the body.
    EXPECT_EQ(physics->events_delivered(), log->entries.size() + 1);
}

}  // namespace
}  // namespace ym::test
