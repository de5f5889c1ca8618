#pragma once

// Developer commands of the engine console for the selected component, the
// camera and test shapes; registered while the manager lives.
#include <memory>
#include <string>
#include <vector>

namespace ZKSmartUnigine {
class IZKUNContext;
class IZKUNVirVisulizer;
}  // namespace ZKSmartUnigine

namespace ZKSmartDB {

class CZKDBComp;
class CZKDBModVirObj;
class IZKDBProjMgr;

// Output goes to the engine log; a command without what it needs does nothing.
class CZKDBCmdMgr
{
public:
    explicit CZKDBCmdMgr(IZKDBProjMgr* owner);
    ~CZKDBCmdMgr();
    CZKDBCmdMgr(const CZKDBCmdMgr&) = delete;
    CZKDBCmdMgr& operator=(const CZKDBCmdMgr&) = delete;

    // zk_comp_set_val changes stored component data and runs only while
    // developer commands are on; off by default.
    static void EnableDeveloperCommands(bool on);

private:
    void GetCompGuid(int count, char** args);
    void GetCompValue(int count, char** args);
    void SetCompValue(int count, char** args);
    void ShowCompBox(int count, char** args);
    void PlayerPos(int count, char** args);
    void TorveTest(int count, char** args);
    void AddSphere(int count, char** args);

    ZKSmartUnigine::IZKUNContext* context() const;
    // The first GUID of the engine selection as a loaded component; null for none.
    CZKDBComp* selectedComp() const;
    // The visualizer of a slot, made on first use and again after a world load.
    ZKSmartUnigine::IZKUNVirVisulizer* visualizer(std::unique_ptr<CZKDBModVirObj>& slot);
    void log(const std::wstring& text) const;

    IZKDBProjMgr* const m_owner;
    std::vector<std::wstring> m_names;
    std::unique_ptr<CZKDBModVirObj> m_boxes;
    std::unique_ptr<CZKDBModVirObj> m_torve;
    std::unique_ptr<CZKDBModVirObj> m_spheres;
};

}  // namespace ZKSmartDB
