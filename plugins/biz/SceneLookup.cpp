/*
 * Finds the services that scene code needs, and translates picked GUIDs into the text ids used for
 * selections. The engine finders form a chain from the context manager to the engine context and
 * on to the engine or scene manager, and a null at one link is passed on as null. Nothing found is
 * stored between calls, so a service that appears or goes later is noticed at the next call. The
 * pick functions also ask the model database, to get from a model to its component.
 */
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

// The names of the managers every pick reaches, made once.
QORA::UNIGINE::IUnigineContextMgr* FindContextMgr() {
    // Kept static so that repeated picks do not build the string again; only the name is kept, not
    // the manager.
    static const QString name = QString::fromLatin1(QORA::UNIGINE::kContextMgrName);
    return FindMgr<QORA::UNIGINE::IUnigineContextMgr>(name);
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
    static const QString name = QString::fromLatin1(QORA::UNIGINE::kCompMgrName);
    return FindMgr<QORA::UNIGINE::ICompMgr>(name);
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
    // The null case becomes an empty shared_ptr, so callers test it like the plain pointers.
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

// The component manager serves only as a condition here: when it is null, or the pick is "none",
// the database is not asked and the pick's own text is returned.
std::wstring PickedCompId(QORA::UNIGINE::ICompMgr* compMgr, const ZKSmartFormat::SZKFTGuid& picked) {
    // Model and component GUIDs differ (but for a model whose one component
    // has its GUID), so the model is asked first: picks name models more often.
    ZKSmartDB::IZKDBProjMgr* projMgr = compMgr && picked.text != L"none" ? FindDbProjMgr() : nullptr;
    ZKSmartDB::CZKDBMod* mod = projMgr ? projMgr->GetMod(picked) : nullptr;
    // Only a model with exactly one component is replaced by it. A model with none or with several
    // keeps its own id, since no single component stands for it.
    if (mod && mod->GetCompGuidSet().size() == 1) return SelectionId(*mod->GetCompGuidSet().begin());
    return SelectionId(picked);
}

// The manager is looked up once for the whole set. Two picked models that draw the same component
// end up as one id, so the result can be smaller than the input.
std::set<std::wstring> PickedCompIds(const std::set<ZKSmartFormat::SZKFTGuid>& picked) {
    std::set<std::wstring> ids;
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    for (const ZKSmartFormat::SZKFTGuid& guid : picked) ids.insert(PickedCompId(compMgr, guid));
    return ids;
}

// Gives the engine's GUIDs as they are, without the step from model to component that
// PickedCompIds makes; the two sets are therefore not always comparable.
std::set<std::wstring> EngineSelectionIds() {
    ZKSmartUnigine::IZKUNSceneManager* sceneMgr = FindEngineSceneMgr();
    return sceneMgr ? SelectionIds(sceneMgr->GetSelection()) : std::set<std::wstring>();
}

}  // namespace BIZHUB
