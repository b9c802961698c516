/*
 * Checks with a table of cases which paths are shortened to "~" and which come back unchanged, for
 * homes with and without a trailing slash, at the root, empty or relative.
 */
#include "lib/shown_path.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ShownPath, WritesTheHomeFolderAsATildeOnlyWhenThePathLiesInsideIt) {
  struct Case {
    const char* path;
    const char* home;
    const char* shown;
  };
  // "/home/playerx" stays as it is because whole path elements are compared, not characters. A
  // home of "/" has one element, fewer than the two required, while "" and "home/player" are not
  // absolute and are turned away first.
  for (const Case& c : {
           Case{"/home/player/Documents/Quillmere/sounds", "/home/player", "~/Documents/Quillmere/sounds"},
           Case{"/home/player/Documents/Quillmere/sounds", "/home/player/", "~/Documents/Quillmere/sounds"},
           Case{"/home/player", "/home/player", "~"},
           Case{"/home/player/Dokumente/Quillmere/logs", "/home/player", "~/Dokumente/Quillmere/logs"},
           Case{"/home/playerx/Documents", "/home/player", "/home/playerx/Documents"},
           Case{"/home/play", "/home/player", "/home/play"},
           Case{"/srv/docs/Quillmere/sounds", "/home/player", "/srv/docs/Quillmere/sounds"},
           Case{"/home/player/../other/Quillmere", "/home/player", "/home/player/../other/Quillmere"},
           Case{"/srv/docs/Quillmere", "/", "/srv/docs/Quillmere"},
           Case{"/home/player/Documents", "", "/home/player/Documents"},
           Case{"/home/player/Documents", "home/player", "/home/player/Documents"},
           Case{"/home/player/Mes documents", "/home/player", "~/Mes documents"},
       })
    EXPECT_EQ(shown_path(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

}  // namespace
}  // namespace qm
