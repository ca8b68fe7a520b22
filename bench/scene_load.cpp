// Loading a scene of 10,000 objects with 3 components each through the real
// path (build list, file, registry, objects, wake-up), against a bare JSON
// parse of the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "platform/registry.h"

namespace bench {

// A nested struct, which the scene file gives as an array of four numbers.
struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

// Covers the plain field kinds: vector, float, integer, flag and string.
class Body : public ym::Component {
public:
    YM_COMPONENT(Body)
    ym::Vec3 velocity{0, 0, 0};
    float mass = 1;
    int32_t layer = 0;
    bool sleeping = false;
    std::string label;
};

// Adds a reference to another object and an array of variable length.
class Marker : public ym::Component {
public:
    YM_COMPONENT(Marker)
    std::string text;
    ym::Ref<ym::GameObject> link;
    std::vector<float> weights;
};

// Adds a reference to a component on another object, and a rotation that the file gives as three
// numbers although the field holds a quaternion.
class Linker : public ym::Component {
public:
    YM_COMPONENT(Linker)
    ym::Ref<Body> body;
    ym::Quat spin{1, 0, 0, 0};
    Tint tint;
};

}  // namespace bench

// The quoted names are the keys that Content writes under "fields". Rename one and the generated
// scene must change with it.
YM_REGISTER(bench::Body, [](auto& t) {
    t.Field("velocity", &bench::Body::velocity);
    t.Field("mass", &bench::Body::mass);
    t.Field("layer", &bench::Body::layer);
    t.Field("sleeping", &bench::Body::sleeping);
    t.Field("label", &bench::Body::label);
});
YM_REGISTER(bench::Marker, [](auto& t) {
    t.Field("text", &bench::Marker::text);
    t.Field("link", &bench::Marker::link);
    t.Field("weights", &bench::Marker::weights);
});
YM_REGISTER(bench::Linker, [](auto& t) {
    t.Field("body", &bench::Linker::body);
    t.Field("spin", &bench::Linker::spin);
    t.Field("tint", &bench::Linker::tint);
});

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kObjects = 10000;
constexpr int kChildrenPerRoot = 9;  // 1,000 roots of 10 objects

// Writes the scene and its build list to a directory of its own and deletes it on destruction. The
// process id in the name keeps simultaneous runs apart.
struct Content {
    Content() {
        dir = fs::temp_directory_path() / ("ym_scene_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir / "scenes");
        json objects = json::array();
        int id = 1;
        // Builds one object and advances the shared id, so ids run from 1 without gaps in the
        // order of the calls. n just varies position, rotation and a few field values.
        auto make = [&](int n) {
            json o = {{"id", id},
                      {"name", "Object" + std::to_string(id)},
                      {"transform", {{"position", {n * 0.5, 0.25, -n * 1.5}}, {"rotation", {0, n % 360, 0}}}}};
            // Scatters the references over the file: object 1 points to 7920, object 2 to 5839.
            // The result stays within 1 to 10,000, so every target exists, and many come later in
            // the file than the object that refers to them.
            int target = 1 + (id * 7919) % kObjects;
            o["components"] = json::array({
                {{"type", "Body"},
                 {"fields",
                  {{"velocity", {1.5, 0, -2}}, {"mass", 1200.5}, {"layer", n % 8}, {"sleeping", n % 2 == 0},
                   {"label", "body of " + std::to_string(id)}}}},
                {{"type", "Marker"},
                 {"fields", {{"text", "marker"}, {"link", {{"object", target}}}, {"weights", {0.25, 0.5, 1.0}}}}},
                {{"type", "Linker"},
                 {"fields",
                  {{"body", {{"object", target}, {"component", "Body"}}},
                   {"spin", {10, 20, 30}},
                   {"tint", {1, 0.5, 0.25, 1}}}}},
            });
            ++id;
            return o;
        };
        // The root is made before its children, so the first tree has ids 1 to 10 and the next
        // starts at 11. Both loops test id, so the total is kObjects even if that is not a
        // multiple of ten.
        for (int r = 0; id <= kObjects; ++r) {
            json root = make(r);
            json children = json::array();
            for (int c = 0; c < kChildrenPerRoot && id <= kObjects; ++c) children.push_back(make(c));
            root["children"] = std::move(children);
            objects.push_back(std::move(root));
        }
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before anything reads it.
        std::ofstream(dir / "scenes" / "Bench.json") << json{{"objects", objects}}.dump();
        std::ofstream(dir / "build.json") << R"({"scenes": ["Bench"]})";
        file = (dir / "scenes" / "Bench.json").string();
    }
    ~Content() { fs::remove_all(dir); }
    fs::path dir;
    std::string file;
};

// Both benchmarks call this before their loops, so generating the files is never timed. The
// directory is removed when the program exits.
Content& Shared() {
    static Content c;
    return c;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_BareParse(benchmark::State& state) {
    const std::string& file = Shared().file;
    for (auto _ : state) {
        // Reads the file anew in each pass, because a scene load also has to read it.
        json doc = json::parse(ReadAll(file));
        benchmark::DoNotOptimize(doc);
    }
}

void BM_SceneLoad(benchmark::State& state) {
    Content& content = Shared();
    std::string error;
    // Made once before the loop and handed to each new world.
    auto entries = ym::MakeBuildList(content.dir.string(), error);
    if (!entries) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // Making and tearing down the world is not part of a load.
        auto world = std::make_unique<ym::World>();
        world->SetBuildList(*entries);
        auto start = std::chrono::steady_clock::now();
        bool ok = world->LoadSceneNow("Bench");
        auto end = std::chrono::steady_clock::now();
        // A load that fails or creates too few objects could look fast, so it ends the benchmark
        // with an error instead of giving a time.
        if (!ok || world->object_count() != static_cast<size_t>(kObjects)) {
            state.SkipWithError(("load failed: " + world->last_load_error()).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->Iterations(10);
// Manual time restricts the result to the span around LoadSceneNow. The iteration count is fixed
// at 10, as for the bare parse.
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    auto times = ym_bench::RunAll(&argc, argv);
    double parse = times.time("BM_BareParse"), load = times.time("BM_SceneLoad");
    // Both times must be positive: parse is the divisor, and a missing result must not pass as a
    // ratio.
    if (parse > 0 && load > 0) {
        std::printf("scene load %.1f ms, bare parse %.1f ms, %d objects x 3 components\n", load, parse, kObjects);
        // Dividing by a parse from the same run makes the figure less dependent on the machine's
        // speed: 150 ms against 60 ms gives 2.50. The exit code says whether there was a result,
        // not whether the target was met.
        std::printf("scene_load: %.2f (target 3)\n", load / parse);
        return 0;
    }
    std::printf("scene_load: failed (target 3)\n");
    return 1;
}
