/*
 * Renders a problem as one line and collects problems up to the limit, silently dropping those
 * that follow.
 */
#include "engine/scene/diagnostics.h"

namespace ym {

std::string FileProblem::message() const {
    return file + ": " + (path.empty() ? std::string("(document)") : path) + ": " + reason;
}

void Diagnostics::AddAt(std::string path, std::string reason) {
    if (full()) return;
    problems_.push_back({file_, std::move(path), std::move(reason)});
}

}  // namespace ym
