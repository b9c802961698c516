/*
 * Checks `relaid_json` and `relaid_members` in two ways: against texts written out by hand, and
 * against what nlohmann's `dump` gives for the same value. The comparison with `dump` holds
 * because that library keeps object keys sorted and a repeated key's last value, which is the
 * order and choice the layout code promises. Random values cover mixed shapes, while long runs of
 * brackets probe the nesting and size limits. The random generator has a set seed, so a failing
 * text comes back on the next run.
 */
#include "lib/json_layout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

namespace qm {
namespace {

// The depth cases show that the first bracket gets no indent of its own: with indent 2 and depth
// 1, the array's element sits at level 2, four spaces in, and the closing bracket at level 1, two
// spaces in. A scalar such as 5 has no inner lines, so its layout changes nothing.
TEST(JsonLayout, LaysOutAsTheJsonWriterWithKeysInByteOrder) {
  struct Case {
    const char* text;
    JsonLayout layout;
    const char* expected;  // null: not one JSON value
  };
  for (const Case& c : {
           Case{R"({"b": 1, "a": {"d": [], "c": {}}})", {}, R"({"a":{"c":{},"d":[]},"b":1})"},
           Case{R"({"b": 1, "a": [true, null]})", {2, 0}, "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}"},
           Case{R"([{"x": 1}])", {2, 1}, "[\n    {\n      \"x\": 1\n    }\n  ]"},
           Case{R"({"k": 1, "k": 2, "j": 0, "k": 3})", {}, R"({"j":0,"k":3})"},
           Case{R"({"é": 1, "Z": 2, "z": 3, "": 4})", {}, "{\"\":4,\"Z\":2,\"z\":3,\"\xC3\xA9\":1}"},
           Case{R"([0.1, -2.5e300, 1.0, 18446744073709551615, -9223372036854775808])",
                {},
                "[0.1,-2.5e+300,1.0,18446744073709551615,-9223372036854775808]"},
           Case{R"("tab\t\u0001 \u00e9 \ud83d\ude00")", {}, "\"tab\\t\\u0001 \xC3\xA9 \xF0\x9F\x98\x80\""},
           Case{"  5  ", {2, 3}, "5"},
           Case{"{}", {2, 0}, "{}"},
           Case{"", {}, nullptr},
           Case{"{", {}, nullptr},
           Case{"[1,]", {}, nullptr},
           Case{"1 2", {}, nullptr},
           Case{"1e400", {}, nullptr},
           Case{R"("\ud800")", {}, nullptr},
           Case{"\"\xFF\"", {}, nullptr},
       }) {
    const auto laid = relaid_json(c.text, c.layout);
    if (c.expected)
      EXPECT_EQ(laid, std::optional<std::string>(c.expected)) << c.text;
    else
      EXPECT_FALSE(laid.has_value()) << c.text << " gave " << laid.value_or("");
  }
}

// Going both ways shows that whitespace in the input has no effect: compact text gains the
// indents, and indented text loses them again.
TEST(JsonLayout, MatchesTheJsonWritersIndentedText) {
  const auto value =
      nlohmann::json::parse(R"({"z": [1, [2, {"y": {}, "x": [[]]}]], "a": {"b": {"c": "d"}}, "n": null})");
  EXPECT_EQ(relaid_json(value.dump(), {2, 0}), value.dump(2));
  EXPECT_EQ(relaid_json(value.dump(2), {}), value.dump());
}

// JSON text of a seeded random value whose objects have their keys out of order, some twice.
std::string scrambled(std::mt19937& random, int depth) {
  // At depth 0 only the three scalar kinds can be drawn, which ends the recursion; above it, kinds
  // 3 and 4 add arrays and objects.
  const int kind = depth == 0 ? static_cast<int>(random() % 3) : static_cast<int>(random() % 5);
  if (kind == 0) return std::to_string(static_cast<int>(random() % 2000) - 1000);
  // The text holds a backslash and an n, not a line break, so strings with an escape pass through
  // the layout too.
  if (kind == 1) return "\"s" + std::to_string(random() % 50) + "\\n\"";
  if (kind == 2) return random() % 2 ? "true" : "null";
  std::string text = kind == 3 ? "[" : "{";
  const int count = static_cast<int>(random() % 6);
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    // Up to five members draw from eight keys, so repeats and unsorted keys both turn up often.
    if (kind == 4) text += "\"k" + std::to_string(random() % 8) + "\": ";
    text += scrambled(random, depth - 1);
  }
  return text + (kind == 3 ? "]" : "}");
}

TEST(JsonLayout, PutsScrambledKeysInTheWritersOrderAtAnyDepth) {
  std::mt19937 random(19);
  for (int round = 0; round < 300; ++round) {
    // `v` stands before `a` in the text, so even the outermost object has to be reordered.
    const std::string text = "{\"v\": " + scrambled(random, 5) + ", \"a\": 1}";
    const auto value = nlohmann::json::parse(text);
    EXPECT_EQ(relaid_json(text, {2, 0}), value.dump(2)) << text;
    EXPECT_EQ(relaid_json(text, {}), value.dump()) << text;
    const auto members = relaid_members(text, {});
    // Stops the test here when there are no members, since `back()` below needs at least one.
    ASSERT_TRUE(members.has_value()) << text;
    // `v` sorts after `a`, so it must be the last member, with its value laid out as the writer
    // would do it alone.
    EXPECT_EQ(members->back(), (std::pair<std::string, std::string>{"v", value["v"].dump()})) << text;
  }
}

// 20,000 levels lie well under `kNestingLimit`, so this text must be laid out, not refused.
// Compact brackets have nothing to reorder or indent, so the result equals the input.
TEST(JsonLayout, TakesDeepNestingWithoutRecursion) {
  constexpr int kDepth = 20'000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(relaid_json(deep, {}), deep);
}

TEST(JsonLayout, StopsWhereTheLaidOutTextWouldPassItsLimit) {
  const std::string text = R"({"b": [1, 2], "a": "x"})";
  // The size of this result sets the limits below, so the boundary cases follow the real layout
  // rather than a counted number.
  const std::string laid = *relaid_json(text, {2, 1});
  const std::string deep = std::string(40'000, '[') + std::string(40'000, ']');
  // The limit is inclusive and counts the quotes: 100 characters make a 102-byte string, which a
  // limit of 101 refuses. The compact deep case passes with exactly its own 80,000 bytes.
  struct Case {
    const char* what;
    std::string text;
    JsonLayout layout;
    bool laid_out;
  };
  for (const Case& c : {
           Case{"exactly at the limit", text, {2, 1, laid.size()}, true},
           Case{"one byte over", text, {2, 1, laid.size() - 1}, false},
           Case{"a long string over", "\"" + std::string(100, 'x') + "\"", {-1, 0, 101}, false},
           // 80 kB of text whose indenting alone would take gigabytes.
           Case{"deep and indented", deep, {2, 1, 64 << 20}, false},
           Case{"deep and compact", deep, {-1, 0, deep.size()}, true},
       })
    EXPECT_EQ(relaid_json(c.text, c.layout).has_value(), c.laid_out) << c.what;
}

TEST(JsonLayout, RefusesNestingPastItsLimit) {
  for (const std::size_t depth : {kNestingLimit, kNestingLimit + 1}) {
    const std::string array = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(relaid_json(array, {}).has_value(), depth == kNestingLimit) << depth;
    // The object itself is one level, so it holds one array fewer to reach the same total depth as
    // the plain array above.
    const std::string object = "{\"data\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
    EXPECT_EQ(relaid_members(object, {}).has_value(), depth == kNestingLimit) << depth;
  }
}

TEST(JsonLayout, AnswersTheMembersOfAnObjectOnly) {
  // The first `data` must vanish whole, not merge with the second. Each value is laid out at depth
  // 1, so its members are indented four spaces and its closing bracket two.
  const auto members = relaid_members(R"({"data": {"b": 2, "a": 1}, "x": [1], "data": {"c": 3}})", {2, 1});
  ASSERT_TRUE(members.has_value());
  EXPECT_EQ(*members, (JsonMembers{{"data", "{\n    \"c\": 3\n  }"}, {"x", "[\n    1\n  ]"}}));
  for (const char* text : {"[1]", "5", "null", "{", ""}) EXPECT_FALSE(relaid_members(text, {}).has_value()) << text;
}

}  // namespace
}  // namespace qm
