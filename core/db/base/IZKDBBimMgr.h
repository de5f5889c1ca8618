#pragma once

// The attached projects of a "BIM" host project, kept in its "assignProj"
// list with their transforms relative to the host.
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {

class IZKDBProj;
struct SZKDBImptZkgOpt;

// Projects are null on failure; tasks complete with "" or the error text.
class IZKDBBimMgr
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    virtual IZKDBProj* AddBimProjByCopy(const SZKFTGuid& guid, const std::wstring& sourceRoot) = 0;
    virtual IZKDBProj* CreateBimProj(const std::wstring& file, const SZKDBImptZkgOpt& options,
                                     const std::wstring& kind) = 0;
    virtual IZKDBProj* ReplaceBimProjByCopy(const SZKFTGuid& oldGuid, const SZKFTGuid& newGuid,
                                            const std::wstring& sourceRoot) = 0;
    virtual IZKDBProj* ReimportBimProj(const SZKFTGuid& oldGuid, const std::wstring& file,
                                       const SZKDBImptZkgOpt& options, const std::wstring& kind) = 0;
    virtual void RemoveBimProj(const SZKFTGuid& guid) = 0;
    virtual bool HasBimProj(const SZKFTGuid& guid) = 0;
    // Appended in list order.
    virtual void GetBimProjGuidAry(std::vector<SZKFTGuid>& guids) = 0;
    virtual bool SetBimProjTransf(const SZKFTGuid& guid, const CZKIMTransf& worldTransf) = 0;
    virtual bool GetBimProjTransf(const SZKFTGuid& guid, CZKIMTransf& worldTransf) = 0;
    virtual bool IsBimProjLocal(const SZKFTGuid& guid) = 0;
    virtual IZKDBProj* LoadBimProj(const SZKFTGuid& guid) = 0;
    virtual pplx::task<std::wstring> DownloadBimProjStore(const SZKFTGuid& guid) = 0;
    virtual pplx::task<std::wstring> DownloadBimProjExport(const SZKFTGuid& guid, const std::wstring& localFile) = 0;
    virtual ~IZKDBBimMgr() = default;
};

}  // namespace ZKSmartDB
