#pragma once

// One I3S layer reader, shared by the provider that reads it and by the node
// objects whose content chains still use its nodes, so that a re-read of the
// layer never frees nodes in use. A node's documents are decoded under its
// own lock: two chains of one node (an assembly being replaced) may overlap.
#include <map>
#include <memory>
#include <mutex>

#include "core/db/readers/ReadResult.h"
#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/formats/i3s/IZKTLI3sNode.h"

namespace ZKSmartDB {

class CI3sLayerReader
{
public:
    CI3sLayerReader();
    CI3sLayerReader(const CI3sLayerReader&) = delete;
    CI3sLayerReader& operator=(const CI3sLayerReader&) = delete;

    ZKSmartTool::IZKTLI3sLayer& Layer() const { return *m_layer; }
    std::mutex& NodeLock(const ZKSmartTool::IZKTLI3sNode* node);

    // The layer document of the local copy (the layer's path set first); with
    // createTransf its coordinate system is made ready for WGS 84. A layer
    // without a root node or an extent is a warning.
    SZKDBReadReport ReadLayer(bool createTransf);
    // A node's index document of the local copy, under the node's lock.
    SZKDBReadReport ReadNode(ZKSmartTool::IZKTLI3sNode& node);

private:
    std::unique_ptr<ZKSmartTool::IZKTLI3sLayer> m_layer;
    std::mutex m_locksMutex;
    std::map<const ZKSmartTool::IZKTLI3sNode*, std::unique_ptr<std::mutex>> m_nodeLocks;
};

}  // namespace ZKSmartDB
