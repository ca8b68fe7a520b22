#pragma once
// Base of everything the engine can destroy, and checked handles to it.
// A handle is (slot, generation) in one process-wide table; once its target is
// destroyed the slot's generation moves on and every handle to it reads empty.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace ym {

class Object;

namespace detail {

struct HandleSlot {
    Object* target = nullptr;
    uint32_t generation = 1;
};

// Single-threaded by design: everything runs on the main thread.
class HandleTable {
public:
    static HandleTable& Get();
    uint32_t Allocate(Object* target);
    void Release(uint32_t slot);
    Object* Resolve(uint32_t slot, uint32_t generation) const {
        if (slot >= slots_.size()) return nullptr;
        const HandleSlot& s = slots_[slot];
        return s.generation == generation ? s.target : nullptr;
    }
    uint32_t Generation(uint32_t slot) const { return slots_[slot].generation; }
    // Goes up whenever an object is destroyed or freed: unchanged, nothing went away.
    uint64_t releases() const { return releases_; }

private:
    std::vector<HandleSlot> slots_;
    std::vector<uint32_t> free_;
    uint64_t releases_ = 0;
};

}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Stable for the object's life; unique among live objects of the run.
    uint32_t handle_slot() const { return slot_; }
    uint32_t handle_generation() const { return generation_; }
    // False from the moment Destroy is asked for (the memory goes at the end of the frame).
    bool alive() const { return alive_; }

protected:
    friend class World;
    void MarkDestroyed();  // the handle reads empty from now on

private:
    uint32_t slot_;
    uint32_t generation_;
    bool alive_ = true;
};

// Checked, non-owning reference. Test it before use: it reads empty once the
// target is destroyed, in the same frame.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    void Reset(T* target = nullptr) {
        if (target) {
            const Object* o = target;
            slot_ = o->handle_slot();
            gen_ = o->handle_generation();
            // A target already being destroyed is already gone.
            if (!o->alive()) gen_ = 0;
        } else {
            slot_ = 0;
            gen_ = 0;
        }
    }

    T* get() const {
        if (gen_ == 0) return nullptr;
        Object* o = detail::HandleTable::Get().Resolve(slot_, gen_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;  // 0 never matches a live slot
};

}  // namespace ym
