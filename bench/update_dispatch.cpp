// Per-frame Update dispatch over 10,000 components, against a plain loop of
// virtual calls over the same objects. Half the components define no Update
// and must cost nothing.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdio>
#include <vector>

#include "engine/core/world.h"
#include "platform/engine.h"

namespace {

constexpr int kComponents = 10000;

struct Ticking : ym::Component {
    void Update() override { ++ticks; }
    long ticks = 0;
};
struct Idle : ym::Component {};

struct Fixture {
    Fixture() {
        world.NewScene("bench");
        world.set_fixed_delta_time(1e9f);  // keep fixed steps out of the measurement
        for (int i = 0; i < kComponents; ++i) {
            ym::GameObject* o = world.CreateObject("o");
            ticking.push_back(o->AddComponent<Ticking>());
            o->AddComponent<Idle>();
        }
        world.Frame(1 / 60.f);  // Start everything
    }
    ym::World world;
    std::vector<Ticking*> ticking;
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_EngineFrame(benchmark::State& state) {
    auto& f = Shared();
    for (auto _ : state) f.world.Frame(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_PlainVirtualLoop(benchmark::State& state) {
    auto& f = Shared();
    std::vector<ym::Component*> plain(f.ticking.begin(), f.ticking.end());
    for (auto _ : state) {
        for (ym::Component* c : plain) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

BENCHMARK(BM_EngineFrame)->MinTime(0.3);
BENCHMARK(BM_PlainVirtualLoop)->MinTime(0.3);

}  // namespace

int main(int argc, char** argv) {
    auto times = ym_bench::RunAll(&argc, argv);
    // Medians of the interleaved repetitions.
    double engine = times.time("BM_EngineFrame"), plain = times.time("BM_PlainVirtualLoop");
    if (plain > 0) {
        // The engine frame includes everything else a frame does with nothing to do.
        std::printf("update_dispatch: %.2f (target 1.2; engine frame %.1f us, plain loop %.1f us, %d components of which %d define Update, median of interleaved repetitions)\n",
                    engine / plain, engine / 1000.0, plain / 1000.0,
                    2 * kComponents, kComponents);
    }
    return 0;
}
