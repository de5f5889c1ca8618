#pragma once

// The engine and component services the scene parts reach by manager name at
// each use; each answer is null when its manager (or the engine) is missing.
#include <QWidget>

#include <memory>
#include <set>
#include <string>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB {
class IZKDBProjMgr;
}

namespace ZKSmartUnigine {
class IZKUNContext;
class IZKUNEngineMgr;
class IZKUNSceneManager;
}  // namespace ZKSmartUnigine

namespace QORA {
class ICommandMgr;
namespace UNIGINE {
class ICompMgr;
class IUnigineContextMgr;
}  // namespace UNIGINE
}  // namespace QORA

namespace BIZHUB {

class IBizSceneMgr;
class ISceneSelector;

QORA::UNIGINE::IUnigineContextMgr* FindContextMgr();
ZKSmartUnigine::IZKUNContext* FindEngineContext();
ZKSmartUnigine::IZKUNEngineMgr* FindEngineMgr();
ZKSmartUnigine::IZKUNSceneManager* FindEngineSceneMgr();
// The engine's render widget.
QWidget* FindRenderWidget();
QORA::UNIGINE::ICompMgr* FindCompMgr();
// The model database's project manager.
ZKSmartDB::IZKDBProjMgr* FindDbProjMgr();
QORA::ICommandMgr* FindCommandMgr();
IBizSceneMgr* FindBizSceneMgr();
std::shared_ptr<ISceneSelector> FindSceneSelector();

// The selection id of a GUID record: its text, "" for "none".
std::wstring SelectionId(const ZKSmartFormat::SZKFTGuid& guid);
std::set<std::wstring> SelectionIds(const std::set<ZKSmartFormat::SZKFTGuid>& guids);
// The component id of a pick: that of the one component the picked scene
// object (a model) draws, otherwise the id itself (a component's); the pick
// itself without the component manager.
std::wstring PickedCompId(QORA::UNIGINE::ICompMgr* compMgr, const ZKSmartFormat::SZKFTGuid& picked);
std::set<std::wstring> PickedCompIds(const std::set<ZKSmartFormat::SZKFTGuid>& picked);
// The ids of the engine's current selection.
std::set<std::wstring> EngineSelectionIds();

}  // namespace BIZHUB
