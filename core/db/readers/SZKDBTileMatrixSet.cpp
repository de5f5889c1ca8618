/*
 * Holds a WMTS tile matrix set with its servers and hands the servers out in turn. SetServerUrl()
 * expands the URL into serverUrls, which GetNextServerUrl() walks with an atomic counter that a
 * const set can still advance. Clear() keeps the URL and the servers, so the set can be filled
 * again without setting them once more.
 */
#include "core/db/readers/SZKDBTileMatrixSet.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

bool SZKDBTileMatrix::IsValid() const
{
    // A corner equal to OriginPt counts as missing.
    return !identifier.empty() && tileHeight >= 1 && tileWidth >= 1 &&
           topLeft != ZKIM::GeometryPrimitiveResource::CZKIMPosition::OriginPt && resolution > 0.0;
}

// Written out because std::atomic cannot be copied; a new field has to be added here and in the
// assignment.
SZKDBTileMatrixSet::SZKDBTileMatrixSet(const SZKDBTileMatrixSet& other)
    : format(other.format),
      epsg(other.epsg),
      localProj(other.localProj),
      extent(other.extent),
      levels(other.levels),
      url(other.url),
      nextServer(other.nextServer.load()),
      serverUrls(other.serverUrls)
{
}

SZKDBTileMatrixSet& SZKDBTileMatrixSet::operator=(const SZKDBTileMatrixSet& other)
{
    format = other.format;
    epsg = other.epsg;
    localProj = other.localProj;
    extent = other.extent;
    levels = other.levels;
    url = other.url;
    nextServer = other.nextServer.load();
    serverUrls = other.serverUrls;
    return *this;
}

void SZKDBTileMatrixSet::SetServerUrl(std::wstring text)
{
    url = text;
    serverUrls.clear();
    nextServer = 0;
    const std::size_t domain = text.find(L"domain:");
    // npos is handed on from step to step, so the one test of close covers a missing word as well
    // as a missing brace. "p-domain:{a,b}-s" gives "p-a-s" and "p-b-s".
    const std::size_t open = domain == std::wstring::npos ? domain : text.find(L'{', domain);
    const std::size_t close = open == std::wstring::npos ? open : text.find(L'}', open);
    // Without a brace list after "domain:" the text is one server as it stands.
    if (close == std::wstring::npos) {
        serverUrls.push_back(text);
        return;
    }
    const std::wstring prefix = text.substr(0, domain);
    const std::wstring suffix = text.substr(close + 1);
    std::vector<std::wstring> hosts;
    CZKTLStrTool::SplitStrToStrAry(text.substr(open + 1, close - open - 1), hosts, L",");
    for (const std::wstring& host : hosts)
        serverUrls.push_back(prefix + host + suffix);
    if (serverUrls.empty())
        serverUrls.push_back(prefix + suffix);
}

std::wstring SZKDBTileMatrixSet::GetNextServerUrl() const
{
    const std::uint32_t count = static_cast<std::uint32_t>(serverUrls.size());
    if (count == 0)
        return std::wstring();
    std::uint32_t current = nextServer.load();
    std::uint32_t index = 0;
    // With three servers a counter of 2 gives index 2 and stores 3, and the next call gets 3 % 3 =
    // 0. Storing index + 1 keeps the counter from growing without end; when another thread was
    // faster, current is reloaded and the index worked out again.
    do {
        index = current % count;
    } while (!nextServer.compare_exchange_weak(current, index + 1));
    return serverUrls[index];
}

void SZKDBTileMatrixSet::Clear()
{
    format.clear();
    epsg = 0;
    localProj = false;
    extent = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox();
    levels.clear();
    nextServer = 0;
}

bool SZKDBTileMatrixSet::IsUsable() const
{
    return !levels.empty() && !serverUrls.empty() && !format.empty() && !extent.IsEmpty();
}

}  // namespace ZKSmartDB
