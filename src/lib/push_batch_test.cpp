/*
 * Pins the raw batch layout byte by byte with one batch of three entries: JSON with data, JSON
 * alone, and an end marker.
 */
#include "lib/push_batch.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PushBatch, EntriesAreLengthPrefixedAndAbsentPartsMarked) {
  const std::vector<PushEntry> batch{
      {0, 3, 0, std::string(R"({"event":"data"})"), Bytes{255, 0}},
      {0, 3, 1, std::string(R"({"event":"open"})"), std::nullopt},
      {0, 0x01020304, 2, std::nullopt, std::nullopt},
  };
  // Channel 3, index 0, then 16, the length of {"event":"data"}; the generation does not appear.
  Bytes expected{3, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
  for (char c : std::string(R"({"event":"data"})")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.insert(expected.end(), {2, 0, 0, 0, 255, 0});
  expected.insert(expected.end(), {3, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0, 0});
  for (char c : std::string(R"({"event":"open"})")) expected.push_back(static_cast<std::uint8_t>(c));
  expected.insert(expected.end(), {0xff, 0xff, 0xff, 0xff});
  // Channel 0x01020304 comes out lowest byte first, as 4, 3, 2, 1, and the two absent parts as
  // eight 0xff bytes.
  expected.insert(expected.end(), {4, 3, 2, 1, 2, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
  EXPECT_EQ(encode_push_batch(batch), expected);
}

}  // namespace
}  // namespace qm
