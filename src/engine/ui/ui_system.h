#pragma once
// Pointer input for the UI: hit-testing and click dispatch at the start of
// every frame, whatever the time scale. A world's UI system is made with its
// first canvas (World::GetSystem) and lives as long as the world; it takes part
// in the frame while the world has canvases.
//
// The pointer is mouse button 0; the app feeds touches as that button.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/ui.h"

namespace ym {

// Outcome of a scripted click.
struct ClickResult {
    bool ok = false;
    std::string error;  // why nothing was clicked
    explicit operator bool() const { return ok; }
};

class UiSystem final : public WorldSystem {
public:
    explicit UiSystem(World& world) : world_(&world) {}
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The system of a world, or nullptr while it has no canvas.
    static UiSystem* Of(const World& world);

    void OnFrameBegin(World& world) override;

    // Root canvases (those without a canvas above them) that are active and
    // enabled, in draw order: by sort order, then hierarchy order.
    std::vector<Canvas*> CanvasesInDrawOrder() const;

    // The button a pointer at `p` (pixels) would press: the topmost raycast
    // target under it routed to its button, or nullptr when nothing clickable
    // is hit (including a hit on a blocker, or on a button that is not
    // interactable).
    Button* ButtonAt(const Vec2& p) const;
    // The topmost raycast-target graphic under `p` as drawn (turned elements
    // are hit on their turned shape), or nullptr.
    Graphic* GraphicAt(const Vec2& p) const;
    // The button the pointer went down on while it is still held there; it
    // draws with its pressed tint. nullptr otherwise.
    Button* pressed_button() const;

    // Scripted clicks, through the same checks as the pointer; failures are
    // logged and returned. A path is "Root/Child/Button": a root object of a
    // loaded scene (load order), then children by name.
    static ClickResult ClickPath(World& world, const std::string& path);
    static ClickResult ClickAt(World& world, const Vec2& screen_point);
    // The same on the current world.
    static ClickResult ClickPath(const std::string& path);
    static ClickResult ClickAt(const Vec2& screen_point);

    // Canvas bookkeeping, from Canvas::Awake and ~Canvas.
    static void Acquire(World& world, Canvas& canvas);
    static void Release(World& world);

private:
    void HandlePress(const Vec2& p);
    void HandleRelease(const Vec2& p);

    World* world_;
    std::vector<Ref<Canvas>> canvases_;  // woken canvases; empties are skipped and pruned
    int canvas_count_ = 0;
    Ref<Button> pressed_;                // the button under the pointer when it went down
    bool pointer_down_ = false;
};

}  // namespace ym
