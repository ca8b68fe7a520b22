// Instantiate, as the game logic sees it (platform/prefab.h).
#include "engine/scene/content_library.h"
#include "engine/scene/object_cloner.h"
#include "engine/scene/scene_loader.h"
#include "platform/debug.h"
#include "platform/prefab.h"

namespace ym {

namespace {

// A parent decides the world, so the new object joins the world its parent lives in. Without a
// parent it is the current world, which may be null; FromTemplate then returns null.
World* WorldFor(Transform* parent) { return parent ? &parent->gameObject().world() : World::Current(); }

GameObject* FromTemplate(const Prefab& prefab, Transform* parent, const Vec3* position, const Quat* rotation) {
    const auto& t = prefab.prefab_template();
    World* world = WorldFor(parent);
    // Testing `prefab` is more than a null check: its operator bool loads the template, so the
    // template's path, library and document are used only after this line.
    if (!world || !prefab) return nullptr;
    world->BeginBatch();
    Diagnostics diag(t->path);
    SceneLoader loader(*world, t->library.get(), diag);
    loader.Build(*t->document, nullptr, parent, true);
    GameObject* root = loader.roots().empty() ? nullptr : loader.roots().front();
    if (!diag.ok()) {
        // Checked when the prefab was first used, so only a file changed underneath gets here.
        Debug::Log("Instantiate: " + diag.first_message());
        // Build leaves the objects it made in the world when it fails, so they are destroyed here,
        // before the batch closes. Destroying the roots is enough to name them all, since children
        // hang below them.
        for (GameObject* r : loader.roots()) world->Destroy(r);
        root = nullptr;
    } else if (position && rotation) {
        root->transform().SetPositionAndRotation(*position, *rotation);
    }
    world->EndBatch();
    return root;
}

GameObject* FromObject(const GameObject& original, Transform* parent, const Vec3& position, const Quat& rotation) {
    // The parent's world wins over the original's, as in WorldFor, but there is no need for a
    // current world here.
    World* world = parent ? &parent->gameObject().world() : &original.world();
    world->BeginBatch();
    std::string error;
    GameObject* copy = CloneObject(*world, original, parent, error);
    if (!copy)
        Debug::Log("Instantiate: copy of '" + original.name() + "' refused: " + error);
    else
        copy->transform().SetPositionAndRotation(position, rotation);
    world->EndBatch();
    return copy;
}

}  // namespace

Prefab::operator bool() const {
    if (!template_) return false;
    std::string reason;
    bool first = false;
    if (template_->Load(reason, &first)) return true;
    // A failure is logged only when Load sets `first`. A prefab without a template is false with
    // no message at all.
    if (first) Debug::Log(named_at_.empty() ? reason : reason + " (named at " + named_at_ + ")");
    return false;
}

GameObject* Instantiate(const Prefab& prefab, const Vec3& position, const Quat& rotation, Transform* parent) {
    return FromTemplate(prefab, parent, &position, &rotation);
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    return FromTemplate(prefab, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation, Transform* parent) {
    if (!original.alive()) return nullptr;
    return FromObject(original, parent, position, rotation);
}

// Passes on the original's own position() and rotation(), which FromObject applies after the copy
// has been put under `parent`.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    if (!original.alive()) return nullptr;
    return FromObject(original, parent, original.transform().position(), original.transform().rotation());
}

}  // namespace ym
