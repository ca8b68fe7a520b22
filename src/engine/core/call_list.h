#pragma once
// A per-frame call list (FixedUpdate, Update or LateUpdate): only components
// that override the call and are started, enabled and active are on it, in
// (execution order, creation order). Removal during a pass leaves a hole;
// additions wait in a side list. Both are folded in before the next pass.
#include <cstdint>
#include <vector>

#include "platform/component.h"

namespace ym {

class CallList {
public:
    explicit CallList(int slot) : slot_(slot) {}

    void Add(Component* c);
    void Remove(Component* c);
    size_t size() const { return entries_.size() + pending_.size(); }

    template <class Fn>
    void ForEach(Fn&& call) {
        Fold();
        const size_t n = entries_.size();
        // Calls may add (to pending_) and remove (leaving holes), never reallocate entries_.
        Component* const* data = entries_.data();
        for (size_t i = 0; i < n; ++i) {
            Component* c = data[i];
            if (c) call(c);
        }
    }

private:
    static bool Before(const Component* a, const Component* b);
    int32_t& IndexOf(Component* c);
    void Fold();

    int slot_;  // which list_index_ of the component belongs to this list
    std::vector<Component*> entries_;
    std::vector<Component*> pending_;
    bool has_holes_ = false;
};

}  // namespace ym
