#pragma once

#include <string_view>

namespace qm::platform {

// Whether an OpenGL renderer's name is one of Mesa's rasterisers that draw on the CPU.
bool is_software_renderer(std::string_view renderer);

// Whether OpenGL here is known to be drawn on the CPU. Asked of EGL without a window system, so no
// window is touched; false whenever it cannot tell, which leaves the web view as it would be.
bool draws_gl_in_software();

}  // namespace qm::platform
