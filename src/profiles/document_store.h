#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/reply.h"

namespace qm {

// The most JSON text one document may hold, envelope included.
inline constexpr std::size_t kDocumentLimit = 67'108'864;
inline constexpr const char* kTooLarge = "the saved data is too large";
// The envelope around a document's value, as this program writes it, and the most text the
// value may take inside it.
inline constexpr std::string_view kEnvelopeHead = "{\n  \"data\": ";
inline constexpr std::string_view kEnvelopeTail = "\n}";
inline constexpr std::size_t kValueLimit = kDocumentLimit - kEnvelopeHead.size() - kEnvelopeTail.size();

// Where a document that cannot be read as one is kept, beside it: name.bad, then the older
// copies name.bad.1 and name.bad.2.
inline constexpr const char* kBadSuffix = ".bad";
inline constexpr int kKeptCopies = 3;

// The loaded value as JSON text ("null" when there is none), or why the document could not be
// read.
struct Loaded {
  std::string text;
  std::optional<std::string> error;
  bool moved_aside = false;  // the document was damaged and is now name.bad

  Json value() const { return Json::parse(text); }
};

// The file `name` in the app data folder; the folder is neither created nor looked at.
std::filesystem::path data_file_path(const std::filesystem::path& app_data, const std::string& name);

// The saved text of `value`: {"data": value}, two-space indent, keys in byte order, no final line break.
std::string document_text(const Json& value);
// The same from the value's text as `arg_document_text` lays it out.
std::string document_text_of(std::string laid_out_value);

// Reads a document. A missing one is null; one that is present but no document (empty,
// not JSON, not an object, no "data") is moved aside to name + ".bad" and is null too.
Loaded load_document(const std::filesystem::path& path);

// Writes `value` to name + ".tmp", flushes it to disk and moves it over the document; the
// folder is created for the user alone and the document is theirs alone to read (0600).
// Saves and loads of one document take turns. Answers the error text on failure.
std::optional<std::string> save_document(const std::filesystem::path& path, const Json& value);
std::optional<std::string> save_document_text(const std::filesystem::path& path, std::string laid_out_value);

}  // namespace qm
