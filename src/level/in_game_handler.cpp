/*
 * Shows and hides the level's indicators, and either puts the player's vehicle back on its last
 * save point or gives the level up. Awake freezes game time and nothing here starts it again;
 * LevelManager::StartTimer does. A wall contact runs through WallHitImageShow, repeated while it
 * lasts, and then WallHitImageHide, which resets the latch they share. The resume panel ends in
 * WatchVideoForResume, which moves the vehicle, or in CloseVideoToFail, which hands over to
 * LevelManager.
 */
#include "level/in_game_handler.h"

#include <cstdio>

#include "foundation/screen_steps.h"
#include "foundation/tags.h"
#include "level/course_links.h"
#include "level/game_over_collider.h"
#include "level/level_manager.h"
#include "platform/drive.h"
#include "platform/registry.h"

namespace ym {
namespace {

void SwitchCameraToCinematic() {
    if (auto* camera = FindObjectOfType<DriveCamera>()) camera->SwitchToCinematic();
}

std::string VectorText(const Vec3& v) {
    // Two decimals for each part, so 1, 2.5, -3 reads "(1.00, 2.50, -3.00)"; snprintf cuts longer
    // text to fit the buffer.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

void InGameHandler::Awake() {
    // The environment joins the level; the level scene stays the active one.
    if (!LevelENV.empty()) SceneManager::LoadSceneAdditive(LevelENV.name);
    Time::set_time_scale(0.0f);
}

void InGameHandler::Start() {
    screen::SetActive(WallHitImage, false);
    screen::SetActive(ParkedImage, false);
    screen::SetActive(WrongParkText, false);
    screen::SetActive(FillImageBg, false);
}

void InGameHandler::WallHitImageShow() {
    // One contact calls this many times, so the latch keeps the camera switch to the first call;
    // the images below are set on every call.
    if (!isOnce) {
        isOnce = true;
        SwitchCameraToCinematic();
    }
    // A hit takes back the parking progress on show: the parked image goes, and the fill is
    // emptied before its background is hidden.
    screen::SetActive(ParkedImage, false);
    screen::SetActive(WallHitImage, true);
    if (Image* fill = FillImage.get()) fill->set_fill_amount(0.0f);
    screen::SetActive(FillImageBg, false);
}

void InGameHandler::WallHitImageHide() {
    // Lets the next contact switch the camera again.
    isOnce = false;
    SwitchCameraToCinematic();
    Debug::Log("WallHit");
    screen::SetActive(WallHitImage, false);
    // Every zone drops its wrong-park state, but isOncewrong stays set, so the text is not shown a
    // second time.
    for (WrongParkFlag* zone : FindAllImplementers<WrongParkFlag>()) zone->ClearWrongPark();
}

void InGameHandler::WrongParkTextShow() {
    if (isOncewrong) return;
    isOncewrong = true;
    Debug::Log("InsideWrongPark");
    screen::SetActive(WrongParkText, true);
}

void InGameHandler::WrongParkTextHide() { screen::SetActive(WrongParkText, false); }

void InGameHandler::ParkedImageShow() { screen::SetActive(ParkedImage, true); }

void InGameHandler::InstantiateCar() {
    // Creates nothing: the tag is looked up afresh because VehicleSpawner replaces the vehicle the
    // scene was built with. Without a vehicle, a record or a save point, nothing moves.
    Car.Reset(GameObject::FindWithTag(tags::Player));
    GameObject* car = Car.get();
    SavePointRecord* record = FindFirstImplementer<SavePointRecord>();
    GameObject* point = record ? record->CurrentSavePoint() : nullptr;
    if (!car || !point) return;
    // Local pose from the save point's world pose: the same thing for a vehicle
    // without a parent. Its velocity is left as it is.
    car->transform().set_local_position(point->transform().position());
    car->transform().set_local_rotation(point->transform().rotation());
    Debug::Log("IN" + VectorText(car->transform().position()));
}

void InGameHandler::WatchVideoForResume() {
    screen::SetActive(WatchVideoResumePanel, false);
    InstantiateCar();
}

void InGameHandler::CloseVideoToFail() {
    screen::SetActive(WatchVideoResumePanel, false);
    // Time and the engine stop first, because LevelFailed goes on to load the fail scene.
    Time::set_time_scale(0.0f);
    if (auto* crash = GameOverCollider::Instance())
        if (DriveController* car = crash->carController.get()) car->KillEngine();
    if (auto* lm = LevelManager::Instance()) lm->LevelFailed();
}

}  // namespace ym

YM_REGISTER(ym::InGameHandler, [](auto& t) {
    using ym::InGameHandler;
    t.Field("WallHitImage", &InGameHandler::WallHitImage);
    t.Field("ParkedImage", &InGameHandler::ParkedImage);
    t.Field("FillImage", &InGameHandler::FillImage);
    t.Field("FillImageBg", &InGameHandler::FillImageBg);
    t.Field("WrongParkText", &InGameHandler::WrongParkText);
    t.Field("SavePointCount", &InGameHandler::SavePointCount);
    t.Field("WatchVideoResumePanel", &InGameHandler::WatchVideoResumePanel);
    t.Field("Car", &InGameHandler::Car);
    t.Field("LevelENV", &InGameHandler::LevelENV);
    t.Method("WallHitImageShow", &InGameHandler::WallHitImageShow);
    t.Method("WallHitImageHide", &InGameHandler::WallHitImageHide);
    t.Method("WrongParkTextShow", &InGameHandler::WrongParkTextShow);
    t.Method("WrongParkTextHide", &InGameHandler::WrongParkTextHide);
    t.Method("ParkedImageShow", &InGameHandler::ParkedImageShow);
    t.Method("InstantiateCar", &InGameHandler::InstantiateCar);
    t.Method("WatchVideoForResume", &InGameHandler::WatchVideoForResume);
    t.Method("CloseVideoToFail", &InGameHandler::CloseVideoToFail);
});
