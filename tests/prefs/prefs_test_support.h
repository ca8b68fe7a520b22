/*
 * Gives the store tests scratch directories, whole-file reads and writes, and a record of logged
 * lines. Cleanup is tied to scope: declare a store after the TempDir that holds its files, so that
 * it closes before they are deleted.
 */
#pragma once
// Temp directories, file bytes and log capture for the store tests.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/debug.h"

namespace ym::test {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ym-prefs-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so the string must be writable and afterwards
        // holds the real name.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects debug log lines while alive.
class LogCapture {
public:
    LogCapture() : id_(Debug::AddSink([this](const std::string& line) { lines_.push_back(line); })) {}
    ~LogCapture() { Debug::RemoveSink(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    // Declared before id_, so the vector exists by the time the sink that fills it is registered.
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace ym::test
