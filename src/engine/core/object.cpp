/*
 * Gives each object a slot and generation in one shared table; releasing the slot bumps its
 * generation, so a handle made earlier stops matching once the slot is reused.
 */
#include "platform/object.h"

namespace ym {
namespace detail {

HandleTable& HandleTable::Get() {
    static HandleTable table;
    return table;
}

uint32_t HandleTable::Allocate(Object* target) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[slot].target = target;
    return slot;
}

void HandleTable::Release(uint32_t slot) {
    HandleSlot& s = slots_[slot];
    if (!s.target) return;
    s.target = nullptr;
    ++releases_;
    // Generation 0 is reserved for empty handles.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(slot);
}

}  // namespace detail

Object::Object() {
    auto& table = detail::HandleTable::Get();
    slot_ = table.Allocate(this);
    generation_ = table.Generation(slot_);
}

Object::~Object() {
    // MarkDestroyed may have released the slot already; releasing it again could empty it under
    // another object that has since taken it.
    if (alive_) detail::HandleTable::Get().Release(slot_);
}

void Object::MarkDestroyed() {
    if (!alive_) return;
    alive_ = false;
    detail::HandleTable::Get().Release(slot_);
}

}  // namespace ym
