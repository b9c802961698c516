#include "lib/app_info.h"

#include <gtest/gtest.h>

#include "lib/build_info.h"

namespace qm {
namespace {

TEST(AppInfo, ExactJsonOfThisBuild) {
  EXPECT_EQ(app_info_json(build::kFlavour, build::kVersion, build::kUpdatePublicKey),
            R"({"flavour":"website","version":"0.9.21","updates":true})");
}

TEST(AppInfo, UpdatesFollowTheKeyText) {
  EXPECT_EQ(app_info_json("website", "1.2.3", " \t\n\u3000\u00a0"),
            R"({"flavour":"website","version":"1.2.3","updates":false})");
  EXPECT_EQ(app_info_json("website", "1.2.3", ""), R"({"flavour":"website","version":"1.2.3","updates":false})");
  EXPECT_EQ(app_info_json("website", "1.2.3", "  k  "), R"({"flavour":"website","version":"1.2.3","updates":true})");
}

}  // namespace
}  // namespace qm
