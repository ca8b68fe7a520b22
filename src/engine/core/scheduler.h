#pragma once
// One scheduler for delayed calls and sequences, on game (scaled) time.
// A binary heap ordered by (due time, scheduling sequence number): items due
// at the same moment run in the order they were scheduled. Cancelling is lazy:
// an item whose owner is gone, whose owner's invoke epoch moved on, or whose
// sequence task ended is dropped when it reaches the top.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/sequence.h"

namespace ym {

class Scheduler final : public detail::SequenceHost {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void set_now(double now) { now_ = now; }
    double now() const { return now_; }

    void ScheduleInvoke(Component* owner, void (Component::*method)(), double delay);
    void CancelInvokes(Component* owner, void (Component::*method)());
    bool IsInvoking(const Component* owner, void (Component::*method)()) const;

    // Starts a sequence owned by `owner`; it runs up to its first wait now.
    void StartSequence(Component* owner, Sequence sequence);
    // Ends every sequence of the owner (deactivation, destruction).
    void StopSequences(Component* owner);

    // Runs everything due by now(): delayed calls, timed waits, next-frame
    // waits and polled conditions. Items scheduled while this runs wait for the next call.
    void RunDue();
    void RunEndOfFrame();

    size_t pending_items() const { return heap_.size(); }
    size_t live_sequences() const { return live_tasks_; }

    // SequenceHost
    void ResumeAfter(uint32_t task, double seconds) override;
    void ResumeNextFrame(uint32_t task) override;
    void ResumeAtEndOfFrame(uint32_t task) override;
    void ResumeWhen(uint32_t task, std::function<bool()> ready) override;

private:
    // What an item does; kept apart from the heap so that heap entries stay small.
    struct Item {
        double due;
        uint64_t seq;
        uint32_t owner_slot;
        uint32_t owner_gen;
        uint32_t epoch_or_task;  // invoke epoch, or task id for a sequence
        uint32_t task_gen;       // 0 for a delayed call
        void (Component::*method)();
    };
    struct Payload {
        uint32_t owner_slot;
        uint32_t owner_gen;
        uint32_t epoch_or_task;
        uint32_t task_gen;
        void (Component::*method)();
    };
    // A 4-ary min-heap of (due, seq) keys: half the depth of a binary heap and
    // four children per cache line, which keeps a million waiting items cheap.
    struct Entry {
        double due;
        uint64_t seq;
        uint32_t payload;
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

    void Push(const Item& item);
    void PushEntry(const Entry& e);
    Entry PopTop();
    void Resume(uint32_t task, uint32_t gen);
    void EndTask(uint32_t task);
    bool IsRunning(uint32_t task) const;
    bool TaskLive(uint32_t task, uint32_t gen) const {
        return task < tasks_.size() && tasks_[task].live && tasks_[task].generation == gen;
    }
    TaskRef RefOf(uint32_t task) const { return {task, tasks_[task].generation}; }

    double now_ = 0.0;
    uint64_t next_seq_ = 0;
    std::vector<Entry> heap_;
    std::vector<Payload> payloads_;
    std::vector<uint32_t> free_payloads_;
    std::vector<Entry> deferred_;  // due but scheduled during this RunDue
    std::vector<Task> tasks_;
    std::vector<uint32_t> free_tasks_;
    size_t live_tasks_ = 0;
    std::vector<TaskRef> next_frame_;
    std::vector<TaskRef> end_of_frame_;
    std::vector<Poll> polls_;
    uint32_t running_task_ = UINT32_MAX;
    std::vector<uint32_t> running_;  // nested resumes, innermost last
};

}  // namespace ym
