#pragma once
// One scheduler for delayed calls and sequences, on game (scaled) time.
//
// Timed items wait in a timing wheel of 1/256 s slots reaching 16 s ahead;
// items due later wait in a 4-ary min-heap. Both are ordered by (due time,
// scheduling sequence number): items due at the same moment run in the order
// they were scheduled, wherever they waited. An entry carries everything it
// needs (owner slot and generation plus invoke epoch, or task id and
// generation), so cancelling is lazy and nothing dangles: an item whose owner
// is gone, whose owner's invoke epoch moved on, or whose sequence ended is
// dropped when it comes due. Coroutine frames come from a pool.
#include "platform/coroutine.h"
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/sequence.h"

namespace ym {

class Scheduler final : public detail::SequenceHost {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void set_now(double now) { now_ = now; }
    double now() const { return now_; }
    // A new frame at `now`: the next-frame waits asked for until here come due.
    void BeginFrame(double now);

    void ScheduleInvoke(Component* owner, void (Component::*method)(), double delay);
    void CancelInvokes(Component* owner, void (Component::*method)());
    bool IsInvoking(const Component* owner, void (Component::*method)()) const;

    // Starts a sequence owned by `owner`; it runs up to its first wait now.
    void StartSequence(Component* owner, Sequence sequence);
    // Ends every sequence of the owner (deactivation, destruction).
    void StopSequences(Component* owner);

    // Runs everything due by now(): next-frame waits asked for before this
    // frame, polled conditions, then delayed calls and timed waits in (due,
    // scheduling) order. Items scheduled while this runs wait for the next call.
    void RunDue();
    void RunEndOfFrame();

    size_t pending_items() const { return wheel_count_ + heap_.size(); }
    size_t live_sequences() const { return live_tasks_; }

    // SequenceHost
    void ResumeAfter(uint32_t task, double seconds) override;
    void ResumeNextFrame(uint32_t task) override;
    void ResumeAtEndOfFrame(uint32_t task) override;
    void ResumeWhen(uint32_t task, std::function<bool()> ready) override;

private:
    // A delayed call or a timed sequence wait.
    struct Entry {
        double due;
        uint64_t seq;
        union {
            void (Component::*method)();  // a delayed call
            void* frame;                  // a sequence: its coroutine frame, fetched ahead of its turn
        };
        uint32_t id;     // owner's handle slot, or task id
        uint32_t gen;    // owner's handle generation (0: cancelled), or task generation
        uint32_t epoch;  // owner's invoke epoch when scheduled
        bool sequence;
    };
    static bool Earlier(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    }
    struct Task {
        std::coroutine_handle<Sequence::promise_type> handle;
        Component* owner = nullptr;
        uint32_t generation = 1;
        bool live = false;
        bool stop_requested = false;  // stopped while it was running
        uint32_t owner_pos = 0;       // place in the owner's list of sequences
    };
    struct TaskRef {
        uint32_t task;
        uint32_t gen;
    };
    struct Poll {
        TaskRef ref;
        std::function<bool()> ready;
    };

    static constexpr int64_t kSlots = 4096;       // a power of two
    static constexpr double kTicksPerSecond = 256.0;
    static int64_t TickOf(double due);

    void Insert(const Entry& e);
    void PushHeap(const Entry& e);
    Entry PopHeap();
    void CollectDue();
    void RunEntry(const Entry& e);
    template <class Fn>
    void ForEachWaiting(Fn&& fn);
    void Resume(uint32_t task, uint32_t gen);
    void EndTask(uint32_t task);
    bool IsRunning(uint32_t task) const;
    bool TaskLive(uint32_t task, uint32_t gen) const {
        return task < tasks_.size() && tasks_[task].live && tasks_[task].generation == gen;
    }
    TaskRef RefOf(uint32_t task) const { return {task, tasks_[task].generation}; }

    double now_ = 0.0;
    uint64_t next_seq_ = 0;
    // Slot = tick % kSlots. A drained slot hands its buffer to the next slot
    // that fills, so buffers stay warm and stop growing once the load is known.
    std::vector<std::vector<Entry>> wheel_;
    std::vector<std::vector<Entry>> spare_buffers_;
    int64_t cursor_tick_ = 0;                // the earliest tick a wheel item may have
    size_t wheel_count_ = 0;
    std::vector<Entry> heap_;    // due beyond the wheel
    std::vector<Entry> batch_;   // due in this RunDue, in order
    std::vector<Entry> merged_;  // scratch for merging far items in
    size_t batch_pos_ = 0;       // next batch entry to run
    std::vector<Task> tasks_;
    std::vector<uint32_t> free_tasks_;
    size_t live_tasks_ = 0;
    std::vector<TaskRef> next_frame_;  // asked for in this frame
    std::vector<TaskRef> frame_due_;   // asked for before this frame
    std::vector<TaskRef> end_of_frame_;
    std::vector<Poll> polls_;
    std::vector<uint32_t> running_;  // nested resumes, innermost last
};

}  // namespace ym
