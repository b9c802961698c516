#include "lib/json_layout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qm {
namespace {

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

TEST(JsonLayout, MatchesTheJsonWritersIndentedText) {
  const auto value =
      nlohmann::json::parse(R"({"z": [1, [2, {"y": {}, "x": [[]]}]], "a": {"b": {"c": "d"}}, "n": null})");
  EXPECT_EQ(relaid_json(value.dump(), {2, 0}), value.dump(2));
  EXPECT_EQ(relaid_json(value.dump(2), {}), value.dump());
}

TEST(JsonLayout, TakesDeepNestingWithoutRecursion) {
  constexpr int kDepth = 20'000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(relaid_json(deep, {}), deep);
}

TEST(JsonLayout, AnswersTheMembersOfAnObjectOnly) {
  const auto members = relaid_members(R"({"data": {"b": 2, "a": 1}, "x": [1], "data": {"c": 3}})", {2, 1});
  ASSERT_TRUE(members.has_value());
  EXPECT_EQ(*members, (JsonMembers{{"data", "{\n    \"c\": 3\n  }"}, {"x", "[\n    1\n  ]"}}));
  for (const char* text : {"[1]", "5", "null", "{", ""}) EXPECT_FALSE(relaid_members(text, {}).has_value()) << text;
}

}  // namespace
}  // namespace qm
