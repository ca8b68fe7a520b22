#pragma once
// Merges a level's trees into one mesh on `combinedObj` when the level
// starts: sub-mesh 0 holds every leaf part, sub-mesh 1 every wood part (by
// the name of the part's material, "Leaf" or "Wood"); the separate trees are
// hidden. A tree group then draws as two draw calls.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ym {

class CombineChildrenNew : public Component {
public:
    YM_COMPONENT(CombineChildrenNew)

    std::vector<Ref<GameObject>> treesArray;
    Ref<GameObject> combinedObj;  // a MeshFilter and a MeshRenderer with the leaf and wood materials

    void Start() override { CombineTrees(); }
    void CombineTrees();

    // A renderer's material name without the " (Instance)" suffix, wherever it occurs.
    static std::string PlainMaterialName(std::string name);
};

}  // namespace ym
