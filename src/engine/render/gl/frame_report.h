#pragma once
// What one frame cost: read by tests, the benchmark and the --stats overlay.
namespace ym {

struct FrameReport {
    int draw_calls = 0;      // scene, shadow and UI draws together
    int scene_draw_calls = 0;  // the camera passes only
    int shadow_draw_calls = 0;
    int ui_draw_calls = 0;
    long triangles = 0;      // drawn by the camera passes
    double frame_ms = 0.0;   // time to draw the frame (with the GPU's work when waited for)
};

}  // namespace ym
