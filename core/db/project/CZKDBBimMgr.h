#pragma once

// The attached projects of a "BIM" host: kept in the host's "assignProj"
// list with their transforms relative to the host, created by importing a
// file, attached by copying a project folder, replaced, detached, opened and
// fetched from the cloud.
#include <string>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"

namespace ZKSmartDB {

class CZKDBProj;

// One attached project; world transform = transform x host transform.
struct SZKDBBimProjItem
{
    ZKSmartFormat::SZKFTGuid id;
    ZKSmartFormat::SZKFTGuid originalId;
    ZKIM::GeometryPrimitiveResource::CZKIMTransf transform;
};

class CZKDBBimMgr : public IZKDBBimMgr
{
public:
    void SetHost(CZKDBProj* host) { m_host = host; }

    IZKDBProj* AddBimProjByCopy(const SZKFTGuid& guid, const std::wstring& sourceRoot) override;
    IZKDBProj* CreateBimProj(const std::wstring& file, const SZKDBImptZkgOpt& options,
                             const std::wstring& kind) override;
    IZKDBProj* ReplaceBimProjByCopy(const SZKFTGuid& oldGuid, const SZKFTGuid& newGuid,
                                    const std::wstring& sourceRoot) override;
    IZKDBProj* ReimportBimProj(const SZKFTGuid& oldGuid, const std::wstring& file, const SZKDBImptZkgOpt& options,
                               const std::wstring& kind) override;
    void RemoveBimProj(const SZKFTGuid& guid) override;
    bool HasBimProj(const SZKFTGuid& guid) override;
    void GetBimProjGuidAry(std::vector<SZKFTGuid>& guids) override;
    bool SetBimProjTransf(const SZKFTGuid& guid, const CZKIMTransf& worldTransf) override;
    bool GetBimProjTransf(const SZKFTGuid& guid, CZKIMTransf& worldTransf) override;
    bool IsBimProjLocal(const SZKFTGuid& guid) override;
    IZKDBProj* LoadBimProj(const SZKFTGuid& guid) override;
    pplx::task<std::wstring> DownloadBimProjStore(const SZKFTGuid& guid) override;
    pplx::task<std::wstring> DownloadBimProjExport(const SZKFTGuid& guid, const std::wstring& localFile) override;

    std::vector<SZKDBBimProjItem> ReadBimList() const;
    void WriteBimList(const std::vector<SZKDBBimProjItem>& items);
    void AddBimEntry(const SZKFTGuid& guid);
    void ReplaceBimEntry(const SZKFTGuid& oldGuid, const SZKFTGuid& newGuid);
    // Moves the open attached projects with the host.
    void ApplyBimTransfs();

private:
    std::wstring rootDir() const;
    // Copies the project folder of the GUID from the source root when the host's root lacks it.
    void copyFolder(const SZKFTGuid& guid, const std::wstring& sourceRoot) const;
    // A new attached project of the kind with the file imported; null when the import failed.
    IZKDBProj* createAndImport(const std::wstring& file, const SZKDBImptZkgOpt& options, const std::wstring& kind);

    CZKDBProj* m_host = nullptr;
};

}  // namespace ZKSmartDB
