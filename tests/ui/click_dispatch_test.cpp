/*
 * Checks when button handlers run within a frame, what they may do to their own button or scene,
 * and how scripted clicks report success or failure. The UiClickDispatch tests send the pointer
 * through test::Click, which steps the world, and read the order of events from a log that
 * handlers and UpdateProbe share. The UiScriptedClick tests build a MissionUi and call ClickPath
 * or ClickAt without stepping frames themselves. ClickPath finds a button by object names, while
 * ClickAt goes by position and can be blocked by whatever lies in front.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "platform/debug.h"
#include "platform/scene_manager.h"
#include "platform/time.h"
#include "ui_test_support.h"

namespace ym {
namespace {

using test::Click;
using test::MakeButton;
using test::MakeCanvas;

using Log = std::vector<std::string>;

// Records its Update, with the scene that is active at the time.
class UpdateProbe : public Component {
public:
    YM_COMPONENT(UpdateProbe)
    explicit UpdateProbe(Log* log) : log_(log) {}
    // Naming the active scene in the entry shows on which side of a scene change this Update ran.
    void Update() override { log_->push_back("update in " + SceneManager::GetActiveSceneName()); }

private:
    Log* log_;
};

TEST(UiClickDispatch, HandlersRunAtTheStartOfTheFrameEvenAtTimeScaleZero) {
    World w;
    test::SetScreen(w);
    w.NewScene("t");
    Log log;
    Canvas* canvas = MakeCanvas(w);
    canvas->gameObject().AddComponent<UpdateProbe>(&log);
    Button* start = MakeButton(w, canvas->transform(), "Start", 0, 0, 100, 100);
    start->AddListener([&] {
        log.push_back("click");
        Time::set_time_scale(1);
    });
    // The game is paused from here on, so the click below has to work without scaled time moving
    // on.
    w.set_time_scale(0);
    w.Frame(1.0f / 60.0f);
    // Drops what the settling frame logged, so that the log starts with the press frame.
    log.clear();

    // Click spends two frames, one for the press and one for the release, which is why the probe
    // appears twice in the log.
    Click(w, {50, 50});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "update in t");  // the press frame
    EXPECT_EQ(log[1], "click");        // the release frame, before its Update
    EXPECT_EQ(log[2], "update in t");
    EXPECT_EQ(w.time_scale(), 1.0f);
}

TEST(UiClickDispatch, ASceneLoadAskedForInAHandlerHappensAtTheEndOfTheFrame) {
    World w;
    test::SetScreen(w);
    Log log;
    int b_clicks = 0;
    auto build_a = [&](World& world, Scene&, std::string&) {
        Canvas* canvas = MakeCanvas(world);
        canvas->gameObject().AddComponent<UpdateProbe>(&log);
        Button* b = MakeButton(world, canvas->transform(), "Next", 0, 0, 100, 100);
        // A Ref can tell whether its object is still alive, which a raw pointer could not, so the
        // handler can ask about its own button.
        Ref<Button> self(b);
        b->AddListener([&log, self] {
            log.push_back("before load in " + SceneManager::GetActiveSceneName());
            EXPECT_TRUE(SceneManager::LoadScene("B"));
            log.push_back("after load in " + SceneManager::GetActiveSceneName() +
                          (self ? ", button alive" : ", button gone"));
        });
        b->AddListener([&log] { log.push_back("second handler in " + SceneManager::GetActiveSceneName()); });
        return true;
    };
    auto build_b = [&](World& world, Scene&, std::string&) {
        Canvas* canvas = MakeCanvas(world);
        MakeButton(world, canvas->transform(), "Back", 0, 0, 100, 100, &b_clicks);
        return true;
    };
    w.SetBuildList({{"A", build_a}, {"B", build_b}});
    ASSERT_TRUE(w.LoadSceneNow("A"));
    w.Frame(1.0f / 60.0f);
    log.clear();

    Click(w, {50, 50});
    const Log want = {"update in A",  // press frame
                      "before load in A", "after load in A, button alive", "second handler in A",
                      "update in A"};  // the rest of the release frame still runs in A
    EXPECT_EQ(log, want);
    // Click returns after the release frame, and by then the load asked for during that frame has
    // been carried out.
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "B");
    // The new scene's UI takes the pointer from the next frame on.
    Click(w, {50, 50});
    EXPECT_EQ(b_clicks, 1);
}

TEST(UiClickDispatch, HandlersMayHideDestroyOrUnloadTheirOwnButton) {
    struct Case {
        const char* name;
        // A plain function pointer accepts lambdas without captures, so the world and the button
        // are handed in as arguments.
        void (*act)(World& w, Button& b);
        bool next_scene_has_ui;
    };
    const Case cases[] = {
        {"hide the panel", [](World&, Button& b) { b.transform().parent()->gameObject().SetActive(false); }, false},
        {"destroy the button", [](World&, Button& b) { Destroy(&b.gameObject()); }, false},
        {"destroy the canvas", [](World&, Button& b) { Destroy(&b.transform().root().gameObject()); }, false},
        {"remove the Button", [](World&, Button& b) { Destroy(&b); }, false},
        {"load a scene with a UI at once", [](World& w, Button&) { w.LoadSceneNow("WithUi"); }, true},
        {"load a scene without a UI at once", [](World& w, Button&) { w.LoadSceneNow("Bare"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        test::SetScreen(w);
        int later_handler = 0, other_clicks = 0;
        w.SetBuildList({{"WithUi",
                         [&](World& world, Scene&, std::string&) {
                             MakeButton(world, MakeCanvas(world)->transform(), "Other", 0, 0, 100, 100, &other_clicks);
                             return true;
                         }},
                        {"Bare", nullptr}});
        w.NewScene("t");
        Canvas* canvas = MakeCanvas(w);
        GameObject* panel = w.CreateObject("Panel", &canvas->transform());
        Button* b = MakeButton(w, panel->transform(), "Button", 0, 0, 100, 100);
        b->AddListener([&w, b, act = c.act] { act(w, *b); });
        // Registered second, so it runs after the first handler has hidden, destroyed or unloaded
        // the button. It must still run for that click.
        b->AddListener([&] { ++later_handler; });

        Click(w, {50, 50});
        EXPECT_EQ(later_handler, 1);
        // The old button must be out of reach now, so later_handler stays at 1 in all six rows.
        // Where the handler loaded WithUi, the same point hits the button Other, and other_clicks
        // becomes 1.
        Click(w, {50, 50});
        EXPECT_EQ(later_handler, 1);
        EXPECT_EQ(other_clicks, c.next_scene_has_ui ? 1 : 0);
        // Wrapping the literal in std::string compares the text; two char pointers would compare
        // addresses.
        if (c.name == std::string("load a scene without a UI at once")) {
            EXPECT_EQ(UiSystem::Of(w), nullptr);
        }
    }
}

// Collects the debug log while it lives.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so a capture has to stay where it was created.
    LogCapture() : id_(Debug::AddSink([this](const std::string& line) { lines.push_back(line); })) {}
    // Without this the log would go on calling a sink whose object is gone.
    ~LogCapture() { Debug::RemoveSink(id_); }
    // Declared before id_ and so constructed before the sink is added: a line can be stored from
    // the first moment.
    Log lines;

private:
    int id_;
};

// A level's mission panel with its start button.
struct MissionUi {
    MissionUi() {
        test::SetScreen(w);
        w.NewScene("t");
        canvas = MakeCanvas(w);
        panel = w.CreateObject("MissionPanel", &canvas->transform());
        // The button counts into the member clicks through its address, so a MissionUi must not be
        // moved while it is in use.
        start = MakeButton(w, panel->transform(), "StartButton", 0, 0, 100, 100, &clicks);
    }
    World w;
    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    Button* start = nullptr;
    int clicks = 0;
};

TEST(UiScriptedClick, ClickPathRunsTheHandlersOfTheButtonAtThatPath) {
    MissionUi ui;
    ClickResult r = UiSystem::ClickPath("Canvas/MissionPanel/StartButton");  // the current world
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ui.clicks, 1);
    // A cover in front does not stop a click by path, only one by position.
    test::MakeImage(ui.w, ui.canvas->transform(), "Cover", 0, 0, 1920, 1080);
    // The cover fills the area from 0,0 to 1920,1080 and so lies over the point 50,50. The path
    // lookup ignores it, and the click by position below fails on it.
    EXPECT_TRUE(UiSystem::ClickPath(ui.w, "Canvas/MissionPanel/StartButton"));
    EXPECT_EQ(ui.clicks, 2);
    EXPECT_FALSE(UiSystem::ClickAt(ui.w, {50, 50}));
    EXPECT_EQ(ui.clicks, 2);
}

TEST(UiScriptedClick, ClickPathSaysWhyItClickedNothing) {
    struct Case {
        const char* name;
        std::string path;
        // Null leaves the UI as it was built, for the rows where the path itself is at fault.
        void (*setup)(MissionUi& ui);
        std::string reason;
    };
    const std::string kStart = "Canvas/MissionPanel/StartButton";
    // When a child is not found, the message tells how far the path led:
    // 'Canvas/MissionPanel/GoButton' fails at 'Canvas/MissionPanel'. In the last row no frame runs
    // between Destroy and the click, so a destroyed object must drop out of the lookup at once.
    const Case cases[] = {
        {"empty path", "", nullptr, "not a path of object names"},
        {"empty segment", "Canvas//StartButton", nullptr, "not a path of object names"},
        {"no such root", "Menu/MissionPanel/StartButton", nullptr, "no root object 'Menu'"},
        {"no such child", "Canvas/MissionPanel/GoButton", nullptr, "'Canvas/MissionPanel' has no child 'GoButton'"},
        {"not a button", "Canvas/MissionPanel", nullptr, "has no Button"},
        {"panel hidden", kStart, [](MissionUi& ui) { ui.panel->SetActive(false); }, "not active"},
        {"not interactable", kStart, [](MissionUi& ui) { ui.start->set_interactable(false); }, "not interactable"},
        {"Button disabled", kStart, [](MissionUi& ui) { ui.start->set_enabled(false); }, "disabled"},
        {"canvas off", kStart, [](MissionUi& ui) { ui.canvas->set_enabled(false); }, "not on an active canvas"},
        {"destroyed", kStart, [](MissionUi& ui) { Destroy(&ui.start->gameObject()); }, "has no child 'StartButton'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MissionUi ui;
        if (c.setup) c.setup(ui);
        // Created after the setup, so that the single line expected below can come only from the
        // click.
        LogCapture log;
        ClickResult r = UiSystem::ClickPath(ui.w, c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        // The full path is quoted in the message too, even where the reason names a shorter part
        // of it.
        EXPECT_NE(r.error.find("'" + c.path + "'"), std::string::npos) << r.error;
        EXPECT_EQ(ui.clicks, 0);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], r.error);
    }
}

TEST(UiScriptedClick, ClickAtGoesThroughTheHitTest) {
    MissionUi ui;
    World& w = ui.w;
    int& clicks = ui.clicks;
    Button* start = ui.start;
    EXPECT_TRUE(UiSystem::ClickAt(w, {50, 50}));
    EXPECT_EQ(clicks, 1);
    // The button covers 0 to 100 both ways, so this point lies well outside it.
    ClickResult miss = UiSystem::ClickAt(w, {500, 500});
    EXPECT_FALSE(miss.ok);
    EXPECT_NE(miss.error.find("nothing there takes clicks"), std::string::npos) << miss.error;
    start->set_interactable(false);
    ClickResult off = UiSystem::ClickAt(w, {50, 50});
    // A button that is not interactable still catches the pointer, so the message names it instead
    // of saying that nothing is there.
    EXPECT_NE(off.error.find("'Canvas/MissionPanel/StartButton' is in front and not a clickable button"),
              std::string::npos)
        << off.error;
    EXPECT_EQ(clicks, 1);

    // Without a canvas there is nothing to test the point against, and the message says so instead
    // of reporting a miss.
    World bare;
    bare.NewScene("bare");
    EXPECT_NE(UiSystem::ClickAt(bare, {0, 0}).error.find("there is no canvas"), std::string::npos);
}

}  // namespace
}  // namespace ym
