#pragma once

// The octree stages of the tiled import: per group of pieces the density
// octree over 512 m root cells, simplified, distributed and written in
// three batches of jobs; over more than four group roots an upper tree of
// 2048 m cells. Each batch is joined before the next one starts.
#include <memory>
#include <vector>

#include "core/db/import/CZKDBZkgImportWalker.h"

namespace ZKSmartDB {

// Writes the group's nodes; its roots become entries of `groupMap` and move into `roots`.
void RunOctreeStage(CZKDBZkgImportWalker& walker, const std::vector<SZKDBTilePiece*>& pieces, std::int32_t group,
                    SZKDBNodeMap& groupMap, std::vector<std::unique_ptr<SZKDBOctDensityNode>>& roots);
// Hangs the group roots under 2048 m cells and writes those; they become the entries of `finalMap`.
void RunUpperTree(CZKDBZkgImportWalker& walker, SZKDBNodeMap& groupMap,
                  std::vector<std::unique_ptr<SZKDBOctDensityNode>>& roots, SZKDBNodeMap& finalMap);

}  // namespace ZKSmartDB
