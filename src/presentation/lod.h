#pragma once
// Shows `OnOffModel` only while the main camera is nearer than
// `distanceRange`. Put it on an object that stays active (a parent of the
// model, not the model itself), so it keeps measuring while the model is hidden.
#include "platform/camera.h"
#include "platform/engine.h"

namespace ym {

class LOD : public Component {
public:
    YM_COMPONENT(LOD)

    float distanceRange = 0.0f;  // metres
    Ref<GameObject> OnOffModel;

    void Start() override;
    void Update() override;

private:
    Camera* MainCamera();
    Ref<Camera> camera_;  // the main camera found last, checked again every frame
};

}  // namespace ym
