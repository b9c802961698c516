#include "profiles/document_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "profiles/document_store.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

Answer answer_of(const Body& body, Json args) {
  Answer answer{Answer::Kind::Error, "unanswered", {}};
  run_body(body, {"command", std::move(args), Reply([&](Answer a) { answer = std::move(a); }), nullptr});
  return answer;
}

TEST(DocumentCommands, EachPairKeepsItsOwnFileInTheFolderOfTheMoment) {
  std::string base = (fs::temp_directory_path() / "qm-doc-commands-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  fs::path folder = fs::path(base) / "first";
  CommandBodies bodies;
  add_document_bodies(bodies, [&] { return folder; });

  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");
  EXPECT_EQ(answer_of(bodies.profiles_save, {{"data", {{"version", 1}}}}).text, "null");
  EXPECT_EQ(answer_of(bodies.history_save, {{"data", {{"a/-", {"look"}}}}}).text, "null");
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, R"({"version":1})");
  EXPECT_EQ(answer_of(bodies.history_load, Json::object()).text, R"({"a/-":["look"]})");
  EXPECT_TRUE(fs::exists(folder / "profiles.json"));
  EXPECT_TRUE(fs::exists(folder / "history.json"));

  folder = fs::path(base) / "second";
  EXPECT_EQ(answer_of(bodies.profiles_load, Json::object()).text, "null");

  const Answer missing = answer_of(bodies.profiles_save, Json::object());
  EXPECT_EQ(missing.kind, Answer::Kind::Error);
  EXPECT_EQ(missing.text, "command command missing required key data");

  const Answer large = answer_of(bodies.history_save, {{"data", std::string(kDocumentLimit, 'x')}});
  EXPECT_EQ(large.kind, Answer::Kind::Error);
  EXPECT_EQ(large.text, kTooLarge);
  fs::remove_all(base);
}

}  // namespace
}  // namespace qm
