#pragma once
// An OpenGL ES 3.0 context with no window and no X server: EGL on Mesa's
// surfaceless platform (or the first EGL device). Drawing goes to framebuffer
// objects.
#include <memory>
#include <string>

namespace ym::gl {

class OffscreenContext {
public:
    // Makes the context and makes it current; nullptr with the reason when EGL
    // offers no ES 3 context here.
    static std::unique_ptr<OffscreenContext> Create(std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    void MakeCurrent();

private:
    OffscreenContext() = default;
    [[maybe_unused]] void* display_ = nullptr;  // none in the browser
    [[maybe_unused]] void* context_ = nullptr;
};

}  // namespace ym::gl
