#include "platform/debug.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/escaped_text.h"

namespace ym::Debug {
namespace {

struct SinkEntry {
    int id;
    Sink sink;
};

// The list is built on first use, so static initializers elsewhere can add sinks early.
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}

int next_id = 1;

}  // namespace

void Log(const std::string& line) {
    // Lines carry names, paths and values from saved data, content and
    // scripts: each reaches the sinks as one line of bounded length.
    const std::string one = OneLogLine(line);
    // Copy: a sink may add or remove sinks while we deliver.
    auto sinks = Sinks();
    for (auto& entry : sinks) entry.sink(one);
}

int AddSink(Sink sink) {
    // Removal does not give an id back, so an old id cannot remove a newer sink.
    int id = next_id++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void RemoveSink(int id) {
    auto& sinks = Sinks();
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

Sink StderrSink() {
    return [](const std::string& line) {
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    };
}

Sink StdoutSink() {
    return [](const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

Sink FileSink(const std::string& path) {
    // Log copies the sinks and a stream cannot be copied, so the copies share one open file.
    auto file = std::make_shared<std::ofstream>(path, std::ios::app);
    return [file](const std::string& line) {
        if (*file) {
            *file << line << '\n';
            file->flush();
        }
    };
}

}  // namespace ym::Debug
