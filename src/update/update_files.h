#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/reply.h"
#include "update/outcome.h"

namespace qm {

// Each saved package lives alone in a fresh folder under the updates folder; a package being
// installed is copied into a folder of the other kind first.
inline constexpr const char* kDownloadPrefix = "quillmere-update-";
inline constexpr const char* kInstallPrefix = "quillmere-install-";
inline constexpr int kFolderAttempts = 8;

// A package's file name: kPackageStart + the safe version + kPackageEnd.
inline constexpr std::string_view kPackageStart = "quillmere_";
inline constexpr std::string_view kPackageEnd = "_amd64.deb";
// "quillmere_" + the safe version + "_amd64.deb".
std::string package_name(std::string_view version);

// Creates the updates folder (and the one above it) as 0700 when missing; refuses one that is not
// the user's own folder, and takes group and others' rights away from one that has them.
std::optional<std::string> prepare_update_root(const std::filesystem::path& root);

// A new empty 0700 folder `prefix` + 16 random hexadecimal digits under `root`; never one that
// existed. Fails with the cause alone, as write_new_file does.
Outcome<std::filesystem::path> free_update_dir(const std::filesystem::path& root, std::string_view prefix);

// Writes `bytes` to a file that must not exist yet (no link is followed), readable by the user alone.
std::optional<std::string> write_new_file(const std::filesystem::path& path, const Bytes& bytes);

// Reads a saved package through one descriptor, only when it is a plain file of the user's that
// nobody else may change, and never more than `limit` bytes.
Outcome<Bytes> read_own_file(const std::filesystem::path& path, std::size_t limit);

// The saved packages of `version` (newest folder first is not promised).
std::vector<std::filesystem::path> saved_packages(const std::filesystem::path& root, std::string_view version);

// Removes every download folder under `root` but `keep`; an install copy in use stays.
void remove_downloads(const std::filesystem::path& root, const std::filesystem::path& keep = {});

// At start-up: removes install copies, and downloads that are not newer than `running_version`.
void prune_update_folders(const std::filesystem::path& root, std::string_view running_version);

}  // namespace qm
