#pragma once
// A vehicle shown, not driven: the look of a vehicle prefab (its body,
// wheels and lights as they stand in the prefab) made under this object when
// it wakes, without the physics, the controls, the sound or the level's
// detection. The garage's turntable shows the fleet this way, so what it
// shows is the very model a level spawns.
#include "platform/component.h"
#include "platform/prefab.h"
#include "platform/registry.h"

namespace ym {

class VehicleShowcase : public Component {
public:
    YM_COMPONENT(VehicleShowcase)

    Prefab vehicle;

    void Awake() override;

    // The look's root once made; nullptr before, or for an empty prefab.
    GameObject* model() const { return model_.get(); }

    // Keeps of `root`'s subtree only what draws: every component but the
    // mesh filters, renderers and vehicle bodies is destroyed. For a copy that
    // has not woken (under an inactive parent), so none of the rest ever runs.
    static void KeepLookOnly(GameObject& root);

private:
    Ref<GameObject> model_;
};

}  // namespace ym
