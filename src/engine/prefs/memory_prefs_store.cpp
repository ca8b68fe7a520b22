/*
 * Typed reads and writes over one ordered map, where a read never inserts a key and never fails: a
 * missing key or a value of the other type gives 0 or an empty string.
 */
#include "engine/prefs/memory_prefs_store.h"

namespace ym {

bool MemoryPrefsStore::HasKey(const std::string& key) const { return entries_.contains(key); }

int32_t MemoryPrefsStore::GetInt(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    // Null when the key holds text: after SetString("a", "5") this returns 0, not 5, though
    // HasKey("a") is true.
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : 0;
}

void MemoryPrefsStore::SetInt(const std::string& key, int32_t value) {
    entries_.insert_or_assign(key, value);
}

std::string MemoryPrefsStore::GetString(const std::string& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return {};
    const auto* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string{};
}

void MemoryPrefsStore::SetString(const std::string& key, const std::string& value) {
    entries_.insert_or_assign(key, value);
}

std::vector<PrefsStore::Entry> MemoryPrefsStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (const auto& [key, value] : entries_) {
        if (const auto* number = std::get_if<int32_t>(&value)) {
            // The flag keeps the type that the text loses: the number 5 and the string "5" differ
            // only there.
            out.push_back({key, std::to_string(*number), true});
        } else {
            out.push_back({key, std::get<std::string>(value), false});
        }
    }
    return out;
}

}  // namespace ym
