#pragma once
// Shows an object while the player's vehicle is inside the zone.
#include "platform/engine.h"

namespace ym {

class ObjectOn : public Component {
public:
    YM_COMPONENT(ObjectOn)

    Ref<GameObject> ObjectYouWantToShow;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace ym
