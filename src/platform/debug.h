#pragma once
// The debug log: plain lines, no levels, delivered to a list of sinks. Each
// line reaches them escaped (control bytes as \n, \xHH) and cut at 1 KiB.
#include <functional>
#include <string>

namespace ym::Debug {

void Log(const std::string& line);

using Sink = std::function<void(const std::string& line)>;
// Returns an id for RemoveSink. Sinks are called in the order they were added.
int AddSink(Sink sink);
void RemoveSink(int id);

// Ready-made sinks.
Sink StderrSink();
Sink StdoutSink();
Sink FileSink(const std::string& path);  // appends; an unopenable file yields a sink that drops lines

}  // namespace ym::Debug
