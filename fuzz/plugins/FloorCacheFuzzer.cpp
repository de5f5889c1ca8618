// Reads arbitrary bytes as a floor category cache file, with and without the
// component lists, and writes a tree that was read back out: it must read
// again as the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plugins/biz/FloorCacheFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    BIZHUB::FLOORINFO::CategoryTree keys;
    BIZHUB::FLOORINFO::ReadCategoryTree(text, false, keys);
    BIZHUB::FLOORINFO::CategoryTree tree;
    if (!BIZHUB::FLOORINFO::ReadCategoryTree(text, true, tree)) return 0;
    BIZHUB::FLOORINFO::CategoryTree again;
    if (!BIZHUB::FLOORINFO::ReadCategoryTree(BIZHUB::FLOORINFO::WriteCategoryTree(tree), true, again) || again != tree)
        std::abort();
    return 0;
}
