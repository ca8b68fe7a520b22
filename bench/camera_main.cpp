// Camera::main() in a scene of 2,000 objects whose main camera comes last in
// load order: the kept answer, against the search it replaces.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdio>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/engine.h"

namespace {

constexpr int kObjects = 2000;

struct Filler : ym::Component {};

struct Fixture {
    Fixture() {
        world.NewScene("bench");
        for (int i = 0; i < kObjects; ++i) world.CreateObject("o")->AddComponent<Filler>();
        ym::GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        cam->AddComponent<ym::Camera>();
        world.Frame(1 / 60.f);
    }
    ym::World world;
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_CameraMain(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(ym::Camera::main());
}

// What every call cost before the answer was kept: the search over the objects.
void BM_CameraSearch(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        ym::Camera* found = nullptr;
        for (ym::Camera* c : ym::FindObjectsOfType<ym::Camera>())
            if (c->enabled() && c->gameObject().CompareTag("MainCamera")) {
                found = c;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_CameraMain)->MinTime(0.2);
BENCHMARK(BM_CameraSearch)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
    auto times = ym_bench::RunAll(&argc, argv);
    std::printf("camera_main: search %.0f ns, %d objects\n", times.time("BM_CameraSearch"), kObjects + 1);
    std::printf("camera_main: %.1f (ns per Camera::main() call, target 100)\n", times.time("BM_CameraMain"));
    return 0;
}
