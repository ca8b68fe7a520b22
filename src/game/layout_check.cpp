/*
 * Loads scenes headless, lays their UI out at given screen sizes and collects a line of text for
 * each layout problem. CheckLayout reads the arguments, loads the content library and makes the
 * offscreen renderer whose fonts measure text. For each size and scene, CheckScene then builds a
 * fresh World over an in-memory prefs store, steps it and hands the settled UI to a Checker. One
 * problems list passes by reference through every check, and its being empty or not decides the
 * exit code.
 */
#include "game/layout_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "engine/core/fault.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/gl/ui_renderer.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "course/located_stop.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "platform/drive.h"

namespace ym::app {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The smallest side of anything a finger presses, in pixels at a screen 1080 pixels high.
constexpr float kTouchSize = 96.0f;
// The standard banner on a screen 360 units high, scaled to the screen (as the ad overlay draws it).
constexpr float kBannerWidth = 320.0f, kBannerHeight = 50.0f, kBannerScreen = 360.0f;
// The level's readouts that must stay clear of the banner.
constexpr const char* kReadouts[] = {"Timer", "TimerPlate", "Distance", "DistancePlate", "DistanceIcon"};

// In pixels. A Size that ParseSize accepted has both sides from 16 to 16384, so later divisions
// and scaling never meet a zero or negative screen.
struct Size {
    int width = 0, height = 0;
};

// Splits at the first 'x' and needs both halves to be whole numbers: "1920x1080" gives 1920 and
// 1080, while "1920x", "1920x1080x2" and " 1920x1080" fail. On failure `out` may already hold the
// width, so use it only after true.
bool ParseSize(const std::string& text, Size& out) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](const char* b, const char* e, int& v) {
        auto r = std::from_chars(b, e, v);
        // from_chars reports overflow through ec, and the test of r.ptr rejects trailing
        // characters such as the "p" of "1080p". A minus sign parses, but the range test then
        // refuses the number.
        return r.ec == std::errc() && r.ptr == e && v >= 16 && v <= 16384;
    };
    return number(text.data(), text.data() + x, out.width) && number(text.data() + x + 1, text.data() + text.size(), out.height);
}

// Rounds to whole pixels for the reports; the tests themselves use the unrounded rect.
std::string RectText(const UiRect& r) {
    char t[96];
    std::snprintf(t, sizeof t, "(%.0f, %.0f, %.0f x %.0f)", r.x, r.y, r.width, r.height);
    return t;
}

// The shared area in square pixels. For (0, 0, 100 x 50) and (90, 40, 100 x 50) both w and h are
// 10, giving 100. Rects that merely touch give 0.
float Overlap(const UiRect& a, const UiRect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides must be positive: for rects apart in both directions w and h are negative, and
    // their product would look like an overlap.
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// Shared edges count as inside, so two equal rects contain each other.
bool Contains(const UiRect& outer, const UiRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The bounding box, gaps included: (0, 0, 10 x 10) and (30, 0, 10 x 10) give (0, 0, 40 x 10).
UiRect Union(const UiRect& a, const UiRect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// What a hit on this graphic presses: the nearest live button or pointer target
// on the way up to its canvas, as the UI routes it; nullptr for a blocker.
const Component* OwnerOf(const Graphic& g) {
    const Canvas* canvas = RootCanvasOf(g.gameObject());
    // On each object pointer targets are asked before buttons, so a live target wins over a button
    // beside it.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        for (PointerTarget* p : t->gameObject().GetComponents<PointerTarget>())
            if (p->isActiveAndEnabled()) return p;
        // A live button that is not interactable ends the walk with nullptr; the press does not
        // pass on to a parent.
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) return b->interactable() ? b : nullptr;
        // Tested after the canvas object's own components, so a button or target on the canvas
        // itself still counts. Without a root canvas the walk runs up to the topmost parent.
        if (canvas && &t->gameObject() == &canvas->gameObject()) break;
    }
    return nullptr;
}

// Matches the icon object itself, not its children.
bool FollowsTheWorld(const GameObject& o) {
    for (const LocatedStop* stop : FindObjectsOfType<LocatedStop>())
        if (stop->onScreenIcon.get() == &o) return true;
    return false;
}

// The search starts at the object itself, so an object with that name counts as under it.
bool UnderNamed(const GameObject& object, const char* name) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().name() == name) return true;
    return false;
}

