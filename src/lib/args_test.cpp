/*
 * Runs the argument readers on calls built by hand, with no dispatcher or page involved. A table
 * of cases feeds one reader each and checks either that it accepts the value or that its error
 * text matches exactly. Separate tests cover the values returned, arguments kept as JSON text in
 * `texts`, and channel references.
 */
#include "lib/args.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

// The reply discards its answer and there is no channel maker, so these calls suit readers that
// only look at `args`. Json::parse throws on malformed text, so even a rejected case needs valid
// JSON here.
Call call_with(const std::string& name, const std::string& args_json) {
  return Call{name, Json::parse(args_json), Reply([](Answer) {}), nullptr};
}

struct Case {
  const char* label;
  const char* args;
  std::function<void(const Call&)> read;
  const char* error;  // empty: accepted
};

class ArgumentRules : public testing::TestWithParam<Case> {};

TEST_P(ArgumentRules, AcceptsOrRejectsWithTheShellsText) {
  const Case& c = GetParam();
  // Every case runs under this command name, so the expected texts name `tcp_connect` even for a
  // key such as `days`.
  const Call call = call_with("tcp_connect", c.args);
  if (std::string(c.error).empty()) {
    EXPECT_NO_THROW(c.read(call));
  } else {
    try {
      c.read(call);
      // FAIL leaves the test at once. An exception other than ArgumentError is not caught below
      // and fails the test as well.
      FAIL() << "accepted " << c.args;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

const auto port = [](const Call& c) { arg_u16(c, "port"); };
const auto tls = [](const Call& c) { arg_bool(c, "tls"); };
const auto data = [](const Call& c) { arg_bytes(c, "data"); };
const auto days = [](const Call& c) { arg_u32(c, "days"); };
const auto host = [](const Call& c) { arg_text(c, "host"); };
const auto any = [](const Call& c) { arg_json(c, "data"); };

// Numbers are tried at the edge of their range: 65535 passes as a port, and 4294967295 passes as
// `days` while one more is refused. `Host` does not stand in for `host`, and an array of arguments
// counts as a missing key. Null is refused as bytes but accepted as plain JSON.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentRules,
    testing::Values(
        Case{"port 4000", R"({"port":4000})", port, ""}, Case{"port 65535", R"({"port":65535})", port, ""},
        Case{"port 70000", R"({"port":70000})", port,
             "invalid args `port` for command `tcp_connect`: invalid value 70000, expected an integer from 0 to 65535"},
        Case{"port -1", R"({"port":-1})", port,
             "invalid args `port` for command `tcp_connect`: invalid value -1, expected an integer from 0 to 65535"},
        Case{"port 23.5", R"({"port":23.5})", port,
             "invalid args `port` for command `tcp_connect`: invalid value 23.5, expected an integer from 0 to 65535"},
        Case{
            "port as text", R"({"port":"23"})", port,
            "invalid args `port` for command `tcp_connect`: invalid value \"23\", expected an integer from 0 to 65535"},
        Case{"tls true", R"({"tls":true})", tls, ""},
        Case{"tls 1", R"({"tls":1})", tls,
             "invalid args `tls` for command `tcp_connect`: invalid value 1, expected a boolean"},
        Case{"data []", R"({"data":[]})", data, ""}, Case{"data [0,255]", R"({"data":[0,255]})", data, ""},
        Case{"data [256]", R"({"data":[256]})", data,
             "invalid args `data` for command `tcp_connect`: invalid value 256, expected a byte value from 0 to 255"},
        Case{"data null", R"({"data":null})", data,
             "invalid args `data` for command `tcp_connect`: invalid value null, expected an array of byte values"},
        Case{"days max", R"({"days":4294967295})", days, ""},
        Case{"days max+1", R"({"days":4294967296})", days,
             "invalid args `days` for command `tcp_connect`: invalid value 4294967296, expected an integer from 0 to "
             "4294967295"},
        Case{"missing key", R"({"Host":"a"})", host, "command tcp_connect missing required key host"},
        Case{"args not an object", R"([])", host, "command tcp_connect missing required key host"},
        Case{"json null accepted", R"({"data":null})", any, ""}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name = info.param.label;
      // GoogleTest wants only letters, digits and underscores in a case name, so `port 23.5`
      // becomes `port_23_5`. Labels must still differ after this change.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ArgumentRules, ReadsValuesUnchanged) {
  const Call call = call_with("x", R"({"host":"mud.example","port":4000,"data":[1,2,255],"v":{"a":[1]}})");
  EXPECT_EQ(arg_text(call, "host"), "mud.example");
  EXPECT_EQ(arg_u16(call, "port"), 4000);
  EXPECT_EQ(arg_bytes(call, "data"), (Bytes{1, 2, 255}));
  EXPECT_EQ(arg_json(call, "v"), Json::parse(R"({"a":[1]})"));
}

TEST(ArgumentRules, ATextArgumentIsReadWhenItsCommandAsks) {
  const auto with_text = [](const char* text) {
    return Call{"profiles_save", Json::object(), Reply([](Answer) {}), nullptr, {{"data", text}}};
  };
  // 1 MiB is far above the texts used here, so the size limit never decides the outcome.
  constexpr std::size_t kRoomy = 1 << 20;
  // Keys come out sorted. The value sits at level 1, so its members are indented by 2 x 2 = 4
  // spaces, the array's items by 6 and the closing brace by 2; an empty object stays `{}`.
  EXPECT_EQ(arg_document_text(with_text(R"({"b":[1,{}],"a":2})"), "data", kRoomy),
            "{\n    \"a\": 2,\n    \"b\": [\n      1,\n      {}\n    ]\n  }");
  EXPECT_EQ(arg_json(with_text(R"({"b":1})"), "data"), (Json{{"b", 1}}));
  // Two broken structures, a string with the byte 0xFF, which UTF-8 never contains, and a text
  // without any value.
  for (const char* text : {"[1,, 2]", "{\"a\": }", "\"\xFF\"", ""}) {
    for (const auto& read : std::vector<std::function<void(const Call&)>>{
             [](const Call& c) { arg_document_text(c, "data", kRoomy); }, [](const Call& c) { arg_json(c, "data"); }}) {
      try {
        read(with_text(text));
        FAIL() << "accepted " << text;
      } catch (const ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()), "invalid args `data` for command `profiles_save`: expected JSON text");
      }
    }
  }
}

TEST(ArgumentRules, ChannelComesFromThePagesReference) {
  std::uint32_t asked = 0;
  Call call{"tcp_connect", Json::parse(R"({"onEvent":{"__qmChannel":7},"bad":{"id":7}})"), Reply([](Answer) {}),
            [&](std::uint32_t id) {
              asked = id;
              // A null channel is enough, as the test looks only at the id passed in.
              return ChannelPtr();
            }};
  arg_channel(call, "onEvent");
  EXPECT_EQ(asked, 7u);
  EXPECT_THROW(arg_channel(call, "bad"), ArgumentError);
}

}  // namespace
}  // namespace qm
