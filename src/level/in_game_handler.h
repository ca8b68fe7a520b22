#pragma once
// The in-level display: adds the level's environment scene and freezes time
// when the level wakes, shows the indicators the course zones ask for, counts
// the save points passed and owns the resume panel offered after a crash.
#include <string>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

class InGameHandler : public Component, public InstanceAccessor<InGameHandler> {
public:
    YM_COMPONENT(InGameHandler)

    Ref<GameObject> WallHitImage;
    Ref<GameObject> ParkedImage;
    Ref<Image> FillImage;
    Ref<GameObject> FillImageBg;
    Ref<GameObject> WrongParkText;
    int32_t SavePointCount = 0;  // raised by every save-point pass; never lowered within the level
    Ref<GameObject> WatchVideoResumePanel;
    Ref<GameObject> Car;  // the player's vehicle, found by its tag when resuming
    SceneName LevelENV;  // the environment scene this level adds to itself

    void Awake() override;
    void Start() override;

    // Called by the parking wall in every step of the contact.
    void WallHitImageShow();
    void WallHitImageHide();
    void WrongParkTextShow();  // at most once per level
    void WrongParkTextHide();
    void ParkedImageShow();
    // Puts the player's vehicle on the last save point.
    void InstantiateCar();
    // The resume panel's buttons: go on from the save point, or give up.
    void WatchVideoForResume();
    void CloseVideoToFail();

private:
    bool isOnce = false;
    bool isOncewrong = false;
};

}  // namespace ym
