#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

// One file of the page: its absolute path and its bytes as one Brotli stream.
struct PageAsset {
  std::string_view path;
  const std::uint8_t* data;
  std::size_t size;
};

// The page built into the program, fixed at build time, sorted by path.
struct AssetTable {
  const PageAsset* entries;
  std::size_t count;
  // 'sha256-…' sources of every script file and of the entry page's inline scripts.
  const std::string_view* script_hashes;
  std::size_t hash_count;

  const PageAsset* find(std::string_view path) const;
};

// The page of this build (generated).
extern const AssetTable PAGE_ASSETS;

}  // namespace qm
