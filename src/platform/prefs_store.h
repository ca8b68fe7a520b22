#pragma once
// The per-device key-value store: named 32-bit integers and named strings.
// One namespace of keys: each key holds an integer or a string, whichever was
// written last. Integers and strings are kept apart: reading a key through the
// other type gives that type's default, as for an absent key (0, empty).
// HasKey tells whether the key holds either. No call reports an error to the game.
#include <cstdint>
#include <string>
#include <vector>

namespace ym {

class World;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    virtual int32_t GetInt(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int32_t value) = 0;
    virtual std::string GetString(const std::string& key) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;

    // Every stored entry, for --dump-prefs and tests: (key, printable value, is-int).
    struct Entry {
        std::string key;
        std::string value;
        bool is_int = false;
    };
    virtual std::vector<Entry> Entries() const = 0;

    // The store installed in `world` (world.Install<PrefsStore>), else the
    // world's own in-memory store: two worlds never share saved keys through it.
    static PrefsStore& Of(World& world);
};

}  // namespace ym
