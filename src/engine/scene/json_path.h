#pragma once
// A JSON pointer built along a walk without allocating; rendered only when a
// problem is reported.
#include <cstddef>
#include <string>
#include <string_view>

namespace ym {

class JsonPath {
public:
    JsonPath() = default;  // the document
    JsonPath(const JsonPath& parent, std::string_view key) : parent_(&parent), key_(key), is_index_(false) {}
    JsonPath(const JsonPath& parent, size_t index) : parent_(&parent), index_(index), is_index_(true) {}

    // "/objects/3/components/1/fields/timeLeft"; "" for the document.
    std::string str() const;

    // Appends one key as a pointer token: '~' as "~0", '/' as "~1".
    static void AppendToken(std::string& out, std::string_view key);

private:
    void Append(std::string& out) const;

    const JsonPath* parent_ = nullptr;
    std::string_view key_;
    size_t index_ = 0;
    bool is_index_ = false;
};

}  // namespace ym
