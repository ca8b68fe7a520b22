/*
 * Hides a group of trees and rebuilds them as one mesh. Each tree's parts are sorted by material
 * name into a leaf list and a wood list, each list is merged into one part in world space, and the
 * two parts are then joined in the local space of the object that draws them. The transforms are
 * read once, so moving a tree afterwards does not change the result.
 */
#include "presentation/combine_children_new.h"

#include "platform/registry.h"
#include "platform/render.h"

namespace ym {

std::string CombineChildrenNew::PlainMaterialName(std::string name) {
    static const std::string kSuffix = " (Instance)";
    // The search resumes at the cut, so "Wood (Instance) (Instance)" loses both suffixes and
    // becomes "Wood".
    for (size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix, at)) name.erase(at, kSuffix.size());
    return name;
}

void CombineChildrenNew::CombineTrees() {
    std::vector<CombineInstance> wood, leaves;
    for (const Ref<GameObject>& ref : treesArray) {
        GameObject* tree = ref.get();
        if (!tree) continue;
        tree->SetActive(false);
        // The tree was switched off just above, so the search has to take in inactive objects.
        for (MeshFilter* filter : tree->GetComponentsInChildren<MeshFilter>(true)) {
            const Renderer* renderer = filter->GetComponent<Renderer>();
            if (!renderer || !filter->shared_mesh()) continue;
            // Only the first material slot decides; a part with another name joins neither list.
            const std::string material = PlainMaterialName(renderer->MaterialName(0));
            if (material == "Leaf") leaves.push_back({filter->shared_mesh(), filter->transform().local_to_world()});
            else if (material == "Wood") wood.push_back({filter->shared_mesh(), filter->transform().local_to_world()});
        }
    }
    GameObject* target = combinedObj.get();
    MeshFilter* filter = target ? target->GetComponent<MeshFilter>() : nullptr;
    if (!filter) return;
    // The parts are in world space; placing them with the inverse of
    // combinedObj's transform makes them land where the trees stood once
    // combinedObj draws the mesh with its own transform, wherever it sits.
    const Mat4 world_to_combined = target->transform().world_to_local();
    std::shared_ptr<const Mesh> leaf_mesh = CombineMeshes(leaves, true);
    std::shared_ptr<const Mesh> wood_mesh = CombineMeshes(wood, true);
    filter->set_shared_mesh(CombineMeshes({{leaf_mesh, world_to_combined}, {wood_mesh, world_to_combined}}, false));
}

}  // namespace ym

YM_REGISTER(ym::CombineChildrenNew, [](auto& t) {
    t.Field("treesArray", &ym::CombineChildrenNew::treesArray);
    t.Field("combinedObj", &ym::CombineChildrenNew::combinedObj);
})
