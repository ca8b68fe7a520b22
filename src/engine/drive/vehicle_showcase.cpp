/*
 * Makes a copy of a vehicle prefab that only draws. Awake instantiates it under an inactive
 * holder, KeepLookOnly strips it there, and only then is the holder switched on, so the order of
 * these steps matters. The holder, not the copy, is what model_ refers to.
 */
#include "engine/drive/vehicle_showcase.h"

#include <vector>

#include "engine/core/world.h"
#include "engine/drive/vehicle_body.h"
#include "platform/game_object.h"
#include "platform/render.h"

namespace ym {

void VehicleShowcase::KeepLookOnly(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        for (GameObject* child : o->transform().children()) stack.push_back(child);
        // Gathered first and destroyed after the loop, so that the component list isn't touched
        // while it is being walked.
        std::vector<Component*> doomed;
        for (const auto& c : o->components()) {
            Component* component = c.get();
            const bool look = dynamic_cast<MeshFilter*>(component) || dynamic_cast<Renderer*>(component) ||
                              dynamic_cast<VehicleBody*>(component);
            if (!look) doomed.push_back(component);
        }
        for (Component* c : doomed) Destroy(c);
    }
}

void VehicleShowcase::Awake() {
    // A second wake finds model_ set and makes no second copy.
    if (!vehicle || model_) return;
    // Made under an inactive holder, so that nothing of the copy wakes before
    // it has been cut down to its look.
    GameObject* holder = world().CreateObject("Model", &transform());
    holder->SetActive(false);
    if (GameObject* copy = Instantiate(vehicle, &holder->transform())) {
        copy->set_tag("Untagged");  // not the level's player
        KeepLookOnly(*copy);
    }
    holder->SetActive(true);
    model_.Reset(holder);
}

}  // namespace ym

YM_REGISTER(ym::VehicleShowcase, [](auto& t) { t.Field("vehicle", &ym::VehicleShowcase::vehicle); });
