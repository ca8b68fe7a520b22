/*
 * Turns a relative name into the path of an existing regular file inside the content folder, or
 * into a reason why not. IsSafeRelativePath judges the spelling without touching the disk,
 * CanonicalContentDir fixes the folder's real path, and ResolveUnderContentRoot then looks at the
 * file itself. The root given to that last step must be canonical, because containment is decided
 * by comparing path parts.
 */
#include "engine/scene/content_path.h"

#include <filesystem>
#include <system_error>

namespace ym {

namespace fs = std::filesystem;

namespace {

std::string NotAFileText(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory: return "is a folder";
        case fs::file_type::fifo: return "is a FIFO, not a regular file";
        case fs::file_type::socket: return "is a socket, not a regular file";
        case fs::file_type::character:
        case fs::file_type::block: return "is a device, not a regular file";
        default: return "is not a regular file";
    }
}

}  // namespace

bool IsSafeRelativePath(const std::string& relative, std::string& reason) {
    if (relative.empty()) {
        reason = "the path is empty";
        return false;
    }
    if (relative.size() > 512) {
        reason = "the path is too long";
        return false;
    }
    if (relative.front() == '/') {
        reason = "'" + relative + "' is an absolute path; paths are relative to the content folder";
        return false;
    }
    // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, are not negative and do not
    // fall under the c < 0x20 test.
    for (unsigned char c : relative) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') {
            reason = "'" + relative + "' contains a character not allowed in content paths";
            return false;
        }
    }
    size_t start = 0;
    // With <= the text after a trailing slash is looked at too: for "a/" the second round starts
    // at 2, the size, and finds an empty part. For "a" start becomes 2, past the size of 1, and
    // the loop ends.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            reason = "'" + relative + "' has an empty, '.' or '..' part";
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool CanonicalContentDir(const std::string& content_dir, std::string& root, std::string& reason) {
    std::error_code ec;
    fs::path canonical = fs::canonical(content_dir, ec);
    if (ec) {
        reason = "content folder '" + content_dir + "' not found";
        return false;
    }
    if (!fs::is_directory(canonical, ec)) {
        reason = "content folder '" + content_dir + "' is a file, not a folder";
        return false;
    }
    root = canonical.string();
    return true;
}

bool ResolveContentFile(const std::string& content_dir, const std::string& relative, std::string& full,
                        std::string& reason) {
    // A badly spelled name is refused before the folder is looked up, so its reason is about the
    // name even when the folder is missing.
    if (!IsSafeRelativePath(relative, reason)) return false;
    std::string root;
    return CanonicalContentDir(content_dir, root, reason) && ResolveUnderContentRoot(root, relative, full, reason);
}

namespace {

// The kind of `relative` under the (canonical) root, each part looked at
// without following links; the first link met comes back as a link. With no
// link on the way the path is its own canonical form, inside the root by
// construction.
fs::file_status StatusWithoutLinks(const fs::path& root, const std::string& relative, std::error_code& ec) {
    fs::path path = root;
    fs::file_status status;
    for (const fs::path& part : fs::path(relative)) {
        path /= part;
        status = fs::symlink_status(path, ec);
        // Stopping at the first link leaves `status` describing that link. For "a/link/b.json" the
        // result is the link's status, and the caller then follows the whole path.
        if (ec || status.type() == fs::file_type::not_found || fs::is_symlink(status)) break;
    }
    return status;
}

}  // namespace

bool ResolveUnderContentRoot(const std::string& root_text, const std::string& relative, std::string& full,
                             std::string& reason) {
    if (!IsSafeRelativePath(relative, reason)) return false;
    std::error_code ec;
    const fs::path root(root_text);
    // An absolute right-hand side would replace root altogether; the spelling check above has
    // ruled that out.
    fs::path candidate = root / relative;
    fs::file_status status = StatusWithoutLinks(root, relative, ec);
    // A link on the way: what it leads to, checked below to lie inside the folder.
    const bool through_link = !ec && fs::is_symlink(status);
    if (through_link) status = fs::status(candidate, ec);
    // Tested before ec because a missing file may set ec as well, and it should get the "not
    // found" message.
    if (status.type() == fs::file_type::not_found) {
        reason = "file '" + relative + "' not found in the content folder";
        return false;
    }
    if (ec) {
        reason = "file '" + relative + "' cannot be read (" + ec.message() + ")";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        reason = "'" + relative + "' " + NotAFileText(status.type());
        return false;
    }
    if (!through_link) {
        full = candidate.string();
        return true;
    }
    fs::path real = fs::canonical(candidate, ec);
    if (ec) {
        reason = "file '" + relative + "' cannot be resolved";
        return false;
    }
    // A link inside the folder must not lead out of it.
    auto rel = real.lexically_relative(root);
    // The comparison goes by parts, not by string prefix. With root /data/content, a target
    // /data/content/a/x.json gives "a/x.json" and passes, while /data/content2/x.json gives
    // "../content2/x.json" and is refused.
    if (rel.empty() || *rel.begin() == "..") {
        reason = "'" + relative + "' leads outside the content folder";
        return false;
    }
    // The caller gets the path as spelled, not the link's target; `real` serves just the
    // comparison above.
    full = candidate.string();
    return true;
}

}  // namespace ym
