/*
 * Turns finger input and scripted clicks into calls on buttons and pointer targets. Each frame
 * OnFrameBegin sorts every finger's state into a press, move or release; a press asks Route what
 * lies under the point and stores the answer in holds_, which later moves and the release read
 * back. Route rests on GraphicAt, which searches the elements of CanvasesInDrawOrder from the top
 * down, and ButtonAt and PointerTargetAt are thin views of it. Acquire and Release must stay
 * paired, since their count decides whether the system runs in the frame and whether Of returns
 * it.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "engine/core/fault.h"
#include "engine/ui/ui_layout.h"
#include "platform/debug.h"

namespace ym {

namespace {

// Where an object sits in the draw order of loaded scenes: scene, then
// sibling indices from the root down.
std::vector<int> HierarchyKey(const World& world, const GameObject& object) {
    // Collected from the object upwards and reversed at the end, so that comparing two keys
    // compares scene first, then root, then siblings. The second child of the third root in the
    // first scene collects 1, 2, 0 and yields {0, 2, 1}. A parent's key is a prefix of its child's
    // and so sorts before it.
    std::vector<int> key;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (t->parent()) {
            key.push_back(t->sibling_index());
        } else {
            const Scene* scene = t->gameObject().scene();
            const auto& roots = scene ? scene->root_objects() : std::vector<GameObject*>{};
            auto it = std::find(roots.begin(), roots.end(), &t->gameObject());
            key.push_back(static_cast<int>(it - roots.begin()));
            const auto scenes = world.LoadedScenes();
            // A scene that is not in the loaded list gets the list's size as its index and sorts
            // after all loaded ones.
            key.push_back(static_cast<int>(std::find(scenes.begin(), scenes.end(), scene) - scenes.begin()));
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}

std::string PointText(const Vec2& p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ")";
    return s.str();
}

ClickResult Fail(std::string message) {
    Debug::Log(message);
    return {false, std::move(message)};
}

}  // namespace

UiSystem* UiSystem::Of(const World& world) {
    // A system whose canvases are all gone still exists in the world, so the count is tested as
    // well as the pointer.
    UiSystem* system = world.FindSystem<UiSystem>();
    return system && system->canvas_count_ > 0 ? system : nullptr;
}

// The system is the world's for its whole life; it takes part in the frame
// only while the world has canvases.
void UiSystem::Acquire(World& world, Canvas& canvas) {
    UiSystem& system = world.GetSystem<UiSystem>();
    // Only the step from 0 to 1 joins the frame; later canvases just raise the count.
    if (system.canvas_count_++ == 0) world.AddSystem(&system);
    system.canvases_.emplace_back(&canvas);
}

void UiSystem::Release(World& world) {
    UiSystem* system = world.FindSystem<UiSystem>();
    if (!system || system->canvas_count_ == 0) return;
    // Drops every reference that reads empty by now. The count, not the length of this list,
    // decides when the last canvas is gone.
    std::erase_if(system->canvases_, [](const Ref<Canvas>& c) { return !c; });
    if (--system->canvas_count_ > 0) return;
    world.RemoveSystem(system);
    // A finger still down at this point loses its hold, so its later move or lift is ignored even
    // if a new canvas appears meanwhile.
    system->holds_.clear();
}

void UiSystem::OnFrameBegin(World& world) {
    const InputState& in = world.input();
    for (const Finger& f : in.fingers()) {
        Hold* hold = FindHold(f.id);
        if (f.down) {
            // Lifted and touched down again within the frame: the old touch ends first.
            if (hold) HandleRelease(f.id, f.position);
            HandlePress(f.id, f.position);
            // A tap that begins and ends within one frame is pressed and released here, so it
            // still clicks. When the finger is down again at the end of the frame, the lift
            // belonged to the earlier touch and the new hold stays.
            if (f.up && !in.finger_down_now(f.id)) HandleRelease(f.id, f.position);
            continue;
        }
        // A finger without a hold went down while no canvas was taking input; it does nothing
        // until it goes down again.
        if (!hold) continue;
        if (f.up)
            HandleRelease(f.id, f.position);
        else if (f.position != hold->position)
            HandleMove(*hold, f.position);
    }
}

UiSystem::Hold* UiSystem::FindHold(int finger) {
    for (Hold& h : holds_)
        if (h.finger == finger) return &h;
    return nullptr;
}

void UiSystem::Route(const Vec2& p, Button*& button, PointerTarget*& target) const {
    button = nullptr;
    target = nullptr;
    Graphic* hit = GraphicAt(p);
    if (!hit) return;
    // A hit comes from an element of a root canvas, so the lookup is dereferenced without a null
    // check.
    const GameObject* canvas_object = &RootCanvasOf(hit->gameObject())->gameObject();
    // The nearest live button or pointer target on the way up takes the hit;
    // a disabled one passes it on, a button that is not interactable swallows it.
    for (const Transform* t = &hit->transform(); t; t = t->parent()) {
        // Pointer targets are tried before buttons on the same object, so an object carrying both
        // acts as a pointer target.
        for (PointerTarget* c : t->gameObject().GetComponents<PointerTarget>())
            if (c->isActiveAndEnabled()) {
                target = c;
                return;
            }
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) {
                if (b->interactable()) button = b;
                return;
            }
        // Tested after the components, so those on the canvas object itself still count while
        // objects above it do not.
        if (&t->gameObject() == canvas_object) break;
    }
}

void UiSystem::HandlePress(int finger, const Vec2& p) {
    Button* button = nullptr;
    PointerTarget* target = nullptr;
    Route(p, button, target);
    Hold& hold = holds_.emplace_back();
    hold.finger = finger;
    hold.position = p;
    hold.button.Reset(button);
    hold.target.Reset(target);
    // Called last, when the hold is complete, so held_target already answers for this finger
    // inside the callback.
    if (target) target->OnPointerDown(finger, p);
}

void UiSystem::HandleMove(Hold& hold, const Vec2& p) {
    hold.position = p;
    // The target keeps receiving moves after the finger slides off it; the last argument tells it
    // whether the finger is still over it.
    if (PointerTarget* target = hold.target.get()) target->OnPointerMove(hold.finger, p, PointerTargetAt(p) == target);
}

void UiSystem::HandleRelease(int finger, const Vec2& p) {
    auto it = std::find_if(holds_.begin(), holds_.end(), [&](const Hold& h) { return h.finger == finger; });
    if (it == holds_.end()) return;
    Button* pressed = it->button.get();
    PointerTarget* target = it->target.get();
    // The hold is erased before any callback runs, so callbacks see the finger as free and may
    // change holds_ without upsetting the iterator.
    holds_.erase(it);
    if (target) target->OnPointerUp(finger);
    // A click is a press and a release on the same button, still clickable.
    if (pressed && ButtonAt(p) == pressed) pressed->InvokeClick();
}

Button* UiSystem::pressed_button() const {
    // Routes again at each finger's latest position: sliding off the button ends the pressed state
    // and sliding back restores it. With several fingers on buttons, the one that went down first
    // wins.
    for (const Hold& h : holds_)
        if (Button* b = h.button.get(); b && ButtonAt(h.position) == b) return b;
    return nullptr;
}

PointerTarget* UiSystem::held_target(int finger) const {
    for (const Hold& h : holds_)
        if (h.finger == finger) return h.target.get();
    return nullptr;
}

PointerTarget* UiSystem::PointerTargetAt(const Vec2& p) const {
    Button* button = nullptr;
    PointerTarget* target = nullptr;
    Route(p, button, target);
    return target;
}

std::vector<Canvas*> UiSystem::CanvasesInDrawOrder() const {
    struct Keyed {
        Canvas* canvas;
        std::vector<int> key;
    };
    std::vector<Keyed> keyed;
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        // A nested canvas is left out because its root's walk covers it; listing it too would give
        // its graphics twice.
        if (!c || !c->isActiveAndEnabled() || RootCanvasOf(c->gameObject()) != c) continue;
        keyed.push_back({c, HierarchyKey(*world_, c->gameObject())});
    }
    // Sort order outranks hierarchy: a canvas of order 1 under the first root is drawn after one
    // of order 0 under the fifth. The hierarchy key only settles equal orders.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.canvas->sort_order() != b.canvas->sort_order()) return a.canvas->sort_order() < b.canvas->sort_order();
        return a.key < b.key;
    });
    std::vector<Canvas*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.canvas);
    return out;
}

Graphic* UiSystem::GraphicAt(const Vec2& p) const {
    const auto elements = CollectElements(CanvasesInDrawOrder());
    // Walks backwards because the last drawn is on top. A graphic that is not a raycast target is
    // passed over, and the one beneath it can take the hit.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->graphic->raycast_target() && it->Contains(p)) return it->graphic;
    return nullptr;
}

Button* UiSystem::ButtonAt(const Vec2& p) const {
    Button* button = nullptr;
    PointerTarget* target = nullptr;
    Route(p, button, target);
    return button;
}

GameObject* UiSystem::FindPath(World& world, const std::string& path, std::string& why) {
    std::vector<std::string> names;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/')) names.push_back(part);
    // "A//B" and "/A" hold an empty name and are refused, as is an empty path. "A/B/" passes,
    // since getline yields nothing after a final slash.
    if (names.empty() || std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.empty(); })) {
        why = "not a path of object names";
        return nullptr;
    }
    GameObject* object = world.FindRoot(names[0]);
    if (!object) {
        why = "no root object '" + names[0] + "' in the loaded scenes";
        return nullptr;
    }
    for (size_t i = 1; i < names.size(); ++i) {
        Transform* child = object->transform().Find(names[i]);
        // A child that is found but no longer alive counts as missing.
        if (!child || !child->gameObject().alive()) {
            why = "'" + PathOf(*object) + "' has no child '" + names[i] + "'";
            return nullptr;
        }
        object = &child->gameObject();
    }
    return object;
}

bool UiSystem::DrawnCenter(World& world, const std::string& path, Vec2& out, std::string& why) {
    World::CurrentScope scope(world);
    GameObject* object = FindPath(world, path, why);
    if (!object) return false;
    UiSystem* system = Of(world);
    Canvas* canvas = RootCanvasOf(*object);
    if (!system || !canvas || !object->active_in_hierarchy() || !canvas->isActiveAndEnabled()) {
        why = "the object is not shown on an active canvas";
        return false;
    }
    // Its graphic as drawn; an object without one is placed by its rectangle.
    for (const UiElement& e : CollectElements(system->CanvasesInDrawOrder()))
        if (&e.graphic->gameObject() == object) {
            out = e.rect.center();
            return true;
        }
    const RectTransform* rt = object->GetComponent<RectTransform>();
    if (!rt) {
        why = "the object has no place on the screen";
        return false;
    }
    out = rt->screen_rect().center();
    return true;
}

ClickResult UiSystem::ClickPath(World& world, const std::string& path) {
    World::CurrentScope scope(world);
    const std::string what = "ClickPath '" + path + "': ";
    std::string why;
    GameObject* object = FindPath(world, path, why);
    if (!object) return Fail(what + why);

    Button* button = object->GetComponent<Button>();
    if (!button) return Fail(what + "the object has no Button");
    if (!object->active_in_hierarchy()) return Fail(what + "the button is not active");
    if (!button->enabled()) return Fail(what + "the Button is disabled");
    if (!button->interactable()) return Fail(what + "the button is not interactable");
    Canvas* canvas = RootCanvasOf(*object);
    if (!canvas || !canvas->isActiveAndEnabled()) return Fail(what + "the button is not on an active canvas");
    // No hit-test is made here: a button covered by another graphic is still clicked. ClickAt is
    // the variant that respects what lies in front.
    button->InvokeClick();
    return {true, {}};
}

ClickResult UiSystem::ClickAt(World& world, const Vec2& p) {
    World::CurrentScope scope(world);
    const std::string what = "ClickAt " + PointText(p) + ": ";
    UiSystem* system = Of(world);
    if (!system) return Fail(what + "there is no canvas");
    // Press and release fall together at one point, so no hold is made and pointer targets get no
    // calls; a point over one ends in the failure below.
    if (Button* button = system->ButtonAt(p)) {
        button->InvokeClick();
        return {true, {}};
    }
    if (Graphic* hit = system->GraphicAt(p)) return Fail(what + "'" + PathOf(hit->gameObject()) + "' is in front and not a clickable button");
    return Fail(what + "nothing there takes clicks");
}

ClickResult UiSystem::ClickPath(const std::string& path) {
    World* world = World::Current();
    return world ? ClickPath(*world, path) : Fail("ClickPath '" + path + "': there is no world");
}

ClickResult UiSystem::ClickAt(const Vec2& p) {
    World* world = World::Current();
    return world ? ClickAt(*world, p) : Fail("ClickAt " + PointText(p) + ": there is no world");
}

}  // namespace ym
