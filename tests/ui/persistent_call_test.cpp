/*
 * Checks calls stored on a button as a target component plus a method name and an optional
 * argument, and run when the button is clicked. AddPersistentCall resolves the method and its
 * argument kind when the call is added, and reports a refusal through its return value and an
 * error string. The probe component logs what reaches it, so the tests compare that log after a
 * simulated click.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_call_probe.h"
#include "ui_test_support.h"

namespace ym {
namespace {

using test::UiCallProbe;

// A scene with one button and, on a separate object, the probe that its calls target. The raw
// pointers refer to components living in w and are not deleted here. Being a plain struct, it can
// be built afresh for each row of a table.
struct ButtonUi {
    ButtonUi() {
        test::SetScreen(w);
        w.NewScene("t");
        Canvas* canvas = test::MakeCanvas(w);
        button = test::MakeButton(w, canvas->transform(), "Button", 0, 0, 100, 100);
        probe = w.CreateObject("Handlers")->AddComponent<UiCallProbe>();
    }
    World w;
    Button* button = nullptr;
    UiCallProbe* probe = nullptr;
};

TEST(UiPersistentCall, ArgumentsReachTheTargetMethodsInOrderBeforeListeners) {
    ButtonUi ui;
    std::string error;
    ASSERT_TRUE(ui.button->AddPersistentCall(ui.probe, "StartTimer", &error)) << error;
    // The argument's C++ type decides its kind, and that kind must match the method's parameter,
    // hence the explicit int32_t, float and std::string.
    ASSERT_TRUE(ui.button->AddPersistentCall(ui.probe, "SelectControlScheme", int32_t{2}, &error)) << error;
    ASSERT_TRUE(ui.button->AddPersistentCall(ui.probe, "SetVolume", 0.5f, &error)) << error;
    ASSERT_TRUE(ui.button->AddPersistentCall(ui.probe, "OpenScene", std::string("LevelSelection"), &error)) << error;
    // The listener writes to the same log as the probe, so one vector records the order across
    // both kinds of callback.
    ui.button->AddListener([&] { ui.probe->log.push_back("listener"); });

    test::Click(ui.w, {50, 50});
    const std::vector<std::string> want = {"StartTimer", "SelectControlScheme 2", "SetVolume 0.500000",
                                           "OpenScene LevelSelection", "listener"};
    EXPECT_EQ(ui.probe->log, want);
}

TEST(UiPersistentCall, ACallWhoseTargetIsGoneIsSkippedAndTheRestRun) {
    ButtonUi ui;
    auto* other = ui.w.CreateObject("Other")->AddComponent<UiCallProbe>();
    // The doomed call is added first, so the log below is filled only if skipping it does not end
    // the run.
    ASSERT_TRUE(ui.button->AddPersistentCall(other, "StartTimer"));
    ASSERT_TRUE(ui.button->AddPersistentCall(ui.probe, "StartTimer"));
    Destroy(&other->gameObject());
    test::Click(ui.w, {50, 50});
    EXPECT_EQ(ui.probe->log, std::vector<std::string>{"StartTimer"});
}

TEST(UiPersistentCall, CallsThatDoNotResolveAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the button and both
        // components are passed in as parameters.
        bool (*add)(Button& b, Component* probe, Component* unregistered, std::string* error);
        std::string reason;
    };
    const Case cases[] = {
        {"unknown method",
         [](Button& b, Component* p, Component*, std::string* e) { return b.AddPersistentCall(p, "StartTimr", e); },
         "'UiCallProbe' has no button-callable method 'StartTimr'"},
        {"argument of the wrong kind",
         [](Button& b, Component* p, Component*, std::string* e) {
             // Even 1, which a float holds exactly, is refused: integers are not converted.
             return b.AddPersistentCall(p, "SetVolume", int32_t{1}, e);
         },
         "'UiCallProbe.SetVolume' takes a float, not an int"},
        {"argument missing",
         [](Button& b, Component* p, Component*, std::string* e) {
             return b.AddPersistentCall(p, "SelectControlScheme", e);
         },
         "'UiCallProbe.SelectControlScheme' takes an int, not no argument"},
        {"no target",
         [](Button& b, Component*, Component*, std::string* e) { return b.AddPersistentCall(nullptr, "StartTimer", e); },
         "the call of 'StartTimer' has no target"},
        {"target type not registered",
         [](Button& b, Component*, Component* u, std::string* e) { return b.AddPersistentCall(u, "StartTimer", e); },
         "'UiUnregisteredProbe', which is not a registered component type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonUi ui;
        auto* unregistered = ui.probe->gameObject().AddComponent<test::UiUnregisteredProbe>();
        std::string error;
        EXPECT_FALSE(c.add(*ui.button, ui.probe, unregistered, &error));
        // The reason is searched for as a substring, so a row may pin just the telling part of the
        // message, as the last one does.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused call must leave nothing behind on the button, which was new for this row.
        EXPECT_TRUE(ui.button->persistent_calls().empty());
    }
}

}  // namespace
}  // namespace ym
