/*
 * Keeps components sorted for a pass while callbacks change the membership. Each component stores
 * its own place, so Add and Remove need no search; Fold later compacts, merges and renumbers.
 */
#include "engine/core/call_list.h"

#include <algorithm>

namespace ym {

// Indices: >= 0 is a place in entries_; <= -2 is (-2 - place) in pending_; -1 is absent.
int32_t& CallList::IndexOf(Component* c) { return c->list_index_[slot_]; }

bool CallList::Before(const Component* a, const Component* b) {
    if (a->execution_order() != b->execution_order()) return a->execution_order() < b->execution_order();
    return a->creation_seq_ < b->creation_seq_;
}

void CallList::Add(Component* c) {
    int32_t& idx = IndexOf(c);
    if (idx != -1) return;
    // The first pending component gets -2 and the second -3, which leaves -1 free to mean absent.
    idx = -2 - static_cast<int32_t>(pending_.size());
    pending_.push_back(c);
}

void CallList::Remove(Component* c) {
    int32_t& idx = IndexOf(c);
    if (idx >= 0) {
        // Erasing here would shift later entries, making their stored indices wrong and upsetting
        // a pass in progress.
        entries_[idx] = nullptr;
        has_holes_ = true;
    } else if (idx <= -2) {
        pending_[-2 - idx] = nullptr;
    }
    idx = -1;
}

void CallList::Fold() {
    if (!has_holes_ && pending_.empty()) return;
    if (has_holes_) std::erase(entries_, nullptr);
    has_holes_ = false;
    std::erase(pending_, nullptr);
    if (!pending_.empty()) {
        std::sort(pending_.begin(), pending_.end(), Before);
        size_t mid = entries_.size();
        // Most additions are newer than everything listed: append without a merge.
        bool in_order = mid == 0 || Before(entries_.back(), pending_.front());
        entries_.insert(entries_.end(), pending_.begin(), pending_.end());
        if (!in_order) std::inplace_merge(entries_.begin(), entries_.begin() + mid, entries_.end(), Before);
        pending_.clear();
    }
    // Compaction and merging move entries, and newcomers still hold negative indices, so all
    // places are rewritten.
    for (size_t i = 0; i < entries_.size(); ++i) IndexOf(entries_[i]) = static_cast<int32_t>(i);
}

}  // namespace ym
