#pragma once

// Turns the material descriptions of the scene objects into shared engine
// materials: one GUID per distinct description, its engine material made
// once from the base material of its kind. Owns the console commands.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/db/base/IZKDBDrawMgr.h"

namespace ZKSmartUnigine {
class CZKUNMat;
}

namespace ZKSmartDB {

class CZKDBCmdMgr;
class IZKDBProjMgr;

class CZKDBDrawMgr : public IZKDBDrawMgr
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using SZKTLMat = ZKSmartPyramid::SZKTLMat;

    // With a context the console commands of the manager are registered.
    CZKDBDrawMgr(ZKSmartUnigine::IZKUNContext* context, IZKDBProjMgr* owner);
    ~CZKDBDrawMgr() override;
    CZKDBDrawMgr(const CZKDBDrawMgr&) = delete;
    CZKDBDrawMgr& operator=(const CZKDBDrawMgr&) = delete;

    SZKFTGuid GetMatGuid(const SZKTLMat& description) override;
    // A GUID never handed out, or made already, answers true without engine work.
    bool LoadMat(const SZKFTGuid& material, CZKDBAss* ass) override;
    ZKSmartUnigine::IZKUNContext* GetContext() override;
    // The engine goes: its console commands go with it, and GetContext gives null.
    void DropContext();

    // 1 "decal_base", 2 "gui_base", 3 "terrain_mesh_base", 4 "custom_mesh_base",
    // 5 "vir_line", 6 "water_mesh_base", any other kind "mesh_base".
    static const wchar_t* BaseMaterialOf(int kind);

private:
    void applyDescription(ZKSmartUnigine::CZKUNMat& material, const SZKTLMat& description, CZKDBAss* ass) const;
    // The engine form of a resource path: relative to the engine data folder
    // when it lies there, else absolute; "" for a file the project lacks.
    std::string enginePath(const std::wstring& resPath, CZKDBAss* ass) const;

    std::atomic<ZKSmartUnigine::IZKUNContext*> m_context;
    std::mutex m_mutex;
    std::map<SZKTLMat, SZKFTGuid> m_descriptions;
    std::map<SZKFTGuid, SZKTLMat> m_pending;
    std::unique_ptr<CZKDBCmdMgr> m_cmdMgr;
};

}  // namespace ZKSmartDB
