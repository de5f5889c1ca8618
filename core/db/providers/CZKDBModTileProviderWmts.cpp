// The map service read into the provider's tile matrix set: the options of
// its URL and the capabilities document, kept in the provider's cache.
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/readers/WmtsCapabilities.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"

namespace ZKSmartDB {

void CZKDBModTileProvider::ReadTileMatrixSet(SZKDBTileMatrixSet& set)
{
    SZKDBReadReport& report = m_provider->readReport;
    report = SZKDBReadReport();
    set.Clear();
    if (set.url.empty()) {
        report.Fail(L"no map URL");
        return;
    }
    const SZKDBWmtsOptions options = ReadWmtsOptions(set.GetNextServerUrl());
    if (options.layer.empty() || options.tileMatrixSet.empty()) {
        report.Fail(L"the map URL names no layer and tile matrix set");
        return;
    }
    set.format = options.format;
    const std::wstring local = GetPath() + L"/map/wmts-getcapabilities.xml";
    // A failed fetch leaves no copy, so the next reading tries again.
    const std::wstring fetched =
        waitFor(FetchCacheFile(local, set.GetNextServerUrl() + L"&Request=GetCapabilities", kServiceMaxAge));
    if (!fetched.empty()) {
        report.Fail(L"the capabilities could not be fetched: " + fetched);
        return;
    }
    ZKSmartUnigine::CZKUNXml document;
    if (!document.Load(GetAbsPath(local))) {
        report.Fail(L"the capabilities document is no XML");
        return;
    }
    report = ReadWmtsCapabilities(document, options, set);
}

SZKDBReadReport CZKDBModTileProvider::GetReadReport() const
{
    return m_provider->readReport;
}

}  // namespace ZKSmartDB
