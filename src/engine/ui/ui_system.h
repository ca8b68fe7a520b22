#pragma once
// Pointer input for the UI: hit-testing and click dispatch at the start of
// every frame, whatever the time scale. A world's UI system is made with its
// first canvas (World::GetSystem) and lives as long as the world; it takes part
// in the frame while the world has canvases.
//
// Every finger is its own pointer (the mouse is finger 0): a finger that goes
// down on a Button clicks it when it lifts over the same button; one that goes
// down on a PointerTarget (a pedal, the wheel) is handed to it until it lifts,
// so several fingers hold several controls at once.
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
    // The pointer target a finger at `p` would take hold of: the nearest live
    // one on the topmost raycast target under it or above that, unless a
    // Button comes first; nullptr otherwise.
    PointerTarget* PointerTargetAt(const Vec2& p) const;
    // A button a finger went down on while it is still held there; it
    // draws with its pressed tint. nullptr otherwise.
    Button* pressed_button() const;
    // What a finger holds now, if anything.
    PointerTarget* held_target(int finger) const;

    // Scripted clicks, through the same checks as the pointer; failures are
    // logged and returned. A path is "Root/Child/Button": a root object of a
    // loaded scene (load order), then children by name.
    static ClickResult ClickPath(World& world, const std::string& path);
    static ClickResult ClickAt(World& world, const Vec2& screen_point);
    // The object at a path of names from a root of the loaded scenes; nullptr with the reason.
    static GameObject* FindPath(World& world, const std::string& path, std::string& why);
    // Where the object at a path is drawn: the centre of its element on
    // screen, in pixels. False with the reason when there is no such object
    // or it is not shown on an active canvas.
    static bool DrawnCenter(World& world, const std::string& path, Vec2& out, std::string& why);
    // The same on the current world.
    static ClickResult ClickPath(const std::string& path);
    static ClickResult ClickAt(const Vec2& screen_point);

    // Canvas bookkeeping, from Canvas::Awake and ~Canvas.
    static void Acquire(World& world, Canvas& canvas);
    static void Release(World& world);

private:
    // What one finger went down on.
    struct Hold {
        int finger = 0;
        Vec2 position{0, 0};
        Ref<Button> button;
        Ref<PointerTarget> target;
    };
    // The button or pointer target a hit routes to (at most one of the two).
    void Route(const Vec2& p, Button*& button, PointerTarget*& target) const;
    void HandlePress(int finger, const Vec2& p);
    void HandleMove(Hold& hold, const Vec2& p);
    void HandleRelease(int finger, const Vec2& p);
    Hold* FindHold(int finger);

    World* world_;
    std::vector<Ref<Canvas>> canvases_;  // woken canvases; empties are skipped and pruned
    int canvas_count_ = 0;
    std::vector<Hold> holds_;            // the fingers that are down, by when they went down
};

}  // namespace ym
