#include "presentation/lod.h"

#include "platform/registry.h"

namespace ym {

void LOD::Start() {
    if (GameObject* model = OnOffModel.get()) model->SetActive(false);
}

Camera* LOD::MainCamera() {
    // Keep the last main camera while it still qualifies, so that many LODs
    // do not each search the scenes every frame.
    Camera* c = camera_.get();
    if (c && c->enabled() && c->gameObject().active_in_hierarchy() && c->gameObject().CompareTag("MainCamera")) return c;
    c = Camera::main();
    camera_.Reset(c);
    return c;
}

void LOD::Update() {
    GameObject* model = OnOffModel.get();
    Camera* camera = model ? MainCamera() : nullptr;
    if (!camera) return;
    const float d = glm::distance(camera->transform().position(), model->transform().position());
    const bool show = d < distanceRange;
    if (model->active_self() != show) model->SetActive(show);
}

}  // namespace ym

YM_REGISTER(ym::LOD, [](auto& t) {
    t.Field("distanceRange", &ym::LOD::distanceRange);
    t.Field("OnOffModel", &ym::LOD::OnOffModel);
})
