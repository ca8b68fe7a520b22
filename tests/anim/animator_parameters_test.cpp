/*
 * Checks the parameters of an Animator that has no controller: names never set read as false, set
 * values read back, and a trigger survives a frame until it is reset, because no transition exists
 * to take it.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/animator.h"
#include "platform/engine.h"

using namespace ym;

TEST(AnimatorParameters, UnknownNamesReadAsDefaultsAndTriggersStaySetUntilReset) {
    World world;
    world.NewScene("S");
    auto* a = world.CreateObject("Gate")->AddComponent<Animator>();
    EXPECT_FALSE(a->GetBool("isWalk"));
    EXPECT_FALSE(a->IsTriggerSet("isOpen"));
    a->SetBool("isWalk", true);
    a->SetTrigger("isOpen");
    world.Frame(1 / 60.f);
    EXPECT_TRUE(a->GetBool("isWalk"));
    EXPECT_TRUE(a->IsTriggerSet("isOpen"));
    a->ResetTrigger("isOpen");
    EXPECT_FALSE(a->IsTriggerSet("isOpen"));
    a->SetInteger("n", 3);
    a->SetFloat("f", 0.5f);
    EXPECT_EQ(a->GetInteger("n"), 3);
    EXPECT_FLOAT_EQ(a->GetFloat("f"), 0.5f);
}
