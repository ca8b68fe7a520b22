#pragma once
// A marker that traffic cars may carry in their scene data; it has no
// behaviour of its own.
#include "platform/engine.h"

namespace ym {

class AICollisionDetection : public Component {
public:
    YM_COMPONENT(AICollisionDetection)
};

}  // namespace ym
