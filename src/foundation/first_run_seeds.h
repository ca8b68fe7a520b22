#pragma once
// One owner's first-run block: the seeds written under a first-run marker.
//
// When the marker is absent, every write of the block goes through, in the
// order the owner makes them (the marker is written like any other key).
// Two owners share a marker ("SetPlayerPref" of both main-menu variants,
// "SetVideoCounter" of both selection pages); for them a present marker may
// have been written by the other owner, so each of their seeds is still
// written when its own key is absent. A key once written is never seeded again.
#include <cstdint>
#include <string>

#include "platform/prefs_store.h"

namespace ym {

class FirstRunSeeds {
public:
    enum class Marker { OwnedAlone, Shared };

    FirstRunSeeds(PrefsStore& prefs, const char* marker, Marker kind)
        : prefs_(prefs), fresh_(!prefs.HasKey(marker)), shared_(kind == Marker::Shared) {}

    // The marker was absent: this is the owner's first run.
    bool fresh() const { return fresh_; }

    void Int(const std::string& key, int32_t value) {
        if (Due(key)) prefs_.SetInt(key, value);
    }
    void String(const std::string& key, const std::string& value) {
        if (Due(key)) prefs_.SetString(key, value);
    }

private:
    bool Due(const std::string& key) const { return fresh_ || (shared_ && !prefs_.HasKey(key)); }

    PrefsStore& prefs_;
    bool fresh_;
    bool shared_;
};

}  // namespace ym
