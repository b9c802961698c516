#pragma once

#include <string>

namespace qm::platform {

// Run at document start in the top frame: marks the page as the desktop app's.
std::string desktop_flag_script();

// Run at document start in the top frame: a click on a link that would open a new
// window (target _blank, or Ctrl/Shift held) goes to the system's handler instead,
// for http, https, mailto and tel addresses; any other click is left to the page.
std::string link_click_script();

// Evaluated in the page: asks its receiver `method`, false when the page has none.
std::string host_call_script(const char* method);

}  // namespace qm::platform
