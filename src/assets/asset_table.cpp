/*
 * Finds a page file by binary search; lower_bound gives the first path not below the wanted one,
 * hence the equality check.
 */
#include "assets/asset_table.h"

#include <algorithm>

namespace qm {

const PageAsset* AssetTable::find(std::string_view path) const {
  const PageAsset* end = entries + count;
  const PageAsset* it =
      std::lower_bound(entries, end, path, [](const PageAsset& a, std::string_view p) { return a.path < p; });
  return it != end && it->path == path ? it : nullptr;
}

}  // namespace qm
