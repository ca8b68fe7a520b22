// The scheduler: delayed calls against a bare priority queue of the same items,
// sequences resuming on timed waits, and how the cost per item grows with the
// number of outstanding items.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "bench_support.h"
#include "engine/core/scheduler.h"
#include "engine/core/world.h"
#include "platform/engine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Target : ym::Component {
    void Fire() { ++fired; }
    long fired = 0;
    ym::Sequence Waiter(int waits, float each) {
        for (int i = 0; i < waits; ++i) co_await ym::WaitSeconds(each);
        ++finished;
    }
    long finished = 0;
};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Schedules n delayed calls with random delays in [0, 10) s, then fires them
// all through the scheduler's due pass, advancing time in frame-sized steps.
double OursSchedule(int n, std::vector<double>& delays, Target* target, ym::Scheduler& s) {
    auto t0 = Clock::now();
    s.set_now(0);
    for (int i = 0; i < n; ++i) s.ScheduleInvoke(target, static_cast<void (ym::Component::*)()>(&Target::Fire), delays[i]);
    for (double now = 0; now <= 10.0 + 1e-9; now += 0.01) {
        s.set_now(now);
        s.RunDue();
    }
    return Seconds(t0, Clock::now());
}

struct BareItem {
    double due;
    uint64_t seq;
    Target* target;
    void (Target::*method)();
};
struct BareLater {
    bool operator()(const BareItem& a, const BareItem& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
};

double BareSchedule(int n, std::vector<double>& delays, Target* target) {
    auto t0 = Clock::now();
    std::priority_queue<BareItem, std::vector<BareItem>, BareLater> q;
    uint64_t seq = 0;
    for (int i = 0; i < n; ++i) q.push({delays[i], seq++, target, &Target::Fire});
    for (double now = 0; now <= 10.0 + 1e-9; now += 0.01) {
        while (!q.empty() && q.top().due <= now + 1e-6) {
            BareItem it = q.top();
            q.pop();
            (it.target->*it.method)();
        }
    }
    return Seconds(t0, Clock::now());
}

// Cost per push+pop with `outstanding` items already waiting far in the future.
double PerItemAt(size_t outstanding, Target* target) {
    ym::Scheduler s;
    s.set_now(0);
    auto fire = static_cast<void (ym::Component::*)()>(&Target::Fire);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> far(1e7, 2e7);  // beyond the run: they only weigh on the heap
    for (size_t i = 0; i < outstanding; ++i) s.ScheduleInvoke(target, fire, far(rng));
    const int rounds = 200000;
    std::uniform_real_distribution<double> near(0.0, 0.5);
    auto t0 = Clock::now();
    double now = 0;
    for (int i = 0; i < rounds; ++i) {
        s.ScheduleInvoke(target, fire, near(rng));
        if ((i & 15) == 15) {
            now += 0.5;
            s.set_now(now);
            s.RunDue();
        }
    }
    return Seconds(t0, Clock::now()) / rounds * 1e9;
}

// Runs `sequences` sequences of `waits` timed waits each in a world of their
// own; returns the nanoseconds per resume.
double SequenceResumeNs(int sequences, int waits) {
    ym::World world;
    world.NewScene("bench");
    auto* target = world.CreateObject("t")->AddComponent<Target>();
    for (int i = 0; i < sequences; ++i) target->StartSequence(target->Waiter(waits, 0.02f * (1 + i % 5)));
    auto t0 = Clock::now();
    long frames = 0;
    while (target->finished < sequences && frames < 100000) {
        world.Frame(1 / 60.f);
        ++frames;
    }
    return Seconds(t0, Clock::now()) / (static_cast<double>(sequences) * waits) * 1e9;
}

}  // namespace

int main() {
    ym::World world;
    world.NewScene("bench");
    auto* target = world.CreateObject("t")->AddComponent<Target>();

    const int n = 1000000;
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> dist(0.0, 10.0);
    std::vector<double> delays(n);
    for (auto& d : delays) d = dist(rng);

    // 100,000 sequences, each awaiting 10 timed waits.
    const int sequences = 100000, waits = 10;
    // Interleaved repetitions, medians: a slow spell of the machine hits all three alike.
    const int reps = 5;
    auto medians = ym_bench::InterleavedMedians(reps, {
        [&] {
            ym::Scheduler s;
            return OursSchedule(n, delays, target, s);
        },
        [&] { return BareSchedule(n, delays, target); },
        [&] { return SequenceResumeNs(sequences, waits); },
    });
    const double ours = medians[0], bare = medians[1], resume_ns = medians[2];
    std::printf("delayed calls: %d scheduled and fired: ours %.1f ms, bare priority_queue %.1f ms (median of %d)\n", n,
                ours * 1e3, bare * 1e3, reps);
    std::printf("sequences: %d x %d waits: %.1f ns per resume (median of %d)\n", sequences, waits, resume_ns, reps);

    // Growth: ns per item at 10^3 .. 10^6 outstanding, against log2(n).
    double base = 0;
    double worst_ratio = 0;
    for (size_t outstanding : {size_t(1000), size_t(10000), size_t(100000), size_t(1000000)}) {
        double ns = PerItemAt(outstanding, target);
        if (base == 0) base = ns / std::log2(1000.0);
        double ratio = (ns / std::log2(static_cast<double>(outstanding))) / base;
        worst_ratio = std::max(worst_ratio, ratio);
        std::printf("outstanding %7zu: %.1f ns per item (per log2 n, relative to 10^3: %.2f)\n", outstanding, ns, ratio);
    }
    std::printf("scheduler growth: %.2f (target: cost per item over log2 n at most 2x its value at 10^3, i.e. no worse than log n)\n",
                worst_ratio);
    std::printf("scheduler: %.2f (target 1.0; ours / bare priority_queue for %d delayed calls)\n", ours / bare, n);
    std::printf("scheduler resume: %.1f (ns per sequence resume, target 50)\n", resume_ns);
    return 0;
}
