/*
 * Finds out whether OpenGL is drawn on the CPU by making a short-lived OpenGL ES 2 context with no
 * window or surface, reading its renderer name and looking for known software rasterisers in it.
 * Any step that fails leaves the name empty, which counts as not software.
 */
#include "platform/software_gl.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace qm::platform {

bool is_software_renderer(std::string_view renderer) {
  std::string lower(renderer);
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  constexpr std::array<std::string_view, 4> kSoftware{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  // A match anywhere in the name counts, so "virgl (LLVMPIPE (…))" is software too.
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

namespace {

// The renderer of a context on Mesa's surfaceless platform, or empty where there is none.
std::string surfaceless_renderer() {
  // EGL_NO_DISPLAY asks for the client extensions, which can be read before any display exists.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return {};
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return {};
  std::string renderer;
  if (eglInitialize(display, nullptr, nullptr)) {
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglBindAPI(EGL_OPENGL_ES_API)
                             ? eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes)
                             : EGL_NO_CONTEXT;
    if (context != EGL_NO_CONTEXT) {
      if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // Copied while the context lives, as the text belongs to the GL; a null name leaves the
        // result empty.
        if (const auto* name = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(name);
        // A context that is still current would not be destroyed at once, so it is released first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
    eglTerminate(display);
  }
  return renderer;
}

}  // namespace

bool draws_gl_in_software() {
  const std::string renderer = surfaceless_renderer();
  return !renderer.empty() && is_software_renderer(renderer);
}

}  // namespace qm::platform
