/*
 * Reads a file into a JSON document and reports a failure with the JSON pointer of the value
 * concerned where that is known. ReadJsonFile loads the text under a size limit and passes it to
 * ParseJson, which drives a DocumentBuilder through the library's SAX events. The builder keeps a
 * stack of open containers in open_: values go into the top one, and the same stack yields the
 * pointer for an error and the depth for the nesting limit.
 */
#include "engine/scene/json_reader.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/scene/json_path.h"
#include "engine/scene/regular_file.h"

namespace ym {

using nlohmann::json;

namespace {

// "[json.exception.parse_error.101] parse error at line 3, ..." -> "parse error at line 3, ..."
std::string WithoutExceptionTag(const std::string& what) {
    size_t close = what.find("] ");
    return what.rfind("[json.exception.", 0) == 0 && close != std::string::npos ? what.substr(close + 2) : what;
}

// Builds the document and knows, at every moment, the JSON pointer of the
// value being read, so a refused number or a nesting too deep is reported
// where it is.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    // Holds a view of the text and a reference to the root, so both must outlive the builder.
    DocumentBuilder(std::string_view text, json& root, size_t max_depth)
        : text_(text), root_(root), max_depth_(max_depth) {}

    bool null() override { return Put(json(nullptr)); }
    bool boolean(bool v) override { return Put(json(v)); }
    bool number_integer(number_integer_t v) override { return Put(json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Put(json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Put(json(v)); }
    bool string(string_t& v) override { return Put(json(std::move(v))); }
    bool binary(binary_t& v) override { return Put(json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool key(string_t& k) override {
        // Keys arrive only inside an object, so open_ is not empty here. The key stays in the
        // frame until the next one, for Put, Slot and Pointer to use.
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) override {
        if (ex.id == 406) {
            // out_of_range.406: a number too large for a double, e.g. 1e400.
            const std::string what = WithoutExceptionTag(ex.what());
            // The library quotes the number in its message, so cutting from the first quote gives
            // '1e400' with its quotes.
            const size_t quote = what.find('\'');
            std::string number = quote == std::string::npos ? std::string() : what.substr(quote);
            // The position lies after the token, so its length is taken off to point at its start.
            // In {"a": 1e400} that is 11 - 5 = 6, shown as column 7.
            const size_t start = position >= token.size() ? position - token.size() : 0;
            Fail(Pointer(), "number " + number + " is out of range" + At(start));
        } else if (ex.id >= 101 && ex.id < 200) {
            Fail("", "malformed JSON: " + WithoutExceptionTag(ex.what()));
        } else {
            Fail(Pointer(), "cannot read the JSON: " + WithoutExceptionTag(ex.what()) + At(position));
        }
        return false;
    }

    bool failed() const { return !reason_.empty(); }
    const std::string& pointer() const { return pointer_; }
    const std::string& reason() const { return reason_; }

private:
    struct Frame {
        json* node;
        std::string key;  // objects: the key whose value comes next
    };

    bool Put(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        // An array takes the value at its end; an object takes it under the pending key, so with a
        // repeated key the last value wins.
        json& top = *open_.back().node;
        if (top.is_array())
            top.push_back(std::move(value));
        else
            top[open_.back().key] = std::move(value);
        return true;
    }

    json* Slot() {
        if (open_.empty()) return &root_;
        json& top = *open_.back().node;
        if (top.is_array()) return &top.back();
        return &top[open_.back().key];
    }

    bool Open(json&& container) {
        // open_.size() counts the containers around the new one. With a limit of 2, [[1]] is read,
        // while the third bracket of [[[ is refused at "/0/0".
        if (open_.size() >= max_depth_) {
            Fail(Pointer(), "nested deeper than " + std::to_string(max_depth_) + " levels");
            return false;
        }
        Put(std::move(container));
        // The frame points at the container inside its parent, not at a copy. The pointer holds
        // because the parent gets no further value until this frame is closed, so its storage does
        // not move meanwhile.
        open_.push_back({Slot(), {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    // The pointer of the value about to be read.
    std::string Pointer() const {
        std::string out;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Frame& f = open_[i];
            out += '/';
            if (f.node->is_array()) {
                // Outer arrays already hold the container being read; the innermost not yet its value.
                const size_t size = f.node->size();
                // While b is read in {"a": [5, {"b": 1}]}, the array already holds two elements,
                // so its index is 2 - 1 = 1 and the pointer is "/a/1/b". For a plain third value
                // in that array the index is the size itself, 2.
                out += std::to_string(i + 1 < open_.size() ? size - 1 : size);
                continue;
            }
            JsonPath::AppendToken(out, f.key);
        }
        return out;
    }

    std::string At(size_t position) const {
        // Lines and columns count from 1, and columns count bytes, so a multi-byte character moves
        // the column by more than one. Position 0 gives no place at all.
        size_t line = 1, column = 1;
        const size_t end = std::min(position, text_.size());
        for (size_t i = 0; i < end; ++i) {
            if (text_[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return position == 0 ? std::string() : " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
    }

    void Fail(std::string pointer, std::string reason) {
        // The first failure is the one reported. failed() goes by reason_ being non-empty, so a
        // reason passed here must never be empty.
        if (failed()) return;
        pointer_ = std::move(pointer);
        reason_ = std::move(reason);
    }

    std::string_view text_;
    json& root_;
    size_t max_depth_;
    std::vector<Frame> open_;
    std::string pointer_;
    std::string reason_;
};

}  // namespace

bool ParseJson(std::string_view text, json& doc, Diagnostics& diag, size_t max_depth) {
    json result;
    DocumentBuilder builder(text, result, max_depth);
    bool ok = false;
    // Parse errors arrive through parse_error and a false return; the catch is for what is really
    // thrown, such as a failed allocation.
    try {
        ok = json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        diag.AddAt("", "cannot read the JSON: " + WithoutExceptionTag(e.what()));
        return false;
    }
    if (!ok || builder.failed()) {
        diag.AddAt(builder.failed() ? builder.pointer() : std::string(),
                   builder.failed() ? builder.reason() : std::string("malformed JSON"));
        return false;
    }
    // Moved over after success only, so a failed parse leaves the caller's document unchanged.
    doc = std::move(result);
    return true;
}

bool ReadJsonFile(const std::string& path, size_t max_bytes, json& doc, Diagnostics& diag, size_t max_depth, size_t* bytes) {
    std::string text, reason;
    if (!ReadRegularFile(path, max_bytes, text, reason)) {
        diag.AddAt("", reason);
        return false;
    }
    // Set as soon as the text is read, even if parsing then fails; a failed read leaves it
    // untouched, so the caller should give it a starting value.
    if (bytes) *bytes = text.size();
    return ParseJson(text, doc, diag, max_depth);
}

}  // namespace ym
