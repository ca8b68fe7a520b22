#pragma once
// Problems found in one file. Loading stops at the first; the checker wants
// them all, so the walk goes on after a problem wherever it can.
#include <string>
#include <vector>

#include "engine/scene/json_path.h"

namespace ym {

struct FileProblem {
    std::string file;
    std::string path;  // JSON pointer; "" for the whole document
    std::string reason;
    // "file: path: reason", the one line shown for the problem.
    std::string message() const;
};

class Diagnostics {
public:
    explicit Diagnostics(std::string file, size_t limit = 1) : file_(std::move(file)), limit_(limit) {}

    void Add(const JsonPath& path, std::string reason) { AddAt(path.str(), std::move(reason)); }
    void AddAt(std::string path, std::string reason);

    const std::string& file() const { return file_; }
    bool ok() const { return problems_.empty(); }
    // Enough problems gathered: the walk may give up.
    bool full() const { return problems_.size() >= limit_; }
    const std::vector<FileProblem>& problems() const { return problems_; }
    std::string first_message() const { return problems_.empty() ? std::string() : problems_.front().message(); }

private:
    std::string file_;
    size_t limit_;
    std::vector<FileProblem> problems_;
};

}  // namespace ym
