// Instance() of a manager type that has no live component in a scene of 2,000
// objects: answered from the world's count without a search. The full search
// it replaces and a cached hit are measured beside it.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdio>

#include "engine/core/world.h"
#include "platform/engine.h"

namespace {

constexpr int kObjects = 2000;

struct Present : ym::Component, ym::InstanceAccessor<Present> {};
struct Absent : ym::Component, ym::InstanceAccessor<Absent> {};
struct Filler : ym::Component {};
struct OtherFiller : ym::Component {};

struct Fixture {
    Fixture() {
        world.NewScene("bench");
        for (int i = 0; i < kObjects; ++i) {
            ym::GameObject* o = world.CreateObject("o");
            o->AddComponent<Filler>();
            o->AddComponent<OtherFiller>();
        }
        world.CreateObject("present")->AddComponent<Present>();  // last: a search walks everything
        world.Frame(1 / 60.f);
    }
    ym::World world;
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_InstanceMiss(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(Absent::Instance());
}

void BM_InstanceHit(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(Present::Instance());
}

void BM_FullSearchMiss(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(ym::FindObjectOfType<Absent>());
}

BENCHMARK(BM_InstanceMiss)->MinTime(0.2);
BENCHMARK(BM_InstanceHit)->MinTime(0.2);
BENCHMARK(BM_FullSearchMiss)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv) {
    auto times = ym_bench::RunAll(&argc, argv);
    std::printf("instance_miss: hit %.1f ns, full search %.0f ns, %d objects\n", times.time("BM_InstanceHit"),
                times.time("BM_FullSearchMiss"), kObjects + 1);
    std::printf("instance_miss: %.1f (ns per Instance() call for a type with no live instance, target 100)\n",
                times.time("BM_InstanceMiss"));
    return 0;
}
