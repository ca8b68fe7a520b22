/*
 * Sets up drawing without a window: OpenDisplay finds an EGL display that needs no screen, Create
 * makes an OpenGL ES 3.0 context on it, and the destructor takes both down. Create either hands
 * out an object holding a live display and context, or cleans up what it opened and returns null
 * with a message.
 */
#include "engine/render/gl/offscreen_context.h"

#include <epoxy/egl.h>

namespace ym::gl {
namespace {

// eglGetPlatformDisplayEXT is fetched by hand: with no display yet, asking
// epoxy for it aborts.
EGLDisplay OpenDisplay() {
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    EGLDisplay d = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // A display that exists but fails to initialize is passed over too, so the device path below
    // gets its turn.
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    auto query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (!query_devices) return EGL_NO_DISPLAY;
    EGLDeviceEXT devices[4];
    EGLint count = 0;
    // Up to four devices are listed, but only the first is tried.
    if (!query_devices(4, devices, &count) || count == 0) return EGL_NO_DISPLAY;
    d = get_platform_display(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, &major, &minor)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
    EGLDisplay display = OpenDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = "no EGL display for offscreen drawing (is Mesa's EGL installed?)";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = "EGL has no OpenGL ES";
        eglTerminate(display);
        return nullptr;
    }
    const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // When no config matches, configs stays 0 and the context is asked for without one.
    eglChooseConfig(display, config_attribs, &config, 1, &configs);
    const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, context_attribs);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "EGL made no current OpenGL ES 3.0 context";
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
        return nullptr;
    }
    // Built only once everything has succeeded, so the destructor needs no null checks.
    std::unique_ptr<OffscreenContext> out(new OffscreenContext);
    out->display_ = display;
    out->context_ = context;
    return out;
}

OffscreenContext::~OffscreenContext() {
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
}

void OffscreenContext::MakeCurrent() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

}  // namespace ym::gl
