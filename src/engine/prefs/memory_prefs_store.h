#pragma once
// Key-value store held in memory only: the test double, the stand-in of a
// world with no store installed, and the read cache of the file-backed store.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs_store.h"

namespace ym {

class MemoryPrefsStore final : public PrefsStore {
public:
    MemoryPrefsStore() = default;
    MemoryPrefsStore(const MemoryPrefsStore&) = delete;
    MemoryPrefsStore& operator=(const MemoryPrefsStore&) = delete;

    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key) const override;
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
    std::vector<Entry> Entries() const override;  // sorted by key

private:
    // One namespace: a key holds whichever type was written last.
    std::map<std::string, std::variant<int32_t, std::string>, std::less<>> entries_;
};

}  // namespace ym
