// One frame of a level-like scene drawn offscreen at 1280x720 (EGL, Mesa's
// software rasteriser here): ground and road, 500 trees in 20 groups, 20
// buildings, 30 traffic cars, the truck and the in-level UI. Run once with the
// tree groups merged (two draw calls a group) and once with separate trees.
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "engine/core/world.h"
#include "engine/render/gl/frame_renderer.h"
#include "engine/render/gl/offscreen_context.h"
#include "engine/render/material.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/combine_children_new.h"

namespace {

using namespace ym;

constexpr int kWidth = 1280, kHeight = 720;
// 20 groups of 25 make the 500 trees.
constexpr int kTreeGroups = 20, kTreesPerGroup = 25, kBuildings = 20, kCars = 30;

// Members are destroyed in reverse order, so the target and renderer release their GL objects
// while the context still exists. Keep the context first.
struct Gl {
    std::unique_ptr<gl::OffscreenContext> context;
    std::unique_ptr<gl::FrameRenderer> renderer;
    std::unique_ptr<gl::OffscreenTarget> target;
    std::string error;
};

// Built on the first call and shared by all three benchmarks. Each step runs if the one before it
// succeeded, so a null renderer covers a failed context too, and a renderer implies a target. That
// is why Frame tests the renderer alone.
Gl& Shared() {
    static Gl g = [] {
        Gl s;
        s.context = gl::OffscreenContext::Create(s.error);
        if (s.context) s.renderer = gl::FrameRenderer::Create(s.error);
        if (s.renderer) s.target = std::make_unique<gl::OffscreenTarget>(kWidth, kHeight);
        return s;
    }();
    return g;
}

// Creates one drawable object, placed relative to its parent, or as a root when the parent is
// null. An empty shape leaves the mesh to be supplied later: by set_shared_mesh for buildings and
// cars, by the combiner for tree groups.
GameObject* Draw(World& w, const std::string& name, Transform* parent, const std::string& shape,
                 std::vector<std::string> materials, Vec3 at, Vec3 scale, Quat rot = math::Identity()) {
    GameObject* o = w.CreateObject(name, parent);
    o->transform().set_local_position(at);
    o->transform().set_local_rotation(rot);
    o->transform().set_local_scale(scale);
    o->AddComponent<MeshFilter>()->mesh.path = shape;
    auto* r = o->AddComponent<MeshRenderer>();
    for (auto& m : materials) r->materials.push_back(MaterialRef{m, ""});
    return o;
}

// A built-in shape in one vertex colour, placed: parts of a procedural model.
CombineInstance Painted(const char* shape, const char* srgb, Vec3 at, Vec3 scale, Quat rot = math::Identity()) {
    // Copies the built-in mesh before colouring it, so other users of that shape keep their own
    // colours. Both the shape and the colour are dereferenced without a check, so they must be a
    // known name and a valid hex string.
    auto m = std::make_shared<Mesh>(*BuiltinMesh(shape));
    m->colors.assign(m->vertices.size(), *ParseHexColor(srgb));
    return {m, math::TRS(at, rot, scale)};
}

// Merges three body parts and four wheels into one mesh. The colours sit in the vertices, so a
// whole car needs a single material.
std::shared_ptr<const Mesh> CarMesh(const char* body) {
    std::vector<CombineInstance> parts = {
        Painted("roundedbox", body, {0, 0.7f, 0}, {1.8f, 0.7f, 4.2f}),
        Painted("roundedbox", body, {0, 1.3f, -0.3f}, {1.6f, 0.6f, 2.2f}),
        Painted("box", "#9CC7E6", {0, 1.3f, 0.82f}, {1.5f, 0.45f, 0.05f}),
    };
    // Two x values times two z values give four wheels. The turn of 90 degrees about z lays the
    // cylinder on its side along the axle, and the height of 0.35 is half the 0.7 diameter, so the
    // wheel touches the ground.
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.3f, 1.3f})
            parts.push_back(Painted("cylinder", "#2A2B2E", {x, 0.35f, z}, {0.7f, 0.12f, 0.7f}, math::Euler(0, 0, 90)));
    return CombineMeshes(parts, true);
}

