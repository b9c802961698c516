/*
 * Drives page calls through the real permission table and dispatcher, with the window replaced by
 * a list of what it was asked to do. Each routing test checks both the answer and that list, so an
 * operation that runs despite a refusal shows up. The later tests feed text straight to the two
 * parse functions, and compare strings in a body with what the general JSON parser makes of them.
 */
#include "lib/page_router.h"

#include <gtest/gtest.h>

#include "lib/commands.h"

namespace qm {
namespace {

const AssetTable kNoAssets{};

// A router over the real permission table, with the window's operations recorded.
struct Fixture {
  // The order of these members matters: the router keeps references to the context and dispatcher,
  // and its callbacks write to `done` and read `open_error` through `this`. All of them must be
  // built before the router, and a fixture must not be copied or moved.
  AppContext context = generate_context(kNoAssets);
  // Jobs run at once on the calling thread, so a command's answer is there when `route` returns.
  Dispatcher dispatcher{host_commands(bodies()), [](std::function<void()> job) { job(); }};
  std::vector<std::string> done;
  std::optional<std::string> open_error;
  PageRouter router{context, dispatcher,
                    ShellOperations{
                        .destroy_window = [this] { done.push_back("destroy"); },
                        .set_zoom = [this](double level) { done.push_back("zoom " + std::to_string(level)); },
                        .open_url =
                            [this](const std::string& url) {
                              done.push_back("open " + url);
                              return open_error;
                            },
                    }};

  // Only `app_info` gets a body, as it is the one host command these tests run.
  static CommandBodies bodies() {
    CommandBodies b;
    b.app_info = [](const Call& call) { call.reply.ok("info"); };
    return b;
  }

