/*
 * Compares the JSON text of app_info byte for byte, so key order and spacing count as well as the
 * values.
 */
#include "lib/app_info.h"

#include <gtest/gtest.h>

#include "lib/build_info.h"

namespace qm {
namespace {

const AppFolders kFolders{"~/Documents/Quillmere/sounds", "~/Documents/Quillmere/logs"};

TEST(AppInfo, ExactJsonOfThisBuild) {
  // Flavour, version and key come from the build's constants, so this expected text has to change
  // with them.
  EXPECT_EQ(app_info_json(build::kFlavour, build::kVersion, build::kUpdatePublicKey, kFolders),
            R"({"flavour":"website","version":"0.9.21","updates":true,)"
            R"("sounds":"~/Documents/Quillmere/sounds","logs":"~/Documents/Quillmere/logs"})");
}

TEST(AppInfo, UpdatesFollowTheKeyText) {
  // White space alone counts as no key, including the wide space U+3000 and the no-break space
  // U+00A0.
  for (const auto& [key, updates] :
       {std::pair{" \t\n\u3000\u00a0", "false"}, std::pair{"", "false"}, std::pair{"  k  ", "true"}})
    EXPECT_EQ(app_info_json("website", "1.2.3", key, {}),
              std::string(R"({"flavour":"website","version":"1.2.3","updates":)") + updates +
                  R"(,"sounds":null,"logs":null})")
        << key;
}

TEST(AppInfo, FolderNamesThatAreNotUtf8StillGiveAnAnswer) {
  // The lone byte E9 is not valid UTF-8 and comes out as EF BF BD. That part of the expected text
  // is an ordinary literal, since a raw one would not read the escapes.
  EXPECT_EQ(app_info_json("website", "1.2.3", "", {"/srv/caf\xe9/Quillmere/sounds", std::nullopt}),
            R"({"flavour":"website","version":"1.2.3","updates":false,)"
            "\"sounds\":\"/srv/caf\xef\xbf\xbd/Quillmere/sounds\",\"logs\":null}");
}

}  // namespace
}  // namespace qm
