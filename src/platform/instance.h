#pragma once
// Class-wide Instance accessor for manager-like components:
//
//   class LevelManager : public Component, public InstanceAccessor<LevelManager> { ... };
//   if (auto* lm = LevelManager::Instance()) lm->LevelFailed();
//
// Returns the cached instance while it lives; otherwise searches the loaded
// scenes for the first active one, caches it, or returns nullptr.
#include "platform/game_object.h"
#include "platform/object.h"

namespace ym {

template <class T>
class InstanceAccessor {
public:
    static T* Instance() {
        if (T* cached = cache().get()) return cached;
        T* found = FindObjectOfType<T>();
        cache().Reset(found);
        return found;
    }
    // For types that register themselves rather than being searched for.
    static void SetInstance(T* instance) { cache().Reset(instance); }
    static T* CachedInstance() { return cache().get(); }

private:
    static Ref<T>& cache() {
        static Ref<T> ref;
        return ref;
    }
};

}  // namespace ym