// Checks one screen size. It keeps references to the renderer and the problems list, which must
// both outlive it, and the size must be the one the world was laid out at.
class Checker {
public:
    Checker(gl::UiRenderer& ui, Size size, std::vector<std::string>& problems) : ui_(ui), size_(size), problems_(problems) {}

    // One layout of the world's UI; `what` names the scene and the state.
    void Check(World& world, const std::string& what, bool level) {
        UiSystem* system = UiSystem::Of(world);
        if (!system) return;
        const auto elements = CollectElements(system->CanvasesInDrawOrder());
        const float w = static_cast<float>(size_.width), h = static_cast<float>(size_.height);
        const std::string at = std::to_string(size_.width) + "x" + std::to_string(size_.height) + " " + what + ": ";
        // The map is keyed by address, so walking it would give an order that can change from run
        // to run. `order` keeps the controls as first met, which keeps the reports in a steady
        // order.
        std::map<const Component*, UiRect> owners;
        std::vector<const Component*> order;
        for (const UiElement& e : elements) {
            const GameObject& o = e.graphic->gameObject();
            const UiRect& r = e.rect;
            // A fully transparent graphic is skipped here altogether, so it adds nothing to its
            // control's touch area either.
            if (e.graphic->color().a <= 0.0f) continue;
            // One pixel of tolerance: an element starting at x = -0.5 passes, one at x = -2 is
            // reported.
            constexpr float kSlack = 1.0f;
            // A backdrop that covers the whole screen may run past its edges, and
            // the objective marker over the target follows it out of sight.
            const bool backdrop = r.x <= 0.0f && r.y <= 0.0f && r.x + r.width >= w && r.y + r.height >= h;
            if (!backdrop && !FollowsTheWorld(o) && (r.x < -kSlack || r.y < -kSlack || r.x + r.width > w + kSlack || r.y + r.height > h + kSlack))
                Report(at + PathOf(o) + " " + RectText(r) + " leaves the screen");
            if (const auto* text = dynamic_cast<const Text*>(e.graphic); text && !text->text().empty()) {
                // The width is measured line by line, since a line break in the text starts a new
                // line and only the longest one has to fit.
                std::istringstream lines(text->text());
                std::string line;
                while (std::getline(lines, line)) {
                    // The font size is multiplied by the element's scale so that the measured
                    // width is in the same pixels as the rect.
                    const float width = ui_.TextWidth(line, static_cast<float>(text->font_size()) * e.scale, text->font());
                    if (width > r.width + kSlack) {
                        Report(at + PathOf(o) + " text \"" + line + "\" is " + std::to_string(static_cast<int>(width)) +
                               " px wide in a rect of " + std::to_string(static_cast<int>(r.width)));
                        // One report for a text is enough, so the first line that is too wide ends
                        // its check.
                        break;
                    }
                }
            }
            if (!e.graphic->raycast_target()) continue;
            const Component* owner = OwnerOf(*e.graphic);
            if (!owner) continue;
            // emplace leaves an existing entry alone. Several graphics can press one control, and
            // its touch area grows to the box around them all.
            auto [it, fresh] = owners.emplace(owner, r);
            if (fresh) order.push_back(owner);
            else it->second = Union(it->second, r);
        }
        // Scales with the screen height, less half a pixel for rounding: 95.5 at 1080 high and
        // 63.5 at 720. The report prints it cut to a whole number, 95 or 63.
        const float thumb = kTouchSize * h / 1080.0f - 0.5f;
        for (size_t i = 0; i < order.size(); ++i) {
            // Each key in `order` was put into the map first, so this lookup inserts nothing.
            // Pairs are compared once, the earlier control with the later ones.
            const UiRect& a = owners[order[i]];
            const std::string name = PathOf(order[i]->gameObject());
            if (std::min(a.width, a.height) < thumb)
                Report(at + name + " " + RectText(a) + " is smaller than a thumb (" + std::to_string(static_cast<int>(thumb)) + " px)");
            // A card laid over others (a tap-to-close panel) covers them whole: that is
            // no overlap, the card alone takes the touches.
            for (size_t j = i + 1; j < order.size(); ++j)
                if (const UiRect& b = owners[order[j]]; Overlap(a, b) > 1.0f && !Contains(a, b) && !Contains(b, a)) Report(at + name + " overlaps " + PathOf(order[j]->gameObject()));
        }
        if (!level) return;
        // The level's banner, top left.
        const float bh = kBannerHeight * h / kBannerScreen, bw = kBannerWidth * h / kBannerScreen;
        // y grows upwards, so the top strip starts at h - bh. Both sides follow the height: on a
        // screen 1080 high the banner is 960 x 150 and starts at y = 930.
        const UiRect banner{0.0f, h - bh, bw, bh};
        // Goes by single graphics rather than by joined touch areas, so a control is reported for
        // the graphic that actually lies under the banner.
        for (const UiElement& e : elements) {
            const GameObject& o = e.graphic->gameObject();
            // The name alone is not enough: a "Timer" outside InGameUI is not an in-level readout.
            const bool readout = std::any_of(std::begin(kReadouts), std::end(kReadouts), [&](const char* n) { return o.name() == n; }) &&
                                 UnderNamed(o, "InGameUI");
            const bool control = e.graphic->raycast_target() && OwnerOf(*e.graphic);
            if ((readout || control) && Overlap(e.rect, banner) > 1.0f)
                Report(at + PathOf(o) + " " + RectText(e.rect) + " is under the banner " + RectText(banner));
        }
    }

private:
    // Drops a line that is already listed. The text includes size, scene and state, so the same
    // fault under another control scheme stays a separate problem.
    void Report(std::string line) {
        if (std::find(problems_.begin(), problems_.end(), line) == problems_.end()) problems_.push_back(std::move(line));
    }

