#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qm::platform {

// The window's saved state, kept in ".window-state.json" in the app data folder.
struct WindowState {
  int width = 0;
  int height = 0;
  std::optional<int> x;  // no position until one was saved
  std::optional<int> y;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
};

inline constexpr const char* kWindowStateFile = ".window-state.json";

std::string window_state_json(const WindowState& state);
// None for a missing or unusable file; the window then opens at its defined size.
std::optional<WindowState> parse_window_state(const std::string& text);

std::optional<WindowState> load_window_state(const std::filesystem::path& dir);
// Writes the file whole or not at all: on any failure (a full disk) the previous file stays.
// Answers errno, or 0.
int save_window_state(const std::filesystem::path& dir, const WindowState& state);

}  // namespace qm::platform
