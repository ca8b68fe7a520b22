#pragma once
// The OpenGL ES 3.0 entry points: through epoxy on the desktop, the browser's
// WebGL 2 through its own ES 3 header on the web.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
