#pragma once
// The one manager idiom of the game logic: a class-wide Instance accessor.
//
// Search and cache (the default): Instance() returns the cached component while
// its handle is valid; otherwise it finds the first one on an active object of
// the loaded scenes (load order), caches it and returns it, or nullptr.
//
//   class LevelManager : public Component, public InstanceAccessor<LevelManager> {
//   public:
//       YM_COMPONENT(LevelManager)
//       void LevelFailed();
//   };
//
//   // elsewhere, in any callback; the pointer lives for this statement only
//   if (auto* lm = LevelManager::Instance()) lm->LevelFailed();
//
// Register only: a facade that must be the one and only of its kind (it
// survives scene loads and removes later copies) registers itself in Awake and
// is never searched for:
//
//   class AudioManager : public Component,
//                        public InstanceAccessor<AudioManager, InstanceLookup::RegisteredOnly> {
//       void Awake() override {
//           if (!CachedInstance()) SetInstance(this);
//           else if (CachedInstance() != this) { Destroy(&gameObject()); return; }
//           DontDestroyOnLoad(&gameObject());
//       }
//   };
//
// The cache is per world: two worlds in one process never see each other's
// instances, and a world's cache goes with it. A miss is cheap: each world
// counts its live components per accessor type, so in a scene without the type
// Instance() answers nullptr at once, without walking the objects.
// One accessor per class hierarchy (a type deriving from two accessors is not counted).
#include <cstdint>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace ym {

enum class InstanceLookup {
    Search,          // cached, else the first one in the loaded scenes
    RegisteredOnly,  // only what SetInstance registered
};

namespace detail {

// One accessor type in one world.
struct InstanceSlot {
    Ref<Component> cached;
    uint32_t live = 0;  // components of the type attached and not destroyed
};

// Lets the engine count a component under its accessor type when it is attached.
class InstanceAccessorTag {
public:
    virtual ~InstanceAccessorTag() = default;
    virtual uint32_t instance_type_id() const = 0;
};

uint32_t NextInstanceTypeId();  // 1, 2, ...
// The slot in the world of `owner`, or of the current world when `owner` is
// null; nullptr when there is no world.
InstanceSlot* InstanceSlotFor(const Component* owner, uint32_t type);

}  // namespace detail

template <class T, InstanceLookup kLookup = InstanceLookup::Search>
class InstanceAccessor : public detail::InstanceAccessorTag {
public:
    static T* Instance() {
        detail::InstanceSlot* slot = detail::InstanceSlotFor(nullptr, TypeId());
        if (!slot) return nullptr;
        if (Component* cached = slot->cached.get()) return static_cast<T*>(cached);
        if constexpr (kLookup == InstanceLookup::RegisteredOnly) {
            return nullptr;
        } else {
            if (slot->live == 0) return nullptr;  // none in this world: no search
            T* found = FindObjectOfType<T>();
            slot->cached.Reset(found);
            return found;
        }
    }
    // Registers `instance` as its world's one (nullptr clears the current world's).
    static void SetInstance(T* instance) {
        if (detail::InstanceSlot* slot = detail::InstanceSlotFor(instance, TypeId())) slot->cached.Reset(instance);
    }
    // What is cached or registered, without searching.
    static T* CachedInstance() {
        detail::InstanceSlot* slot = detail::InstanceSlotFor(nullptr, TypeId());
        return slot ? static_cast<T*>(slot->cached.get()) : nullptr;
    }

    static uint32_t TypeId() {
        static const uint32_t id = detail::NextInstanceTypeId();
        return id;
    }
    uint32_t instance_type_id() const override { return TypeId(); }
};

}  // namespace ym
