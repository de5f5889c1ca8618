// The map service read into the provider's tile matrix set: the options of
// its URL and the capabilities document, kept in the provider's cache.
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/WmtsCapabilities.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"

namespace ZKSmartDB {

void CZKDBModTileProvider::ReadTileMatrixSet(SZKDBTileMatrixSet& set)
{
    set.Clear();
    if (set.url.empty())
        return;
    const SZKDBWmtsOptions options = ReadWmtsOptions(set.GetNextServerUrl());
    if (options.layer.empty() || options.tileMatrixSet.empty())
        return;
    set.format = options.format;
    const std::wstring local = GetPath() + L"/map/wmts-getcapabilities.xml";
    // A failed fetch leaves no copy, so the next reading tries again.
    if (!waitFor(FetchCacheFile(local, set.GetNextServerUrl() + L"&Request=GetCapabilities", kServiceMaxAge)).empty())
        return;
    ZKSmartUnigine::CZKUNXml document;
    if (!document.Load(GetAbsPath(local)))
        return;
    ReadWmtsCapabilities(document, options, set);
}

}  // namespace ZKSmartDB
