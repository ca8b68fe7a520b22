#pragma once
// Deep copies of live objects through the registry's fields: references into
// the copied subtree point at the copies, others keep their target.
#include <string>

#include "engine/core/world.h"

namespace ym {

// Copies `original` and its subtree under `parent` (or into the world's
// default scene). The caller holds a batch so the copy wakes as one unit.
// Components of unregistered types are left out (`skipped` lists them);
// nullptr when an AfterLoad check refuses the copy (`error` says why).
GameObject* CloneObject(World& world, const GameObject& original, Transform* parent, std::string& error,
                        std::string* skipped = nullptr);

}  // namespace ym