    gl::UiRenderer& ui_;
    Size size_;
    std::vector<std::string>& problems_;
};

// Each call gets its own store and world, so nothing one scene or size changes reaches the next
// check.
void CheckScene(ContentLibrary& library, const std::string& scene, Size size, gl::UiRenderer& ui,
                std::vector<std::string>& problems) {
    // Declared before the world that refers to it, so it is destroyed after it. The keys are set
    // before the scene loads, so its first frames already find them.
    MemoryPrefsStore prefs;
    prefs.SetInt(keys::PrivacyPolicy, 1);
    prefs.SetInt(keys::setPrivacyPolicy, 0);
    prefs.SetInt(keys::TotalUnlockLevels, 1);
    {
        World world;
        world.Install<PrefsStore>(prefs);
        world.app().headless = true;
        // The screen size has to be in place before the load, so that the first layout already
        // uses it.
        world.app().screen_width = size.width;
        world.app().screen_height = size.height;
        PhysicsWorld::Of(world);
        world.SetBuildList(library.MakeBuildEntries());
        if (!world.LoadSceneNow(scene)) {
            // A scene that fails to load counts as a problem and the remaining scenes are still
            // checked.
            problems.push_back(scene + ": does not load: " + world.last_load_error());
        } else {
            // FindObjectsOfType in FollowsTheWorld takes no world argument, so this world is made
            // the current one for the checks.
            World::CurrentScope current(world);
            Checker checker(ui, size, problems);
            world.Frame(kFrame);
            world.Frame(kFrame);
            const Scene* active = world.active_scene();
            const std::string name = active ? active->name() : scene;
            const bool level = scenes::LevelNumber(name).has_value();
            checker.Check(world, name, level);
            // The control schemes are checked only once the start button has been clicked; other
            // scenes end after the first check.
            if (level && UiSystem::ClickPath(world, "Canvas/MissionPanel/StartButton")) {
                world.RunSeconds(1.5, kFrame);
                // All four schemes are tried in the same running level, one after another. The
                // frame after each change lets the UI take up the new scheme before it is looked
                // at.
                for (ControlType type : {ControlType::TouchButtons, ControlType::Tilt, ControlType::SteeringWheel, ControlType::Joystick}) {
                    DriveSettings::Of(world).controlType = type;
                    world.Frame(kFrame);
                    checker.Check(world, name + " with the " + std::to_string(static_cast<int>(type)) + " controls", true);
                }
            }
        }
    }
}

}  // namespace

