/*
 * Checks how the window state survives its file, which folders follow from the environment, and
 * which addresses may be opened. The window tests save and load through a scratch folder or a
 * small disk, and also give the parser texts directly. The folder tests change HOME and
 * XDG_CONFIG_HOME for the whole process, so each one sets the variables it depends on before its
 * first call.
 */
#include "platform/window_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "lib/small_disk_test_support.h"
#include "platform/app_paths.h"
#include "platform/link_opener.h"

namespace qm::platform {
namespace {

TEST(WindowState, RoundTripsThroughItsFile) {
  const auto dir = std::filesystem::temp_directory_path() / "qm-window-state-test" / "app";
  std::filesystem::remove_all(dir.parent_path());
  EXPECT_FALSE(load_window_state(dir).has_value());
  // The values follow the field order of WindowState, so the last four mean maximized, visible,
  // not decorated, not fullscreen. A field added in the middle of the struct would shift them.
  WindowState saved{900, 600, 40, 50, true, true, false, false};
  // Neither level of the folder exists at this point, so the save has to create both.
  save_window_state(dir, saved);
  const auto back = load_window_state(dir);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 900);
  EXPECT_EQ(back->height, 600);
  EXPECT_EQ(back->x, 40);
  EXPECT_EQ(back->y, 50);
  EXPECT_TRUE(back->maximized);
  // A new WindowState is decorated, so false can only have come from the file.
  EXPECT_FALSE(back->decorated);
  std::filesystem::remove_all(dir.parent_path());
}

TEST(WindowState, AFullDiskKeepsTheSavedState) {
  test_support::SmallDisk disk;
  QM_NEED_SMALL_DISK(disk);
  const auto dir = disk.root() / "app";
  ASSERT_EQ(save_window_state(dir, WindowState{900, 600, 40, 50, false, true, true, false}), 0);
  disk.fill();
  // The answer is the errno value itself, not a text. The width of 1200 against the saved 900
  // shows below which of the two saves the file holds.
  EXPECT_EQ(save_window_state(dir, WindowState{1200, 800, 0, 0, true, true, true, false}), ENOSPC);
  const auto kept = load_window_state(dir);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->width, 900);
  EXPECT_FALSE(std::filesystem::exists(dir / (std::string(kWindowStateFile) + ".tmp")));
}

TEST(WindowState, UnusableFilesGiveTheDefinedSize) {
  for (const char* text : {"", "not json", "[]", R"({"width":0,"height":10})", R"({"width":"9","height":10})",
                           R"({"width":100000,"height":10})"})
    EXPECT_FALSE(parse_window_state(text).has_value()) << text;
  // A position counts only as a pair: x without y is dropped, while the size beside it is still
  // used.
  const auto no_position = parse_window_state(R"({"width":800,"height":500,"x":10})");
  ASSERT_TRUE(no_position.has_value());
  EXPECT_FALSE(no_position->x.has_value());
}

TEST(AppPaths, FollowTheXdgFoldersOnEveryCall) {
  setenv("HOME", "/home/player", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(app_data_dir("org.example.App"), "/home/player/.config/org.example.App");
  setenv("XDG_CONFIG_HOME", "/tmp/qm-config", 1);
  EXPECT_EQ(app_data_dir("org.example.App"), "/tmp/qm-config/org.example.App");
  // The XDG rules allow absolute paths only, so a relative value counts as unset and the folder
  // falls back to .config under HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(app_data_dir("org.example.App"), "/home/player/.config/org.example.App");
}

TEST(AppPaths, WithoutAHomeOrAConfigHomeTheDataFolderIsUnknown) {
  struct Case {
    const char* home;  // null: unset
    const char* config_home;
    const char* expected;
  };
  // An empty variable counts as an unset one. The last case shows that an absolute XDG_CONFIG_HOME
  // is enough without HOME.
  for (const Case& c : {Case{nullptr, nullptr, ""}, Case{"", "", ""}, Case{nullptr, "relative/ignored", ""},
                        Case{nullptr, "/tmp/qm-config", "/tmp/qm-config/org.example.App"}}) {
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.config_home ? setenv("XDG_CONFIG_HOME", c.config_home, 1) : unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(app_data_dir("org.example.App"), c.expected)
        << (c.home ? c.home : "(unset)") << " " << (c.config_home ? c.config_home : "(unset)");
  }
  // The last case leaves HOME unset, so later tests in this process get a value again.
  setenv("HOME", "/home/player", 1);
}

TEST(AppPaths, DocumentsComeFromTheUserDirsFileElseTheHomeFolder) {
  const auto config = std::filesystem::temp_directory_path() / "qm-user-dirs-test";
  std::filesystem::create_directories(config);
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  struct Case {
    const char* file;
    const char* documents;
  };
  // A commented line is skipped, $HOME is expanded, and a relative value or a file without the
  // documents entry falls back to Documents under HOME.
  for (const Case& c :
       {Case{"", "/home/player/Documents"}, Case{"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "/home/player/Papers"},
        Case{"# XDG_DOCUMENTS_DIR=\"/x\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
        Case{"XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/player/Documents"},
        Case{"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/player/Documents"}}) {
    // The temporary stream closes at the end of this statement, so the text is on file before
    // documents_dir reads it; opening it again drops the previous case's text.
    std::ofstream(config / "user-dirs.dirs") << c.file;
    EXPECT_EQ(documents_dir(), c.documents) << c.file;
  }
  // The file still holds only the music entry, so the fallback needs HOME and the answer is empty.
  // An absolute entry, as written next, works without HOME.
  unsetenv("HOME");
  EXPECT_EQ(documents_dir(), "");
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
  EXPECT_EQ(documents_dir(), "/srv/docs");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(config);
}

TEST(LinkOpener, HandsOnTheParsedAddressOfItsFourSchemesOnly) {
  struct Case {
    const char* url;
    const char* opened;  // null when refused
  };
  for (const Case& c : {
           Case{"https://example.org/x", "https://example.org/x"},
           Case{"http://a", "http://a"},
           Case{"HTTP://A", "http://A"},
           Case{"HtTpS://example.org/a?b=c#d", "https://example.org/a?b=c#d"},
           Case{"mailto:a@b.example", "mailto:a@b.example"},
           Case{"tel:123", "tel:123"},
           Case{"file:///etc/passwd", nullptr},
           Case{"javascript:x", nullptr},
           Case{"https://", nullptr},
           Case{"mailto:", nullptr},
           Case{"ftp://a", nullptr},
           Case{"quillmere://app/", nullptr},
           Case{"https://a.example/\nx", nullptr},
           Case{"https://a.example/\r", nullptr},
           Case{"https://a.example/a b", nullptr},
           Case{"https://a.example/\tb", nullptr},
           Case{"https://a.example/\x01", nullptr},
           Case{"https://a.example/\x7f", nullptr},
           Case{"https://a.example/%zz", nullptr},
           Case{"not an address", nullptr},
       }) {
    const auto opened = openable_url(c.url);
    if (c.opened)
      EXPECT_EQ(opened, std::optional<std::string>(c.opened)) << c.url;
    else
      EXPECT_FALSE(opened.has_value()) << c.url << " gave " << opened.value_or("");
  }
}

}  // namespace
}  // namespace qm::platform
