/*
 * Decides whether UTF-8 text may serve as a name part, a sound folder or a sound path. Each public
 * check first decodes the bytes, so ill-formed text fails at once. The part rules then run on
 * views into that decoded string, which has to outlive them. Nothing here touches the disk or
 * keeps state.
 */
#include "sounds/sound_names.h"

#include <array>
#include <string>

#include "sounds/unicode_classes.h"

namespace qm {
namespace {

using Text = std::u32string_view;

// Compared with folded text, so the entries must be lower case.
constexpr std::array<Text, 8> kSoundExtensions = {U"ogg", U"oga", U"opus", U"mp3", U"m4a", U"aac", U"wav", U"flac"};
constexpr std::array<Text, 4> kDeviceNames = {U"con", U"prn", U"aux", U"nul"};
constexpr std::array<Text, 2> kNumberedDevices = {U"com", U"lpt"};
// The superscripts count as digits too: "com¹" is refused like "com1".
constexpr Text kDeviceDigits = U"0123456789\u00B9\u00B2\u00B3";

// Folds A to Z alone, which is enough for the ASCII tables above; other letters keep their case.
std::u32string ascii_fold(Text text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  return out;
}

// "aux  .ogg" is cut at its first dot to "aux  ", then trimmed to "aux" and refused.
bool is_reserved_stem(Text part) {
  Text stem = part.substr(0, part.find(U'.'));
  while (!stem.empty() && unicode::is_white_space(stem.back())) stem.remove_suffix(1);
  const std::u32string folded = ascii_fold(stem);
  for (const Text device : kDeviceNames)
    if (folded == device) return true;
  // Exactly one digit must follow, so "com" and "com10" stay allowed.
  for (const Text device : kNumberedDevices)
    if (folded.size() == device.size() + 1 && folded.starts_with(device) &&
        kDeviceDigits.find(folded.back()) != Text::npos)
      return true;
  return false;
}

bool plain_part(Text part) {
  // The empty test comes first because front() and back() need a character.
  return !part.empty() && part.front() != U'.' && part.back() != U' ' && part.back() != U'.' && !is_reserved_stem(part);
}

bool only(Text text, Text extra) {
  for (const char32_t c : text)
    if (!unicode::is_letter_or_number(c) && extra.find(c) == Text::npos) return false;
  return true;
}

bool has_sound_extension(Text last_part) {
  const std::size_t dot = last_part.rfind(U'.');
  if (dot == Text::npos) return false;
  const std::u32string extension = ascii_fold(last_part.substr(dot + 1));
  for (const Text known : kSoundExtensions)
    if (extension == known) return true;
  return false;
}

}  // namespace

bool is_plain_name_part(std::string_view part) {
  const auto text = unicode::decode_utf8(part);
  return text && plain_part(*text);
}

bool is_sound_folder(std::string_view folder) {
  const auto text = unicode::decode_utf8(folder);
  return text && text->size() <= kMaxSoundFolderLength && plain_part(*text) && only(*text, U" ._-");
}

bool is_sound_name(std::string_view name) {
  const auto text = unicode::decode_utf8(name);
  if (!text || text->empty() || text->size() > kMaxSoundNameLength) return false;
  if (text->find_first_of(U"\\:") != std::u32string::npos) return false;
  const Text whole(*text);
  Text last;
  for (std::size_t start = 0;;) {
    // "a.ogg/" leaves an empty last part, which plain_part refuses.
    const std::size_t slash = whole.find(U'/', start);
    last = whole.substr(start, slash == Text::npos ? Text::npos : slash - start);
    if (!plain_part(last) || !only(last, U" ._-()'")) return false;
    if (slash == Text::npos) break;
    start = slash + 1;
  }
  return has_sound_extension(last);
}

}  // namespace qm
