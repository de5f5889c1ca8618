/*
 * Runs the document reads of an I3S layer and turns their results into reports: an unreadable
 * document is a failure, while a layer that lacks a root node or an extent only gets a warning.
 */
#include "core/db/readers/I3sLayerReader.h"

namespace ZKSmartDB {

CI3sLayerReader::CI3sLayerReader() : m_layer(ZKSmartTool::CreateI3sLayer()) {}

std::mutex& CI3sLayerReader::NodeLock(const ZKSmartTool::IZKTLI3sNode* node)
{
    // Guards the map only. Locks are made on first use and not erased, so the returned reference
    // holds while the reader lives.
    std::lock_guard<std::mutex> lock(m_locksMutex);
    std::unique_ptr<std::mutex>& found = m_nodeLocks[node];
    if (!found)
        found = std::make_unique<std::mutex>();
    return *found;
}

SZKDBReadReport CI3sLayerReader::ReadLayer(bool createTransf)
{
    SZKDBReadReport report;
    if (!m_layer->LoadLayer(createTransf))
        return report.Fail(L"the layer document \"" + m_layer->GetLayerFileName() + L"\" cannot be read");
    if (!m_layer->GetRootNode())
        report.Warn(L"the layer has no root node; nothing is shown");
    if (m_layer->GetExtentBox().IsEmpty())
        report.Warn(L"the layer has no extent");
    return report;
}

SZKDBReadReport CI3sLayerReader::ReadNode(ZKSmartTool::IZKTLI3sNode& node)
{
    SZKDBReadReport report;
    std::lock_guard<std::mutex> lock(NodeLock(&node));
    if (!node.LoadNode())
        report.Fail(L"the node document \"" + node.GetNodeFile() + L"\" cannot be read");
    return report;
}

}  // namespace ZKSmartDB
