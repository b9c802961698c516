/*
 * Keeps the window's size, position and flags as a JSON file in a directory the caller names.
 * Loading gives nothing when the file cannot be opened or its text is unusable, so the caller can
 * keep its defaults. The parser judges field by field: a bad size rejects the whole state, a bad
 * position drops only the position, and a bad flag takes its fallback.
 */
#include "platform/window_state.h"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lib/private_file.h"

namespace qm::platform {
namespace {

// A saved size outside this range is not restored.
constexpr int kMaxDimension = 32768;

}  // namespace

std::string window_state_json(const WindowState& s) {
  nlohmann::json j{{"width", s.width},     {"height", s.height},       {"maximized", s.maximized},
                   {"visible", s.visible}, {"decorated", s.decorated}, {"fullscreen", s.fullscreen}};
  if (s.x && s.y) {
    j["x"] = *s.x;
    j["y"] = *s.y;
  }
  return j.dump(2);
}

std::optional<WindowState> parse_window_state(const std::string& text) {
  // With exceptions off, broken text gives a discarded value, which is no object and so ends at
  // the next line.
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  const auto integer = [&](const char* key, long long lowest) -> std::optional<int> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    // Read wide and checked before narrowing: 4294967297 cast straight to int would pass as 1.
    const auto v = it->get<long long>();
    return v >= lowest && v <= kMaxDimension ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
  };
  const auto dimension = [&](const char* key) { return integer(key, 1); };
  // Negative coordinates are valid, as for a monitor left of the primary one.
  const auto coordinate = [&](const char* key) { return integer(key, -kMaxDimension); };
  const auto flag = [&](const char* key, bool fallback) {
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
  };
  const auto width = dimension("width");
  const auto height = dimension("height");
  if (!width || !height) return std::nullopt;
  WindowState state;
  state.width = *width;
  state.height = *height;
  state.x = coordinate("x");
  state.y = coordinate("y");
  // Half a position is no position: an "x" of 40 without a usable "y" drops both.
  if (!state.x || !state.y) state.x = state.y = std::nullopt;
  state.maximized = flag("maximized", false);
  state.visible = flag("visible", true);
  state.decorated = flag("decorated", true);
  state.fullscreen = flag("fullscreen", false);
  return state;
}

std::optional<WindowState> load_window_state(const std::filesystem::path& dir) {
  // An empty path joined with the file name would point into the working directory.
  if (dir.empty()) return std::nullopt;
  std::ifstream in(dir / kWindowStateFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return parse_window_state(text.str());
}

int save_window_state(const std::filesystem::path& dir, const WindowState& state) {
  if (dir.empty()) return ENOENT;
  if (const int error = make_private_dirs(dir)) return error;
  return replace_file_privately(dir / kWindowStateFile, window_state_json(state));
}

}  // namespace qm::platform
