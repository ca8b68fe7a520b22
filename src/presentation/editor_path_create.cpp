/*
 * Flattens the objects under a course into an ordered point list, by walking the whole tree into a
 * scratch list and then copying all but the root.
 */
#include "presentation/editor_path_create.h"

#include "platform/registry.h"

namespace ym {
namespace {

void CollectSubtree(GameObject& object, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(&object);
    // A child that is no longer alive is left out with everything under it.
    for (GameObject* child : object.transform().children())
        if (child->alive()) CollectSubtree(*child, out);
}

}  // namespace

void EditorPathCreate::RebuildPath() {
    theArray.clear();
    CollectSubtree(gameObject(), theArray);
    path_objs.clear();
    for (const Ref<GameObject>& point : theArray)
        if (point.get() != &gameObject()) path_objs.push_back(point);
}

}  // namespace ym

YM_REGISTER(ym::EditorPathCreate, [](auto& t) {
    t.Field("rayColor", &ym::EditorPathCreate::rayColor);
    t.Field("path_objs", &ym::EditorPathCreate::path_objs);
});
