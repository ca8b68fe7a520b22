/*
 * Gives the store tests whole-file access through binary streams, so bytes pass unchanged, and a
 * scoped log sink whose gathered lines they can inspect.
 */
#pragma once
// File bytes and log capture for the store tests (and their temporary folders).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "support/temp_dir.h"

namespace ym::test {

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadBytes(const std::filesystem::path& file) {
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
    // Declared before id_ so that the vector exists before the constructor registers the sink that
    // appends to it.
    std::vector<std::string> lines_;
    int id_;
};

}  // namespace ym::test
