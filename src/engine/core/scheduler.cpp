#include "engine/core/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/debug.h"
#include "platform/object.h"

namespace ym {
namespace {
// Game time is summed from frame lengths; a microsecond of slack keeps a wait of
// exactly N frames from slipping to N + 1 through rounding.
constexpr double kDueSlack = 1e-6;
}  // namespace

void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::Log(std::string("sequence ended by an exception: ") + e.what());
    } catch (...) {
        Debug::Log("sequence ended by an unknown exception");
    }
}

Scheduler::~Scheduler() {
    for (auto& t : tasks_)
        if (t.live && t.handle) t.handle.destroy();
}

void Scheduler::Push(const Item& item) {
    uint32_t p;
    if (!free_payloads_.empty()) {
        p = free_payloads_.back();
        free_payloads_.pop_back();
    } else {
        p = static_cast<uint32_t>(payloads_.size());
        payloads_.push_back({});
    }
    payloads_[p] = {item.owner_slot, item.owner_gen, item.epoch_or_task, item.task_gen, item.method};
    PushEntry({item.due, item.seq, p});
}

void Scheduler::PushEntry(const Entry& e) {
    size_t i = heap_.size();
    heap_.push_back(e);
    while (i > 0) {
        size_t parent = (i - 1) / 4;
        if (!Earlier(e, heap_[parent])) break;
        heap_[i] = heap_[parent];
        i = parent;
    }
    heap_[i] = e;
}

Scheduler::Entry Scheduler::PopTop() {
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

void Scheduler::ScheduleInvoke(Component* owner, void (Component::*method)(), double delay) {
    if (!owner || !owner->alive() || !method) return;
    Push({now_ + std::max(0.0, delay), next_seq_++, owner->handle_slot(), owner->handle_generation(),
          owner->invoke_epoch_, 0, method});
}

void Scheduler::CancelInvokes(Component* owner, void (Component::*method)()) {
    if (!owner) return;
    if (!method) {
        ++owner->invoke_epoch_;
        return;
    }
    // Rare: a sweep marks matching items dead in place; heap order is unaffected.
    for (const auto& e : heap_) {
        Payload& item = payloads_[e.payload];
        if (item.task_gen == 0 && item.owner_slot == owner->handle_slot() &&
            item.owner_gen == owner->handle_generation() && item.method == method)
            item.owner_gen = 0;
    }
}

bool Scheduler::IsInvoking(const Component* owner, void (Component::*method)()) const {
    if (!owner) return false;
    for (const auto& e : heap_)
        if (const Payload& item = payloads_[e.payload]; item.task_gen == 0 && item.owner_slot == owner->handle_slot() &&
            item.owner_gen == owner->handle_generation() && item.epoch_or_task == owner->invoke_epoch_ &&
            (!method || item.method == method))
            return true;
    return false;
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
    handle.promise().host = this;
    handle.promise().task = id;
    t.owner_pos = static_cast<uint32_t>(owner->sequences_.size());
    owner->sequences_.push_back(id);
    Resume(id, t.generation);
}

void Scheduler::StopSequences(Component* owner) {
    if (!owner) return;
    auto ids = owner->sequences_;
    for (uint32_t id : ids) {
        if (!tasks_[id].live) continue;
        if (tasks_[id].handle && running_task_ != UINT32_MAX && IsRunning(id))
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
    running_task_ = task;
    handle.resume();
    running_.pop_back();
    running_task_ = running_.empty() ? UINT32_MAX : running_.back();
    // tasks_ may have grown while it ran.
    if (tasks_[task].live && (tasks_[task].stop_requested || handle.done())) EndTask(task);
}

void Scheduler::EndTask(uint32_t task) {
    Task& t = tasks_[task];
    if (!t.live) return;
    auto handle = t.handle;
    Component* owner = t.owner;
    t.live = false;
    t.handle = {};
    t.owner = nullptr;
    if (++t.generation == 0) t.generation = 1;
    free_tasks_.push_back(task);
    --live_tasks_;
    if (owner) {
        auto& list = owner->sequences_;
        uint32_t pos = t.owner_pos;
        if (pos < list.size() && list[pos] == task) {
            list[pos] = list.back();
            tasks_[list[pos]].owner_pos = pos;
            list.pop_back();
        }
    }
    if (handle) handle.destroy();
}

void Scheduler::ResumeAfter(uint32_t task, double seconds) {
    const Task& t = tasks_[task];
    Push({now_ + std::max(0.0, seconds), next_seq_++, 0, 0, task, t.generation, nullptr});
}

void Scheduler::ResumeNextFrame(uint32_t task) { next_frame_.push_back(RefOf(task)); }

void Scheduler::ResumeAtEndOfFrame(uint32_t task) { end_of_frame_.push_back(RefOf(task)); }

void Scheduler::ResumeWhen(uint32_t task, std::function<bool()> ready) {
    polls_.push_back({RefOf(task), std::move(ready)});
}

void Scheduler::RunDue() {
    const uint64_t limit = next_seq_;

    if (!next_frame_.empty()) {
        auto batch = std::move(next_frame_);
        next_frame_.clear();
        for (auto ref : batch) Resume(ref.task, ref.gen);
    }
    if (!polls_.empty()) {
        auto batch = std::move(polls_);
        polls_.clear();
        for (auto& poll : batch) {
            if (!TaskLive(poll.ref.task, poll.ref.gen)) continue;
            if (poll.ready())
                Resume(poll.ref.task, poll.ref.gen);
            else
                polls_.push_back(std::move(poll));
        }
    }

    auto& table = detail::HandleTable::Get();
    while (!heap_.empty() && heap_.front().due <= now_ + kDueSlack) {
        Entry e = PopTop();
        if (e.seq >= limit) {
            deferred_.push_back(e);
            continue;
        }
        const Payload item = payloads_[e.payload];
        free_payloads_.push_back(e.payload);
        if (item.task_gen != 0) {
            Resume(item.epoch_or_task, item.task_gen);
            continue;
        }
        Object* o = table.Resolve(item.owner_slot, item.owner_gen);
        if (!o) continue;
        auto* owner = static_cast<Component*>(o);
        if (owner->invoke_epoch_ != item.epoch_or_task) continue;
        (owner->*item.method)();
    }
    for (const auto& e : deferred_) PushEntry(e);
    deferred_.clear();
}

void Scheduler::RunEndOfFrame() {
    if (end_of_frame_.empty()) return;
    auto batch = std::move(end_of_frame_);
    end_of_frame_.clear();
    for (auto ref : batch) Resume(ref.task, ref.gen);
}

}  // namespace ym
