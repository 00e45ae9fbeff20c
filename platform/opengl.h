// OpenGL for every folder that draws, and GLU.
//
// Every entry point, OpenGL 1.1 or later or an extension's, goes through
// libepoxy: it looks the function up on the context current at its first
// call (GLX or EGL on Linux, WGL on Windows, where the system library
// exports OpenGL 1.1 alone), so no part of the program looks up or declares
// a GL function itself. Ask whether one is there with epoxy_gl_version() or
// epoxy_has_gl_extension() before calling what a context may lack.
#pragma once
#include <epoxy/gl.h>
// After epoxy/gl.h, whose definitions GLU's header then uses. The Windows
// one also names the system's calling convention for its callbacks, which
// only the system's headers define.
#if defined(_WIN32) && !defined(CALLBACK)
#define CALLBACK __stdcall
#include <GL/glu.h>
#undef CALLBACK
#else
#include <GL/glu.h>
#endif
