/*
 * Calls the level's display handler directly and checks the panels, camera view and log lines it
 * changes. StartPlay loads the level with time frozen, and most tests stay in that state because
 * the handler's methods act at once, without a frame in between. The handler keeps state between
 * calls, so the order of show and hide calls matters: a repeated show is ignored, and a hide may
 * or may not allow the next one.
 */
#include <gtest/gtest.h>

#include "play_fixture.h"

using namespace ym;
using namespace ym::test;

namespace {

// Stands in for a parking zone's wrong-park flag.
class WrongParkProbe : public Component, public WrongParkFlag {
public:
    YM_COMPONENT(WrongParkProbe)
    bool wrong = true;
    // The flag starts true, so false later proves that this zone was reached. Two zones are used
    // to show that the call does not stop at the first.
    void ClearWrongPark() override { wrong = false; }
};

using InGameHandlerTest = PlayFixture;

TEST_F(InGameHandlerTest, TheLevelWakesFrozenWithItsEnvironmentAndNothingMovesBeforeTheStart) {
    StartPlay();
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_EQ(env_loads, 1);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Level4", "Env4"}));
    EXPECT_EQ(ActiveScene(), "Level4");
    EXPECT_EQ(GameManagerDontDestroy::Instance()->prevSceneName, "Level4");
    for (const char* hidden : {"Canvas/WallHitImage", "Canvas/ParkedImage", "Canvas/WrongParkText", "Canvas/FillImageBg"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    Vec3 at = Truck()->transform().position();
    // The throttle stays held through the frozen three seconds and beyond. The same input that
    // moves nothing here must move the truck once the timer has started.
    input->controls.throttle = 1.0f;
    world.RunSeconds(3.0, frame);
    EXPECT_TRUE(math::Approximately(Truck()->transform().position(), at));
    EXPECT_EQ(manager->timeLeft, 60.0f);
    manager->StartTimer();
    world.RunSeconds(1.0, frame);
    EXPECT_GT(Truck()->transform().position().z, at.z + 0.5f);
}

TEST_F(InGameHandlerTest, WallContactOverManyStepsSwitchesTheCameraOnceAndHideClearsTheBayFlags) {
    extra = [](World& w) {
        w.CreateObject("Main Camera")->AddComponent<DriveCamera>();
        w.CreateObject("FrontZone")->AddComponent<WrongParkProbe>();
        w.CreateObject("BackZone")->AddComponent<WrongParkProbe>();
    };
    StartPlay();
    manager->StartTimer();
    auto* camera = world.FindRoot("Main Camera")->GetComponent<DriveCamera>();
    display->ParkedImageShow();
    // A value other than zero, so that the reset by the wall hit shows.
    display->FillImage->set_fill_amount(0.7f);
    display->WallHitImageShow();
    EXPECT_EQ(camera->view, CameraView::Cinematic);
    camera->view = CameraView::Chase;  // the player picks another view during the contact
    // Repeated calls stand for one long contact. If each switched the camera, the view chosen by
    // hand would be lost.
    for (int i = 0; i < 50; ++i) display->WallHitImageShow();
    EXPECT_EQ(camera->view, CameraView::Chase);
    EXPECT_TRUE(Active("Canvas/WallHitImage"));
    EXPECT_FALSE(Active("Canvas/ParkedImage"));
    EXPECT_FALSE(Active("Canvas/FillImageBg"));
    EXPECT_EQ(display->FillImage->fill_amount(), 0.0f);

    // Hiding ends the contact: it sets the cinematic view again, logs once, clears both zones and
    // lets the next show switch the camera.
    display->WallHitImageHide();
    EXPECT_EQ(camera->view, CameraView::Cinematic);
    EXPECT_FALSE(Active("Canvas/WallHitImage"));
    EXPECT_EQ(Count("WallHit"), 1);
    EXPECT_FALSE(world.FindRoot("FrontZone")->GetComponent<WrongParkProbe>()->wrong);
    EXPECT_FALSE(world.FindRoot("BackZone")->GetComponent<WrongParkProbe>()->wrong);
    // A new contact switches once more.
    camera->view = CameraView::Chase;
    display->WallHitImageShow();
    EXPECT_EQ(camera->view, CameraView::Cinematic);
}

TEST_F(InGameHandlerTest, WrongParkTextShowsAtMostOncePerLevel) {
    StartPlay();  // no camera, no bay: those steps are skipped
    display->WrongParkTextShow();
    display->WrongParkTextShow();
    EXPECT_TRUE(Active("Canvas/WrongParkText"));
    EXPECT_EQ(Count("InsideWrongPark"), 1);
    display->WrongParkTextHide();
    // Unlike the wall image, hiding does not allow this text again, so the third call leaves it
    // hidden.
    display->WrongParkTextShow();
    EXPECT_FALSE(Active("Canvas/WrongParkText"));
    // A hide with no show before it still logs once and copes with the absent camera and zones.
    display->WallHitImageHide();
    EXPECT_EQ(Count("WallHit"), 1);
}

TEST_F(InGameHandlerTest, ResumingWithoutASavePointRecordLeavesTheVehicleWhereItIs) {
    StartPlay();
    Vec3 at = Truck()->transform().position();
    // Opened by hand, so the check below proves that resuming closes it even when there is no
    // place to move the vehicle to.
    display->WatchVideoResumePanel->SetActive(true);
    display->WatchVideoForResume();
    EXPECT_FALSE(Active("Canvas/ResumePanel"));
    EXPECT_TRUE(math::Approximately(Truck()->transform().position(), at));
    EXPECT_EQ(display->Car.get(), Truck());
}

}  // namespace
