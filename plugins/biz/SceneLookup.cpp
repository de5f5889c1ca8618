#include "plugins/biz/SceneLookup.h"

#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace BIZHUB {

QORA::UNIGINE::IUnigineContextMgr* FindContextMgr() {
    return FindMgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
}

ZKSmartUnigine::IZKUNContext* FindEngineContext() {
    QORA::UNIGINE::IUnigineContextMgr* contextMgr = FindContextMgr();
    return contextMgr ? contextMgr->GetEngineContext() : nullptr;
}

ZKSmartUnigine::IZKUNEngineMgr* FindEngineMgr() {
    ZKSmartUnigine::IZKUNContext* context = FindEngineContext();
    return context ? context->GetEngineMgr() : nullptr;
}

ZKSmartUnigine::IZKUNSceneManager* FindEngineSceneMgr() {
    ZKSmartUnigine::IZKUNContext* context = FindEngineContext();
    return context ? context->GetSceneManager() : nullptr;
}

QWidget* FindRenderWidget() {
    QORA::UNIGINE::IUnigineContextMgr* contextMgr = FindContextMgr();
    QORA::UNIGINE::IUnigineWidget* widget = contextMgr ? contextMgr->GetUnigineWidget() : nullptr;
    return widget ? widget->GetWidget() : nullptr;
}

QORA::UNIGINE::ICompMgr* FindCompMgr() {
    return FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

ZKSmartDB::IZKDBProjMgr* FindDbProjMgr() {
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    return director ? director->GetProjMgr() : nullptr;
}

QORA::ICommandMgr* FindCommandMgr() {
    return QORA::GetFramework()->GetCommandMgr();
}

IBizSceneMgr* FindBizSceneMgr() {
    return FindMgr<IBizSceneMgr>(kBizSceneMgrName);
}

std::shared_ptr<ISceneSelector> FindSceneSelector() {
    IBizSceneMgr* sceneMgr = FindBizSceneMgr();
    return sceneMgr ? sceneMgr->GetSceneSelector() : nullptr;
}

std::wstring SelectionId(const ZKSmartFormat::SZKFTGuid& guid) {
    return guid.GetText();
}

std::set<std::wstring> SelectionIds(const std::set<ZKSmartFormat::SZKFTGuid>& guids) {
    std::set<std::wstring> ids;
    for (const ZKSmartFormat::SZKFTGuid& guid : guids) ids.insert(SelectionId(guid));
    return ids;
}

std::wstring PickedCompId(const ZKSmartFormat::SZKFTGuid& picked) {
    const std::wstring id = SelectionId(picked);
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    if (!compMgr || id.empty() || compMgr->GetComp(QString::fromStdWString(id))) return id;
    ZKSmartDB::IZKDBProjMgr* projMgr = FindDbProjMgr();
    ZKSmartDB::CZKDBMod* mod = projMgr ? projMgr->GetMod(picked) : nullptr;
    if (!mod || mod->GetCompGuidSet().size() != 1) return id;
    return SelectionId(*mod->GetCompGuidSet().begin());
}

std::set<std::wstring> PickedCompIds(const std::set<ZKSmartFormat::SZKFTGuid>& picked) {
    std::set<std::wstring> ids;
    for (const ZKSmartFormat::SZKFTGuid& guid : picked) ids.insert(PickedCompId(guid));
    return ids;
}

std::set<std::wstring> EngineSelectionIds() {
    ZKSmartUnigine::IZKUNSceneManager* sceneMgr = FindEngineSceneMgr();
    return sceneMgr ? SelectionIds(sceneMgr->GetSelection()) : std::set<std::wstring>();
}

}  // namespace BIZHUB
