#include "engine/core/scheduler.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/fault.h"
#include "platform/object.h"

namespace ym {
namespace {
// Game time is summed from frame lengths; a microsecond of slack keeps a wait of
// exactly N frames from slipping to N + 1 through rounding.
constexpr double kDueSlack = 1e-6;

// Coroutine frames by size class of 16 bytes, up to 1 KiB; bigger ones use the
// global heap. Blocks are reused, never returned: sequences come and go by the
// thousand (a timed check per physics step) and a frame is usually the same few sizes.
class FramePool {
public:
    static constexpr size_t kGrain = 16;
    static constexpr size_t kClasses = 64;

    void* Allocate(size_t n) {
        // Rounds up to the class index: 100 bytes give 115 / 16 - 1 = 6, the 112-byte class; 1024
        // give 63, the last class; 1025 give 64 and go to the global heap. Free must do the same
        // sum, or a block would land in a list of another size.
        const size_t cls = (n + kGrain - 1) / kGrain - 1;
        if (n == 0 || cls >= kClasses) return ::operator new(n);
        FreeBlock*& head = free_[cls];
        if (!head) Refill(cls);
        FreeBlock* block = head;
        head = block->next;
        return block;
    }
    void Free(void* p, size_t n) {
        const size_t cls = (n + kGrain - 1) / kGrain - 1;
        if (n == 0 || cls >= kClasses) {
            ::operator delete(p);
            return;
        }
        auto* block = static_cast<FreeBlock*>(p);
        block->next = free_[cls];
        free_[cls] = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    void Refill(size_t cls) {
        const size_t size = (cls + 1) * kGrain;
        const size_t count = std::max<size_t>(8, 16384 / size);
        auto* chunk = static_cast<char*>(::operator new(size * count));
        chunks_.push_back(chunk);
        // Linked from the back, so a fresh chunk is handed out in address order.
        for (size_t i = count; i-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk + i * size);
            block->next = free_[cls];
            free_[cls] = block;
        }
    }
    FreeBlock* free_[kClasses] = {};
    std::vector<char*> chunks_;  // kept so the memory stays reachable
};

// Single-threaded by design, like the handle table: everything runs on the main thread.
FramePool& Pool() {
    static FramePool* pool = new FramePool();  // never destroyed: frames may outlive static destruction
    return *pool;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) { return Pool().Allocate(size); }

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept { Pool().Free(frame, size); }

// The wheel is made with the first entry: a world that schedules nothing
// (a prefab's check) does not pay for its slots.
Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Frames are destroyed directly rather than through EndTask, so no owner's list is edited
    // here.
    for (auto& t : tasks_)
        if (t.live && t.handle) t.handle.destroy();
}

int64_t Scheduler::TickOf(double due) {
    // Truncation is floor for the non-negative; far-future times saturate (they wait in the heap anyway).
    const double t = due * kTicksPerSecond;
    // The negated test sends NaN this way too; converting NaN or a value beyond int64_t to an
    // integer would be undefined.
    if (!(t < 4e18)) return int64_t(4e18);
    return t > 0 ? static_cast<int64_t>(t) : 0;
}

void Scheduler::Insert(const Entry& e) {
    const int64_t tick = std::max(TickOf(e.due), cursor_tick_);  // past due: the first slot still to run
    if (tick - cursor_tick_ < kSlots) {
        if (wheel_.empty()) wheel_.resize(kSlots);
        auto& slot = wheel_[static_cast<size_t>(tick & (kSlots - 1))];
        if (slot.capacity() == 0 && !spare_buffers_.empty()) {
            slot.swap(spare_buffers_.back());
            spare_buffers_.pop_back();
        }
        slot.push_back(e);
        ++wheel_count_;
    } else {
        PushHeap(e);
    }
}

void Scheduler::PushHeap(const Entry& e) {
    size_t i = heap_.size();
    heap_.push_back(e);
    // Later parents move down into the gap until e fits. The parent of 9 is (9 - 1) / 4 = 2.
    while (i > 0) {
        size_t parent = (i - 1) / 4;
        if (!Earlier(e, heap_[parent])) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = e;
}

// The heap must not be empty. The last entry fills the gap at the root: the earliest of up to four
// children moves up until none comes before it.
Scheduler::Entry Scheduler::PopHeap() {
    Entry top = heap_.front();
    Entry last = heap_.back();
    heap_.pop_back();
    size_t n = heap_.size();
    if (n == 0) return top;
    size_t i = 0;
    for (;;) {
        size_t first = 4 * i + 1;
        if (first >= n) break;
        size_t best = first;
        size_t end = std::min(first + 4, n);
        for (size_t c = first + 1; c < end; ++c)
            if (Earlier(heap_[c], heap_[best])) best = c;
        if (!Earlier(heap_[best], last)) break;
        heap_[i] = heap_[best];
        i = best;
    }
    heap_[i] = last;
    return top;
}

// Visits timed items in all three places they can be; batch_ matters because a running call may
// cancel one that CollectDue has already taken out. The callback must not add or remove items, as
// that would upset these loops.
template <class Fn>
void Scheduler::ForEachWaiting(Fn&& fn) {
    for (size_t i = batch_pos_; i < batch_.size(); ++i) fn(batch_[i]);
    if (wheel_count_ > 0)
        for (auto& slot : wheel_)
            for (auto& e : slot) fn(e);
    for (auto& e : heap_) fn(e);
}

// Keeps the owner's slot and generation rather than its pointer, so RunEntry can tell when it is
// gone. A negative delay counts as zero.
void Scheduler::ScheduleInvoke(Component* owner, void (Component::*method)(), double delay) {
    if (!owner || !owner->alive() || !method) return;
    Entry e;
    e.due = now_ + std::max(0.0, delay);
    e.seq = next_seq_++;
    e.method = method;
    e.id = owner->handle_slot();
    e.gen = owner->handle_generation();
    e.epoch = owner->invoke_epoch_;
    e.sequence = false;
    Insert(e);
}

// With no method, raising the epoch makes all earlier calls stale at once: those stamped 3 are
// dropped when the owner is at 4, while new ones carry 4. Cancelled items stay in the wheel or
// heap until due, so pending_items() still counts them.
void Scheduler::CancelInvokes(Component* owner, void (Component::*method)()) {
    if (!owner) return;
    if (!method) {
        ++owner->invoke_epoch_;
        return;
    }
    // Rare: a sweep marks matching items dead in place; their order is unaffected.
    const uint32_t slot = owner->handle_slot(), gen = owner->handle_generation();
    ForEachWaiting([&](Entry& e) {
        if (!e.sequence && e.method == method && e.id == slot && e.gen == gen) e.gen = 0;
    });
}

bool Scheduler::IsInvoking(const Component* owner, void (Component::*method)()) const {
    if (!owner) return false;
    const uint32_t slot = owner->handle_slot(), gen = owner->handle_generation();
    bool found = false;
    // The epoch has to match as well, or calls cancelled in bulk would still be reported. The
    // callback only reads, so the const_cast changes nothing.
    const_cast<Scheduler*>(this)->ForEachWaiting([&](const Entry& e) {
        if (!e.sequence && e.id == slot && e.gen == gen && e.epoch == owner->invoke_epoch_ &&
            (!method || e.method == method))
            found = true;
    });
    return found;
}

void Scheduler::StartSequence(Component* owner, Sequence sequence) {
    auto handle = sequence.Release();
    if (!handle) return;
    if (!owner || !owner->alive()) {
        handle.destroy();
        return;
    }
    uint32_t id;
    if (!free_tasks_.empty()) {
        id = free_tasks_.back();
        free_tasks_.pop_back();
    } else {
        id = static_cast<uint32_t>(tasks_.size());
        tasks_.push_back({});
    }
    Task& t = tasks_[id];
    t.handle = handle;
    t.owner = owner;
    t.live = true;
    t.stop_requested = false;
    ++live_tasks_;
    // Set before the first Resume, because a wait reaches the scheduler through these two promise
    // fields.
    handle.promise().host = this;
    handle.promise().task = id;
    t.owner_pos = static_cast<uint32_t>(owner->sequences_.size());
    owner->sequences_.push_back(id);
    Resume(id, t.generation);
}

void Scheduler::StopSequences(Component* owner) {
    if (!owner || owner->sequences_.empty()) return;
    // A copy, because EndTask removes ids from the owner's list while this loop runs.
    auto ids = owner->sequences_;
    for (uint32_t id : ids) {
        if (!tasks_[id].live) continue;
        // A coroutine may be destroyed only while suspended, so a running one is just marked and
        // Resume ends it afterwards.
        if (tasks_[id].handle && IsRunning(id))
            tasks_[id].stop_requested = true;  // ended once it yields
        else
            EndTask(id);
    }
}

bool Scheduler::IsRunning(uint32_t task) const {
    return std::find(running_.begin(), running_.end(), task) != running_.end();
}

void Scheduler::Resume(uint32_t task, uint32_t gen) {
    if (!TaskLive(task, gen) || tasks_[task].stop_requested) return;
    auto handle = tasks_[task].handle;
    running_.push_back(task);
    handle.resume();
    running_.pop_back();
    // tasks_ may have grown while it ran.
    Task& t = tasks_[task];
    if (!t.live) return;
    if (handle.done()) {
        // The error is taken out before EndTask destroys the promise that holds it.
        if (std::exception_ptr error = std::exchange(handle.promise().error, nullptr))
            ReportFault(t.owner, "a sequence", error);
        EndTask(task);
    } else if (t.stop_requested) {
        EndTask(task);
    }
}

// The bookkeeping comes first and the frame is destroyed last, because destructors of its locals
// can call back into the scheduler and must then find the task already ended.
void Scheduler::EndTask(uint32_t task) {
    Task& t = tasks_[task];
    if (!t.live) return;
    auto handle = t.handle;
    Component* owner = t.owner;
    t.live = false;
    t.handle = {};
    t.owner = nullptr;
    // Makes each entry, reference and poll with the old number stale; 0 is skipped on wrap-around.
    if (++t.generation == 0) t.generation = 1;
    free_tasks_.push_back(task);
    --live_tasks_;
    if (owner) {
        auto& list = owner->sequences_;
        uint32_t pos = t.owner_pos;
        if (pos < list.size() && list[pos] == task) {
            // Removal by moving in the last id: ending task 4 in [4, 7, 9] leaves [9, 7], and task
            // 9 now records position 0.
            list[pos] = list.back();
            tasks_[list[pos]].owner_pos = pos;
            list.pop_back();
        }
    }
    if (handle) handle.destroy();
}

void Scheduler::ResumeAfter(uint32_t task, double seconds) {
    const Task& t = tasks_[task];
    Entry e;
    e.due = now_ + std::max(0.0, seconds);
    e.seq = next_seq_++;
    // Used for prefetching in RunDue; the id and generation decide what is resumed.
    e.frame = t.handle.address();
    e.id = task;
    e.gen = t.generation;
    e.epoch = 0;
    e.sequence = true;
    Insert(e);
}

void Scheduler::ResumeNextFrame(uint32_t task) { next_frame_.push_back(RefOf(task)); }

void Scheduler::ResumeAtEndOfFrame(uint32_t task) { end_of_frame_.push_back(RefOf(task)); }

void Scheduler::ResumeWhen(uint32_t task, std::function<bool()> ready) {
    polls_.push_back({RefOf(task), std::move(ready)});
}

void Scheduler::BeginFrame(double now) {
    now_ = now;
    if (next_frame_.empty()) return;
    // Appended, not assigned, so waits from a frame without a RunDue are kept.
    frame_due_.insert(frame_due_.end(), next_frame_.begin(), next_frame_.end());
    next_frame_.clear();
}

// Moves every timed item due by now into batch_, in (due, seq) order.
void Scheduler::CollectDue() {
    batch_.clear();
    batch_pos_ = 0;
    const double limit = now_ + kDueSlack;
    const int64_t target = TickOf(limit);
    if (wheel_count_ > 0 && target >= cursor_tick_) {
        // Ticks grow with due times, so slot after slot is in order once each slot is.
        const int64_t last = std::min(target, cursor_tick_ + kSlots - 1);
        // With the cursor at 250 and now at 1.0, target is 256: slots 250 to 255 are taken whole
        // and slot 256 is filtered. The bound on last keeps a long jump from going round the wheel
        // twice.
        for (int64_t tick = cursor_tick_; tick <= last && wheel_count_ > 0; ++tick) {
            auto& slot = wheel_[static_cast<size_t>(tick & (kSlots - 1))];
            if (slot.empty()) continue;
            const size_t start = batch_.size();
            if (tick < target) {
                batch_.insert(batch_.end(), slot.begin(), slot.end());
                wheel_count_ -= slot.size();
                slot.clear();
                // Leaves the slot without capacity, which is what Insert looks for when it hands
                // out a spare buffer.
                spare_buffers_.emplace_back().swap(slot);
            } else {
                // The slot of `now`: what is not due yet stays, in its order.
                size_t kept = 0;
                for (const Entry& e : slot) {
                    if (e.due <= limit)
                        batch_.push_back(e);
                    else
                        slot[kept++] = e;
                }
                wheel_count_ -= slot.size() - kept;
                slot.resize(kept);
            }
            // Equal delays arrive in order; sorting is needed when a later request asked for an
            // earlier moment within the same tick.
            if (!std::is_sorted(batch_.begin() + start, batch_.end(), Earlier))
                std::sort(batch_.begin() + start, batch_.end(), Earlier);
        }
    }
    if (target > cursor_tick_) cursor_tick_ = target;
    // Heap items do not pass through the wheel; they are taken from here once due.
    if (heap_.empty() || heap_.front().due > limit) return;
    const size_t wheel_part = batch_.size();
    while (!heap_.empty() && heap_.front().due <= limit) batch_.push_back(PopHeap());
    // Both parts are sorted already, so one merge gives the (due, seq) order across wheel and
    // heap.
    if (wheel_part > 0) {
        merged_.resize(batch_.size());
        std::merge(batch_.begin(), batch_.begin() + wheel_part, batch_.begin() + wheel_part, batch_.end(),
                   merged_.begin(), Earlier);
        batch_.swap(merged_);
    }
}

void Scheduler::RunEntry(const Entry& e) {
    if (e.sequence) {
        Resume(e.id, e.gen);
        return;
    }
    Object* o = detail::HandleTable::Get().Resolve(e.id, e.gen);
    if (!o) return;
    auto* owner = static_cast<Component*>(o);
    if (owner->invoke_epoch_ != e.epoch) return;
    Guarded(owner, "a delayed call", [owner, &e] { (owner->*e.method)(); });
}

void Scheduler::RunDue() {
    // Taken first: whatever the waits below schedule waits for the next pass.
    CollectDue();

    if (!frame_due_.empty()) {
        auto batch = std::move(frame_due_);
        frame_due_.clear();
        for (auto ref : batch) Resume(ref.task, ref.gen);
    }
    if (!polls_.empty()) {
        // Moved out first: conditions still false, and those added by sequences resumed here,
        // collect in polls_ for the next RunDue.
        auto batch = std::move(polls_);
        polls_.clear();
        for (auto& poll : batch) {
            if (!TaskLive(poll.ref.task, poll.ref.gen)) continue;
            // A condition that throws ends its sequence, as a throw inside it would.
            bool ready = false;
            const Task& t = tasks_[poll.ref.task];
            if (!Guarded(t.owner, "a sequence's wait condition", [&] { ready = poll.ready(); })) {
                EndTask(poll.ref.task);
                continue;
            }
            if (ready)
                Resume(poll.ref.task, poll.ref.gen);
            else
                polls_.push_back(std::move(poll));
        }
    }

    // The next few sequences' frames are fetched while this one runs.
    constexpr size_t kAhead = 6;
    // The position is a member so that ForEachWaiting, called from inside an item, can reach the
    // rest of the batch.
    for (; batch_pos_ < batch_.size(); ++batch_pos_) {
        if (batch_pos_ + kAhead < batch_.size()) {
            const Entry& ahead = batch_[batch_pos_ + kAhead];
            if (ahead.sequence) {
                // A frame spans two lines: the resume pointer, then the promise and state.
                __builtin_prefetch(ahead.frame);
                __builtin_prefetch(static_cast<char*>(ahead.frame) + 64);
                __builtin_prefetch(&tasks_[ahead.id]);
            }
        }
        RunEntry(batch_[batch_pos_]);
    }
    batch_.clear();
    batch_pos_ = 0;
}

void Scheduler::RunEndOfFrame() {
    if (end_of_frame_.empty()) return;
    // Waits asked for by these sequences go into the emptied list and run at the next call.
    auto batch = std::move(end_of_frame_);
    end_of_frame_.clear();
    for (auto ref : batch) Resume(ref.task, ref.gen);
}

}  // namespace ym
