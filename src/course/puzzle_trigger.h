#pragma once
// Puzzle zones, by the name of their object: entering "In" makes the player's
// vehicle a child of the zone's object, so a moving zone carries it along;
// entering "Out" makes it a child of the object "CarPosAfterPuzzle". The
// vehicle keeps its world pose when it changes parent. Other names do nothing.
#include "platform/engine.h"

namespace ym {

class PuzzleTrigger : public Component {
public:
    YM_COMPONENT(PuzzleTrigger)

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace ym