  // The call's answer: {"ok": value} or {"error": text}.
  Json call(const std::string& name, Json args, bool own_page = true) {
    // The reply writes into this local by reference, so it must come before `call` returns, which
    // the immediate job runner provides. If no reply came, the result would stay null and match
    // neither expected form.
    Json answer;
    router.route(
        Call{name, std::move(args), Reply([&](Answer a) {
               // A JSON answer arrives as text and is parsed back, so tests can compare values and
               // not their spelling.
               answer = a.kind == Answer::Kind::Json ? Json{{"ok", Json::parse(a.text)}} : Json{{"error", a.text}};
             }),
             nullptr},
        own_page);
    return answer;
  }
};

// The first two calls are granted by name and fail only because the page is not the application's
// own. The third comes from an own page but has no grant, so it is reported as not allowed rather
// than not found.
TEST(PageRouter, RefusesBeforeAnythingRunsThenRoutesByName) {
  Fixture f;
  EXPECT_EQ(f.call("app_info", Json::object(), false), (Json{{"error", "command app_info not allowed"}}));
  EXPECT_EQ(f.call("shell:window.destroy", Json::object(), false),
            (Json{{"error", "command shell:window.destroy not allowed"}}));
  EXPECT_EQ(f.call("shell:path.resolve", Json::object()), (Json{{"error", "command shell:path.resolve not allowed"}}));
  // Checked before the permitted destroy below, so the single entry found afterwards can only come
  // from that call.
  EXPECT_TRUE(f.done.empty());
  EXPECT_EQ(f.call("app_info", Json::object()), (Json{{"ok", "info"}}));
  EXPECT_EQ(f.call("shell:window.destroy", Json::object()), (Json{{"ok", nullptr}}));
  EXPECT_EQ(f.done, (std::vector<std::string>{"destroy"}));
}

TEST(PageRouter, ZoomTakesOnlyLevelsTheViewCanShow) {
  const std::string refused =
      "invalid args `level` for command `shell:webview.set_zoom`: expected a number from 0.25 to 5";
  struct Case {
    Json args;
    bool taken;
  };
  // Both bounds are themselves allowed, and the integer 5 is as good as 5.0. 1e308 is finite, so
  // it is the range test that refuses it.
  for (const Case& c : {Case{{{"level", 1.25}}, true}, Case{{{"level", 0.25}}, true}, Case{{{"level", 5}}, true},
                        Case{{{"level", 0.24}}, false}, Case{{{"level", 5.01}}, false}, Case{{{"level", 1e308}}, false},
                        Case{{{"level", -1}}, false}, Case{{{"level", 0}}, false}, Case{{{"level", "2"}}, false},
                        Case{Json::object(), false}, Case{Json::array(), false}}) {
    // A fresh fixture for each case keeps `done` to the calls of that case alone.
    Fixture f;
    const Json expected = c.taken ? Json{{"ok", nullptr}} : Json{{"error", refused}};
    EXPECT_EQ(f.call("shell:webview.set_zoom", c.args), expected) << c.args;
    EXPECT_EQ(f.done.size(), c.taken ? 1u : 0u) << c.args;
  }
}

// The scheme matches in capitals, and the address reaches the window with its spelling unchanged.
TEST(PageRouter, OpenerAnswersTheHandlersFailure) {
  Fixture f;
  EXPECT_EQ(f.call("shell:opener.open_url", {{"url", "HTTPS://example.org/a"}}), (Json{{"ok", nullptr}}));
  // Stays set for the rest of the test, yet the last call answers with the permission text: its
  // line break is refused before the opener is asked.
  f.open_error = "no handler";
  EXPECT_EQ(f.call("shell:opener.open_url", {{"url", "mailto:a@b.example"}}), (Json{{"error", "no handler"}}));
  EXPECT_EQ(f.call("shell:opener.open_url", {{"url", "https://a.example/\nx"}}),
            (Json{{"error", "command shell:opener.open_url not allowed"}}));
  // The failed mail address is listed too, because the callback records the address before it
  // answers.
  EXPECT_EQ(f.done, (std::vector<std::string>{"open HTTPS://example.org/a", "open mailto:a@b.example"}));
}

// Arguments are passed on whatever their type, so an array stays an array; only the name is
// checked. Valid JSON that is no object and broken JSON give the same error.
TEST(CommandMessage, ReadsTheNameAndArguments) {
  struct Case {
    const char* text;
    Json expected;  // {"name", "args"} or {"error"}
  };
  const Json no_name = {{"error", "a command call needs a command name"}};
  for (const Case& c : {
           Case{R"({"cmd":"app_info","args":{"a":1}})", {{"name", "app_info"}, {"args", {{"a", 1}}}}},
           Case{R"({"cmd":"app_info"})", {{"name", "app_info"}, {"args", Json::object()}}},
           Case{R"({"cmd":"x","args":[1]})", {{"name", "x"}, {"args", {1}}}},
           Case{R"({"cmd":5})", no_name},
           Case{R"({"args":{}})", no_name},
           Case{R"(["app_info"])", no_name},
           Case{"null", no_name},
           Case{"{", no_name},
       }) {
    const auto message = parse_command_message(c.text);
    // Folds either outcome into one JSON value, so a case needs just one expected value.
    const Json got =
        std::holds_alternative<std::string>(message)
            ? Json{{"error", std::get<std::string>(message)}}
            : Json{{"name", std::get<CommandMessage>(message).name}, {"args", std::get<CommandMessage>(message).args}};
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

// The last body starts with a whole object but has more after it, and that too counts as no
// object.
TEST(CommandMessage, ABodyThatIsNoObjectCarriesNoArguments) {
  EXPECT_EQ(parse_command_body(R"({"folder":"f"})").args, (Json{{"folder", "f"}}));
  for (const char* body : {"", "[1]", "\"x\"", "{", "null", "{} {}"}) {
    const CommandBody parsed = parse_command_body(body);
    EXPECT_EQ(parsed.args, Json::object()) << body;
    EXPECT_TRUE(parsed.texts.empty()) << body;
  }
}

// The expected arguments come from parsing the whole body at once. Where the parser refuses it, as
// for the lone surrogate, the bad byte or the unknown escape, the valid `file` member must be
// dropped as well.
TEST(CommandMessage, ABodysStringsReadAsTheJsonParserReadsThem) {
  // Strings with simple escapes are read without the parser; every other string goes to it.
  for (const std::string& text : {
           std::string(R"("Hit the orc.\r\n\"Ow,\" it says \\ back\/\tbye\b\f")"),
           std::string(R"("caf\u00e9 \ud83d\ude00 and a lone \udc00")"),
           std::string("\"caf\xc3\xa9 na\xc3\xafve\""),
           std::string("\"bad \xc3\x28 byte\""),
           std::string("\"raw \x01 control\""),
           std::string(R"("unknown \x escape")"),
           std::string(R"("")"),
       }) {
    const std::string body = R"({"file":"a.txt","text":)" + text + "}";
    const Json expected = Json::parse(body, nullptr, false);
    EXPECT_EQ(parse_command_body(body).args, expected.is_discarded() ? Json::object() : expected) << text;
  }
}

TEST(CommandMessage, ABodysDataStaysThePagesTextUntilItsCommandReadsIt) {
  struct Case {
    const char* body;
    Json args;
    const char* data;  // null: no text
  };
  for (const Case& c : {
           Case{R"({"name":"x","data":{"b":[1,{}],"a":"\u00e9"},"n":2})",
                {{"name", "x"}, {"n", 2}},
                R"({"b":[1,{}],"a":"\u00e9"})"},
           Case{R"( { "data" : "a \"}\" b" , "k": [ ] } )", {{"k", Json::array()}}, R"("a \"}\" b")"},
           Case{R"({"data": [1, {"x": "]"}], "data": 7})", Json::object(), "7"},
           Case{R"({"d\u0061ta": null})", Json::object(), "null"},
           // Only the brackets and quotes are looked at here: the command's own read refuses it.
           Case{R"({"data": [1,, 2]})", Json::object(), "[1,, 2]"},
           Case{R"({"data": 1, "n": [1,,]})", Json::object(), nullptr},
           Case{R"({"data": [1, 2})", Json::object(), nullptr},
           Case{R"({"data": "open})", Json::object(), nullptr},
           Case{R"({"data" 1})", Json::object(), nullptr},
           Case{R"({"data": })", Json::object(), nullptr},
       }) {
    const CommandBody parsed = parse_command_body(c.body);
    EXPECT_EQ(parsed.args, c.args) << c.body;
    if (c.data) {
      // Stops the test here if the text is absent, as the next line reads the first entry.
      ASSERT_EQ(parsed.texts.size(), 1u) << c.body;
      EXPECT_EQ(parsed.texts[0], (std::pair<std::string, std::string>{"data", c.data})) << c.body;
    } else {
      EXPECT_TRUE(parsed.texts.empty()) << c.body;
    }
  }
}

}  // namespace
}  // namespace qm