// Every refusal returns 2 before any scene is loaded, so 1 always means that the checks ran and
// found something.
int CheckLayout(const std::vector<std::string>& args, const std::string& default_content) {
    std::string dir = default_content;
    std::vector<Size> sizes;
    std::vector<std::string> only;
    bool dir_given = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--size" || a == "--scene") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "yardmaster: check-layout: %s needs a value\n", a.c_str());
                return 2;
            }
            // The value is taken whatever it looks like, and ++i keeps it from being read again as
            // an argument.
            const std::string& v = args[++i];
            Size s;
            if (a == "--scene") only.push_back(v);
            else if (ParseSize(v, s)) sizes.push_back(s);
            else {
                std::fprintf(stderr, "yardmaster: check-layout: --size needs WxH (16 to 16384 each), not '%s'\n", v.c_str());
                return 2;
            }
        } else if (!dir_given && !a.empty() && a[0] != '-') {
            // The first bare argument replaces the default directory; a second one ends in the
            // error below.
            dir = a;
            dir_given = true;
        } else {
            std::fprintf(stderr, "yardmaster: check-layout: unexpected '%s' (check-layout [DIR] --size WxH ... [--scene NAME ...])\n", a.c_str());
            return 2;
        }
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "yardmaster: check-layout needs at least one --size WxH\n");
        return 2;
    }
    std::string error;
    std::shared_ptr<ContentLibrary> library = LoadContentLibrary(dir, error);
    if (!library) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return 2;
    }
    // Text is measured with the renderer's own fonts.
    auto context = gl::OffscreenContext::Create(error);
    // The context is declared first and so outlives the renderer. If it could not be made, no
    // renderer is tried and `error` still holds the context's reason.
    auto renderer = context ? gl::FrameRenderer::Create(error) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "yardmaster: check-layout cannot measure text: %s\n", error.c_str());
        return 2;
    }
    // Scenes run in the order of the build list, whatever the order of the --scene options, and a
    // scene named twice runs once.
    std::vector<std::string> scenes;
    for (const BuildEntry& e : library->MakeBuildEntries())
        if (only.empty() || std::find(only.begin(), only.end(), e.name) != only.end()) scenes.push_back(e.name);
    // One unknown name stops the whole run, so a misspelt --scene cannot pass as a check without
    // problems.
    for (const std::string& name : only)
        if (std::find(scenes.begin(), scenes.end(), name) == scenes.end()) {
            std::fprintf(stderr, "yardmaster: check-layout: no scene '%s' in the build list\n", name.c_str());
            return 2;
        }
    std::vector<std::string> problems;
    // Grouped by size, with a new world for each pair: 3 scenes at 2 sizes make 6 loads.
    for (const Size& size : sizes)
        for (const std::string& scene : scenes) CheckScene(*library, scene, size, renderer->ui(), problems);
    for (const std::string& p : problems) std::printf("%s\n", p.c_str());
    std::printf("check-layout: %zu scenes at %zu sizes, %zu problems\n", scenes.size(), sizes.size(), problems.size());
    return problems.empty() ? 0 : 1;
}

}  // namespace ym::app
