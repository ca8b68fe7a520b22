#include "engine/scene/content_path.h"

#include <sys/stat.h>

#include <cerrno>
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
    for (unsigned char c : relative) {
        if (c < 0x20 || c == 0x7f || c == '\\' || c == ':') {
            reason = "'" + relative + "' contains a character not allowed in content paths";
            return false;
        }
    }
    size_t start = 0;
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
    if (!IsSafeRelativePath(relative, reason)) return false;
    std::string root;
    return CanonicalContentDir(content_dir, root, reason) && ResolveUnderContentRoot(root, relative, full, reason);
}

namespace {

enum class PlainPath { File, Link, NotFound, Other };

// Looks at each part of `relative` under the (canonical) root without
// following links. With no link on the way the path is its own canonical
// form, inside the root by construction; a link anywhere is left to the
// full check. `type` is the last part's kind when no link was met.
PlainPath LookWithoutLinks(const std::string& root, const std::string& relative, fs::file_type& type, int& error) {
    std::string path = root;
    size_t start = 0;
    struct stat st {};
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        path += '/';
        path.append(relative, start, end - start);
        if (::lstat(path.c_str(), &st) != 0) {
            error = errno;
            return error == ENOENT || error == ENOTDIR ? PlainPath::NotFound : PlainPath::Other;
        }
        if (S_ISLNK(st.st_mode)) return PlainPath::Link;
        start = end + 1;
    }
    if (S_ISREG(st.st_mode)) type = fs::file_type::regular;
    else if (S_ISDIR(st.st_mode)) type = fs::file_type::directory;
    else if (S_ISFIFO(st.st_mode)) type = fs::file_type::fifo;
    else if (S_ISSOCK(st.st_mode)) type = fs::file_type::socket;
    else if (S_ISCHR(st.st_mode)) type = fs::file_type::character;
    else if (S_ISBLK(st.st_mode)) type = fs::file_type::block;
    else type = fs::file_type::unknown;
    return PlainPath::File;
}

}  // namespace

bool ResolveUnderContentRoot(const std::string& root_text, const std::string& relative, std::string& full,
                             std::string& reason) {
    if (!IsSafeRelativePath(relative, reason)) return false;
    const fs::path root(root_text);
    fs::path candidate = root / relative;
    fs::file_type type = fs::file_type::none;
    int error = 0;
    switch (LookWithoutLinks(root_text, relative, type, error)) {
        case PlainPath::NotFound:
            reason = "file '" + relative + "' not found in the content folder";
            return false;
        case PlainPath::Other:
            reason = "file '" + relative + "' cannot be read (" + std::generic_category().message(error) + ")";
            return false;
        case PlainPath::File:
            if (type != fs::file_type::regular) {
                reason = "'" + relative + "' " + NotAFileText(type);
                return false;
            }
            full = candidate.string();
            return true;
        case PlainPath::Link:
            break;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);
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
    fs::path real = fs::canonical(candidate, ec);
    if (ec) {
        reason = "file '" + relative + "' cannot be resolved";
        return false;
    }
    // A link inside the folder must not lead out of it.
    auto rel = real.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") {
        reason = "'" + relative + "' leads outside the content folder";
        return false;
    }
    full = candidate.string();
    return true;
}

}  // namespace ym
