#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

inline constexpr const char* kShortWrite = "failed to write whole buffer";

// The logs folder inside the user's Documents folder; empty when the Documents folder is unknown.
std::filesystem::path logs_dir(const std::filesystem::path& documents);

// Creates the folder when missing and appends every byte of `text` to its file `name` (a checked log
// file name), creating it with mode 0600. A link under that name is never followed. Answers the
// error's text, or none.
std::optional<std::string> append_to_log(const std::filesystem::path& folder, std::string_view name,
                                         std::string_view text);

// What a folder listing says of one entry, without following links.
enum class EntryKind { File, Directory, Link, Other, Unreadable };

struct FolderEntry {
  std::string name;
  EntryKind kind;
};

// A folder's entries one by one, in the listing's order, and their removal.
class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // The next entry, or none at the end.
  virtual std::optional<FolderEntry> next() = 0;
  virtual bool remove(const std::string& name) = 0;
};

// Removes the plain files whose log name date lies before `cutoff` (a day number) and counts them.
// Any other entry, and one that cannot be read or removed, is passed over.
std::uint32_t prune_listed(FolderListing& listing, std::int64_t cutoff);

// Removes the dated log files of `folder` older than `days` days before `today`; 0 when the folder
// cannot be listed.
std::uint32_t prune_logs(const std::filesystem::path& folder, std::int64_t today, std::uint32_t days);

}  // namespace qm
