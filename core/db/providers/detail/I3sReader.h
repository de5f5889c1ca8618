#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/tool/formats/i3s/IZKTLI3sLayer.h"
#include "core/tool/formats/i3s/IZKTLI3sNode.h"

namespace ZKSmartDB {

class IZKDBResMgr;

namespace detail {

// One I3S layer reader, shared by the provider that reads it and by the node
// objects whose content chains still use its nodes, so that a re-read of the
// layer never frees nodes in use. A node's documents are decoded under its
// own lock: two chains of one node (an assembly being replaced) may overlap.
class CI3sReader
{
public:
    CI3sReader() : m_layer(ZKSmartTool::CreateI3sLayer()) {}
    CI3sReader(const CI3sReader&) = delete;
    CI3sReader& operator=(const CI3sReader&) = delete;

    ZKSmartTool::IZKTLI3sLayer& Layer() const { return *m_layer; }
    std::mutex& NodeLock(const ZKSmartTool::IZKTLI3sNode* node)
    {
        std::lock_guard<std::mutex> lock(m_locksMutex);
        std::unique_ptr<std::mutex>& found = m_nodeLocks[node];
        if (!found)
            found = std::make_unique<std::mutex>();
        return *found;
    }

private:
    std::unique_ptr<ZKSmartTool::IZKTLI3sLayer> m_layer;
    std::mutex m_locksMutex;
    std::map<const ZKSmartTool::IZKTLI3sNode*, std::unique_ptr<std::mutex>> m_nodeLocks;
};

// Fetches one document of a layer into folder + document path (relative to
// the resource root) from base URL + request, unless it is there already.
pplx::task<std::wstring> FetchI3sDocument(IZKDBResMgr* res, const std::wstring& folder, const std::wstring& document,
                                          const std::wstring& baseUrl, const std::wstring& request);

}  // namespace detail
}  // namespace ZKSmartDB