// The wall box is 5 high and centred at 2.5, so it stands on y = 0. The roof, 0.4 thick at 5.2,
// starts at its top. The door is centred at 5.01, just past the wall face at 5, so that its front
// is not hidden in the wall.
std::shared_ptr<const Mesh> BuildingMesh() {
    return CombineMeshes({Painted("box", "#A7A9A6", {0, 2.5f, 0}, {8, 5, 10}),
                          Painted("box", "#8C4B3A", {0, 5.2f, 0}, {8.6f, 0.4f, 10.6f}),
                          Painted("box", "#3C3F44", {0, 1.1f, 5.01f}, {2.4f, 2.2f, 0.05f})},
                         true);
}

void AddUi(World& w) {
    GameObject* canvas = w.CreateObject("Canvas");
    canvas->AddComponent<Canvas>()->set_match_width_or_height(0.5f);
    // Both anchors are the same point, so the size delta is the element's full size and the
    // position is an offset from that point. With anchor {0.5, 1} and offset {0, -70}, an element
    // hangs 70 units below the middle of the top edge.
    auto element = [&](const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = w.CreateObject(name, &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->set_anchor_min(anchor);
        rt->set_anchor_max(anchor);
        rt->set_anchored_position(pos);
        rt->set_size_delta(size);
        return o;
    };
    auto text = [&](const char* name, Vec2 anchor, Vec2 pos, const char* s, int size) {
        auto* t = element(name, anchor, pos, {500, 100})->AddComponent<Text>();
        t->set_text(s);
        t->set_font_size(size);
        t->set_alignment(TextAnchor::MiddleCenter);
    };
    text("Countdown", {0.5f, 1}, {0, -70}, "01:25", 72);
    text("Purse", {1, 1}, {-200, -70}, "12500", 52);
    element("Coin", {1, 1}, {-420, -70}, {72, 72})->AddComponent<Image>()->set_sprite(SpriteRef{"builtin:circle", ""});
    // Anchored to the bottom left corner. Centres 200 apart and a width of 170 leave a gap of 30
    // between the buttons.
    for (auto [name, x] : {std::pair{"Left", 140.0f}, std::pair{"Right", 340.0f}}) {
        GameObject* b = element(name, {0, 0}, {x, 140}, {170, 170});
        auto* img = b->AddComponent<Image>();
        img->set_sprite(SpriteRef{"builtin:rounded", ""});
        img->set_color({0.05f, 0.06f, 0.08f, 0.6f});
        b->AddComponent<Button>()->set_target_graphic(img);
    }
    // Anchored to the bottom right corner, so x is negative: Gas at -140 is nearer the edge than
    // Brake at -340.
    for (auto [name, x] : {std::pair{"Brake", -340.0f}, std::pair{"Gas", -140.0f}}) {
        GameObject* b = element(name, {1, 0}, {x, 140}, {170, 200});
        auto* img = b->AddComponent<Image>();
        img->set_sprite(SpriteRef{"builtin:rounded", ""});
        img->set_color({0.05f, 0.06f, 0.08f, 0.6f});
        b->AddComponent<Button>()->set_target_graphic(img);
    }
}

// The values index g_reports here and the names and times in main. Reordering them means
// reordering those arrays.
enum class Trees { None, Separate, Merged };

// The mode changes nothing but the trees; everything else is built the same way. That is what lets
// main subtract the treeless frame to find the cost of the trees.
std::unique_ptr<World> BuildLevel(Trees trees_mode) {
    const bool combine = trees_mode == Trees::Merged;
    auto w = std::make_unique<World>();
    w->app().screen_width = kWidth;
    w->app().screen_height = kHeight;
    w->NewScene("Level");
    GameObject* cam = w->CreateObject("Main Camera");
    cam->set_tag("MainCamera");
    cam->AddComponent<Camera>();
    cam->transform().SetPositionAndRotation(Vec3(0, 3.2f, -7), math::Euler(12, 0, 0));
    w->CreateObject("Sun")->AddComponent<Light>();
    w->FindRoot("Sun")->transform().set_rotation(math::Euler(42, -35, 0));
    // The road is 1 thick and centred at -0.5, so its top lies at y = 0. The grass sits 0.01
    // lower, so the two surfaces do not fight for the same depth.
    Draw(*w, "Grass", nullptr, "builtin:plane", {"builtin:grass"}, {0, -0.01f, 150}, {60, 1, 60});
    Draw(*w, "Road", nullptr, "builtin:box", {"builtin:asphalt"}, {0, -0.5f, 150}, {12, 1, 600});

    // Trees in groups along both sides of the road.
    for (int g = 0; trees_mode != Trees::None && g < kTreeGroups; ++g) {
        // Even groups go left, odd ones right, while z advances by 14 per group: from 10 for the
        // first to 276 for the last.
        const float side = g % 2 ? 1.0f : -1.0f;
        const Vec3 centre(side * 24.0f, 0, 10.0f + 14.0f * static_cast<float>(g));
        std::vector<GameObject*> trees;
        for (int i = 0; i < kTreesPerGroup; ++i) {
            GameObject* t = w->CreateObject("Tree");
            // A grid of five by five around the centre, with a small sideways shift so the rows
            // are not straight. For i = 7, x is 2 * 3.2 - 6.4 + 0.4 = 0.4 and z is 1 * 2.8 - 5.6 =
            // -2.8. The row relies on i / 5 being integer division.
            t->transform().set_position(centre + Vec3(static_cast<float>(i % 5) * 3.2f - 6.4f + (i % 3) * 0.4f, 0,
                                                      static_cast<float>(i / 5) * 2.8f - 5.6f));
            Draw(*w, "Trunk", &t->transform(), "builtin:cylinder", {"builtin:Wood"}, {0, 1, 0}, {0.35f, 1, 0.35f});
            Draw(*w, "Crown", &t->transform(), "builtin:sphere", {"builtin:Leaf"}, {0, 2.9f, 0}, {2.2f, 2.6f, 2.2f});
            trees.push_back(t);
        }
        // Separate mode stops here, with a trunk and a crown renderer for every tree.
        if (!combine) continue;
        GameObject* merged = Draw(*w, "Group", nullptr, "", {"builtin:Leaf", "builtin:Wood"}, centre, {1, 1, 1});
        // The combiner gets its trees and its output object after it is added. This works because
        // it starts in the Frame call at the end of BuildLevel, so that call must stay after this
        // loop.
        auto* c = w->CreateObject("Combiner")->AddComponent<CombineChildrenNew>();
        for (GameObject* t : trees) c->treesArray.emplace_back(t);
        c->combinedObj.Reset(merged);
    }
    // One mesh serves all the buildings, so it is built once outside the loop.
    auto building = BuildingMesh();
    for (int b = 0; b < kBuildings; ++b) {
        const float side = b % 2 ? -1.0f : 1.0f;
        GameObject* o = Draw(*w, "Building", nullptr, "", {"builtin:vertexcolor"},
                             {side * 13.0f, 0, 20.0f + 15.0f * static_cast<float>(b)}, {1, 1, 1}, math::Euler(0, side * 90, 0));
        o->GetComponent<MeshFilter>()->set_shared_mesh(building);
    }
    const char* bodies[] = {"#C8322B", "#2F6DB5", "#E8862A", "#3F9A4A", "#F4F4F0"};
    // One mesh per colour, shared by the cars through i % 5: 30 cars, six of each colour.
    std::shared_ptr<const Mesh> cars[5];
    for (int i = 0; i < 5; ++i) cars[i] = CarMesh(bodies[i]);
    for (int i = 0; i < kCars; ++i) {
        // Odd cars take the lane at positive x and keep their heading; even cars take the other
        // lane and are turned round by 180 degrees.
        const float lane = i % 2 ? 2.8f : -2.8f;
        GameObject* o = Draw(*w, "AICar", nullptr, "", {"builtin:vertexcolor"},
                             {lane, 0, 12.0f + 9.0f * static_cast<float>(i)}, {1, 1, 1}, math::Euler(0, lane > 0 ? 0 : 180, 0));
        o->GetComponent<MeshFilter>()->set_shared_mesh(cars[i % 5]);
    }
    GameObject* truck = w->CreateObject("Truck");
    Draw(*w, "Body", &truck->transform(), "builtin:roundedbox", {"builtin:blue"}, {0, 0.95f, -0.6f}, {2.4f, 0.9f, 4.6f});
    Draw(*w, "Cab", &truck->transform(), "builtin:roundedbox", {"builtin:blue"}, {0, 2.0f, 2}, {2.3f, 1.5f, 2});
    for (float x : {-1.12f, 1.12f})
        for (float z : {-2.2f, 2.2f})
            Draw(*w, "Wheel", &truck->transform(), "builtin:cylinder", {"builtin:tyre"}, {x, 0.5f, z}, {1, 0.25f, 1},
                 math::Euler(0, 0, 90));
    AddUi(*w);
    w->Frame(1.0f / 60.0f);  // starts the combiners
    return w;
}

// Outlives the benchmarks, so main can read the draw call counts after they have run.
FrameReport g_reports[3];  // by Trees

void Frame(benchmark::State& state, Trees trees) {
    Gl& g = Shared();
    if (!g.renderer) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    auto world = BuildLevel(trees);
    g.renderer->Render(*world, g.target->framebuffer(), kWidth, kHeight, {false, true});  // uploads, font atlases
    FrameReport& kept = g_reports[static_cast<int>(trees)];
    for (auto _ : state) {
        const FrameReport& r = g.renderer->Render(*world, g.target->framebuffer(), kWidth, kHeight, {false, true});
        // The renderer's own measurement is what gets reported, converted from milliseconds to the
        // seconds the library expects: 12 ms becomes 0.012. Work in this loop outside that
        // measurement does not count.
        state.SetIterationTime(r.frame_ms / 1000.0);
        // Each pass overwrites the slot, so the last frame's report remains.
        kept = r;
    }
    state.counters["draw_calls"] = kept.draw_calls;
    state.counters["triangles"] = static_cast<double>(kept.triangles);
}

void BM_FrameSeparateTrees(benchmark::State& state) { Frame(state, Trees::Separate); }
void BM_FrameCombinedTrees(benchmark::State& state) { Frame(state, Trees::Merged); }
// The same level without trees: what the rest of the frame costs.
void BM_FrameNoTrees(benchmark::State& state) { Frame(state, Trees::None); }

// UseManualTime makes the library use the values passed to SetIterationTime instead of its own
// clock.
BENCHMARK(BM_FrameSeparateTrees)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FrameCombinedTrees)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_FrameNoTrees)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    auto times = ym_bench::RunAll(&argc, argv);
    const double separate = times.time("BM_FrameSeparateTrees"), combined = times.time("BM_FrameCombinedTrees");
    const double bare = times.time("BM_FrameNoTrees");
    // A time of zero or less counts as no result. The treeless run is not required here, since it
    // feeds just the extra figures below.
    if (separate <= 0 || combined <= 0) {
        std::printf("render_trees: failed (target 0.5)\nrender_draw_calls: failed (target 150)\n");
        return 1;
    }
    const Trees shown[] = {Trees::Separate, Trees::Merged, Trees::None};
    const char* names[] = {"no", "separate", "merged"};
    // Ordered by the values of Trees, like names, and not by the order of printing in shown.
    const double ms[] = {bare, separate, combined};
    for (Trees t : shown) {
        const int i = static_cast<int>(t);
        const FrameReport& r = g_reports[i];
        std::printf("%s trees: %.2f ms, %d draw calls (camera %d, shadow %d, UI %d), %ld triangles\n", names[i], ms[i],
                    r.draw_calls, r.scene_draw_calls, r.shadow_draw_calls, r.ui_draw_calls, r.triangles);
    }
    const FrameReport& sep = g_reports[static_cast<int>(Trees::Separate)];
    const FrameReport& mer = g_reports[static_cast<int>(Trees::Merged)];
    // Taking off the treeless frame's calls leaves those caused by the trees. If it needed 200 and
    // the separate level 1200, the trees would account for 1000.
    const int base = g_reports[static_cast<int>(Trees::None)].draw_calls;
    const int separate_calls = sep.draw_calls - base, merged_calls = mer.draw_calls - base;
    std::printf("tree draw calls (camera and shadow passes): %d separate, %d merged (%.1fx fewer)\n", separate_calls,
                merged_calls, merged_calls > 0 ? static_cast<double>(separate_calls) / merged_calls : 0.0);
    // Without a positive difference the ratio would divide by zero or change sign, so the line is
    // left out.
    if (bare > 0 && separate > bare)
        std::printf("the trees' own time: %.2f ms separate, %.2f ms merged (%.2f)\n", separate - bare, combined - bare,
                    (combined - bare) / (separate - bare));
    // A ratio of whole frames, not of the trees alone. With 4 ms bare, 10 separate and 6 merged,
    // this prints 0.60, while the trees' own ratio above is 2 / 6 = 0.33. Missing the target does
    // not change the exit code.
    std::printf("render_trees: %.2f (target 0.5)\n", combined / separate);
    // What the player's view costs: the camera pass and the UI; the shadow pass is listed above.
    std::printf("render_draw_calls: %d (target 150)\n", mer.scene_draw_calls + mer.ui_draw_calls);
    return 0;
}
