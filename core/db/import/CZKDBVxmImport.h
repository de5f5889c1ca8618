#pragma once

// Imports a project-data package (a zip of "EngExp.zkg" or "EngExp.hsf",
// the attribute database "Project.zkim" and an optional location tree
// "buwei.xml") into a project: the native model through the native model
// import, the BIM properties of every component from the attribute
// database, the folder tree from the location tree, and the native model
// file kept among the project's resources.
#include <cstdint>
#include <memory>
#include <string>

#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/import/SZKDBAttrTables.h"
#include "core/engine/wrap/xml/CZKUNXml.h"
#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartDB {

class CZKDBProj;

class CZKDBVxmImport
{
public:
    explicit CZKDBVxmImport(CZKDBProj* project);
    ~CZKDBVxmImport();
    CZKDBVxmImport(const CZKDBVxmImport&) = delete;
    CZKDBVxmImport& operator=(const CZKDBVxmImport&) = delete;

    // False, with the reason in the project manager's last error. A package
    // that cannot be unpacked (unsafe entry names included), that lacks its
    // native model or attribute database, or whose attribute database cannot
    // be read is refused before anything enters the project. The scratch
    // folder is gone afterwards whatever happened.
    bool ImportVxmFile(const std::wstring& path, std::uint32_t mode, const SZKDBImptZkgOpt& options,
                       IZKDBImptZkgCall* callback);
    // Binds the attribute database and loads its tables; false with the reason.
    bool OpenZkimDb(std::uint32_t specialty, const std::wstring& dbPath);
    static std::uint32_t GetSpecialtyCode(const std::wstring& sourceType);
    // Appends the children of `element` as location nodes below `node`.
    static void BuildDirTree(const std::wstring& parentDir, const ZKSmartUnigine::CZKUNXml& element,
                             ZKSmartTool::CZKTLJson& node);

private:
    bool importUnpacked(const std::wstring& scratch, std::uint32_t mode, const SZKDBImptZkgOpt& options,
                        IZKDBImptZkgCall* callback);
    void releaseZkimDb();
    bool fail(const std::wstring& reason);

    CZKDBProj* const m_project;
    std::wstring m_name;
    std::unique_ptr<zkim::CZKIMDBManager> m_zkimMgr;
    zkim::IZKIMRWProjectObject* m_zkimProj = nullptr;
    std::unique_ptr<SZKDBAttrTables> m_attrTables;
};

}  // namespace ZKSmartDB
