#pragma once
// A brief flash over the whole screen on a crash: the UI image it sits on
// lights up white, turns red as it fades and is switched off once it has
// faded (`duration` seconds of real time), so it costs nothing between
// crashes and never takes a touch (it is no raycast target).
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class CrashFlash : public Component {
public:
    YM_COMPONENT(CrashFlash)

    float duration = 0.35f;  // seconds until it has faded
    float peakAlpha = 0.6f;  // cover at the start of a full-strength flash
    Color flashColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color fadeColor{0.85f, 0.08f, 0.04f, 1.0f};  // what it turns into as it fades

    // Starts the flash over at `strength` (0..1, clamped).
    void Flash(float strength);
    bool flashing() const { return elapsed_ < duration; }
    // The colour `t` seconds into a flash of `strength`, alpha 0 from `duration` on.
    Color ColorAt(float t, float strength) const;

    void Awake() override;
    void Update() override;

private:
    float strength_ = 0.0f;
    float elapsed_ = 1e9f;
    Ref<Image> image_;
};

}  // namespace ym
