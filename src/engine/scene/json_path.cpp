/*
 * Renders a chain of parent links as a JSON pointer, recursing up to the document first so that
 * the outermost token is written first; the key "a/b" comes out as "a~1b".
 */
#include "engine/scene/json_path.h"

namespace ym {

std::string JsonPath::str() const {
    std::string out;
    Append(out);
    return out;
}

void JsonPath::Append(std::string& out) const {
    if (!parent_) return;
    parent_->Append(out);
    out += '/';
    if (is_index_) {
        out += std::to_string(index_);
        return;
    }
    AppendToken(out, key_);
}

void JsonPath::AppendToken(std::string& out, std::string_view key) {
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
}

}  // namespace ym
