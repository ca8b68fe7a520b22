// In a browser the only context is the page's canvas: no offscreen drawing.
#include "engine/render/gl/offscreen_context.h"

namespace ym::gl {

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
    error = "offscreen drawing is not available in the browser";
    return nullptr;
}

OffscreenContext::~OffscreenContext() = default;
void OffscreenContext::MakeCurrent() {}

}  // namespace ym::gl
