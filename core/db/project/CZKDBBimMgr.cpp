/*
 * Keeps the attached projects as a JSON list inside the host project and treats that list as the
 * one record of what is attached. Each query parses the list anew, and each change reads it whole,
 * edits the copy and writes it back. Projects are opened or created through the host's owner under
 * the host's root folder, and get their world transform by combining the listed one with the
 * host's. The two downloads return tasks whose text is an error message.
 */
#include "core/db/project/CZKDBBimMgr.h"

#include "core/db/base/SZKDBImptZkgOpt.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

// Gives an early exit the same task type as the network calls, already completed with the text.
pplx::task<std::wstring> finishedWith(const wchar_t* text)
{
    return pplx::task_from_result(std::wstring(text));
}

}  // namespace

std::wstring CZKDBBimMgr::rootDir() const
{
    return m_host->GetResManager().GetRootDir();
}

// The result is a copy, so an edit to it counts only after WriteBimList.
std::vector<SZKDBBimProjItem> CZKDBBimMgr::ReadBimList() const
{
    std::vector<SZKDBBimProjItem> items;
    const Json list = m_host->GetAssignProj();
    for (unsigned long long i = 0; i < list.GetArySize(); ++i) {
        const Json entry = list[i];
        const std::wstring id = entry[L"id"].AsStr();
        // An entry without an id is skipped here, so the next WriteBimList of this result drops it
        // from the host for good.
        if (id.empty())
            continue;
        SZKDBBimProjItem item;
        item.id.SetText(id);
        item.originalId.SetText(entry[L"originalId"].AsStr());
        CZKIMMatrix4 matrix;
        // The JSON holds the transpose of the matrix used in memory, and WriteBimList transposes
        // again on the way out; the two must change together. An entry whose matrix cannot be
        // converted keeps the default transform.
        if (CZKTLGeoTool::CvtJsonToMatrix(entry[L"matrix"], matrix))
            item.transform = matrix.Transpose().ToTransf();
        items.push_back(item);
    }
    return items;
}

void CZKDBBimMgr::WriteBimList(const std::vector<SZKDBBimProjItem>& items)
{
    Json list;
    // Starting from a parsed empty array stores an array even when there are no items.
    Json::Parse(L"[]", list);
    for (const SZKDBBimProjItem& item : items) {
        Json entry = list.AryPushBack();
        entry[L"id"] = item.id.GetText();
        entry[L"originalId"] = item.originalId.GetText();
        Json matrix = entry[L"matrix"];
        CZKTLGeoTool::CvtMatrixToJson(CZKIMMatrix4::Cast(item.transform).Transpose(), matrix);
    }
    m_host->SetAssignProj(list);
}

// A GUID already in the list is left as it is, transform included, so attaching twice neither
// duplicates nor resets it. A new entry is its own original.
void CZKDBBimMgr::AddBimEntry(const SZKFTGuid& guid)
{
    std::vector<SZKDBBimProjItem> items = ReadBimList();
    for (const SZKDBBimProjItem& item : items)
        if (item.id == guid)
            return;
    items.push_back({guid, guid, CZKIMTransf()});
    WriteBimList(items);
}

void CZKDBBimMgr::ReplaceBimEntry(const SZKFTGuid& oldGuid, const SZKFTGuid& newGuid)
{
    std::vector<SZKDBBimProjItem> items = ReadBimList();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == oldGuid; });
    if (found == items.end())
        return;
    // Built before the erase, which invalidates found. The original id and the transform carry
    // over: when A is replaced by B and B by C, the entry ends with id C and original id A.
    SZKDBBimProjItem replacement{newGuid, found->originalId, found->transform};
    items.erase(found);
    items.push_back(replacement);
    WriteBimList(items);
    m_host->GetOwner()->CloseProj(oldGuid);
}

void CZKDBBimMgr::copyFolder(const SZKFTGuid& guid, const std::wstring& sourceRoot) const
{
    const std::wstring target = rootDir() + L"/proj_" + guid.GetText() + L"/";
    // An existing target folder is kept untouched, so a copy never refreshes a project that is
    // already there. The callers get no result from this and rely on OpenProj to tell whether the
    // project is usable.
    if (CZKTLFileTool::IsDirExist(target) || sourceRoot.empty() || guid.GetText().empty() || !guid.text.empty())
        return;
    std::wstring source = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::GetAbsPath(sourceRoot));
    CZKTLStrTool::RemoveEndExDir(source);
    CZKTLFileTool::CopyDir(source + L"/proj_" + guid.GetText() + L"/", target);
}

IZKDBProj* CZKDBBimMgr::AddBimProjByCopy(const SZKFTGuid& guid, const std::wstring& sourceRoot)
{
    copyFolder(guid, sourceRoot);
    CZKDBProjMgr* mgr = m_host->GetOwner();
    IZKDBProj* proj = mgr->OpenProj(guid, rootDir());
    if (!proj)
        return nullptr;
    if (IZKDBUpdateMgr* update = mgr->GetUpdateMgr())
        update->ShowProj(proj);
    AddBimEntry(guid);
    return proj;
}

// The new project is not listed yet: CreateBimProj adds an entry for it, while ReimportBimProj
// puts it in the place of an old one. A kind other than the three below imports nothing and counts
// as success.
IZKDBProj* CZKDBBimMgr::createAndImport(const std::wstring& file, const SZKDBImptZkgOpt& options,
                                        const std::wstring& kind)
{
    CZKDBProjMgr* mgr = m_host->GetOwner();
    SZKFTGuid guid;
    guid.SetText(CZKTLStrTool::GetNewWGuid());
    IZKDBProj* proj = mgr->CreateProj(guid, CZKTLFileTool::GetPureName(file), kind, CZKIMPosition(121.0, 31.0, 0.0),
                                      rootDir());
    if (!proj)
        return nullptr;
    bool imported = true;
    if (kind == L"MODEL")
        imported = proj->ImportVxmAsModel(file, options, nullptr);
    else if (kind == L"3DTILES")
        imported = proj->ImportVxmAsTiles(file, options, nullptr);
    else if (kind == L"DWG")
        imported = proj->ImportDwg(file, options);
    if (imported)
        return proj;
    // The project was created before the import could fail, so it is removed again and the callers
    // return null with the list unchanged.
    mgr->RemoveProj(guid);
    return nullptr;
}

IZKDBProj* CZKDBBimMgr::CreateBimProj(const std::wstring& file, const SZKDBImptZkgOpt& options,
                                      const std::wstring& kind)
{
    IZKDBProj* proj = createAndImport(file, options, kind);
    if (proj)
        AddBimEntry(proj->GetGuid());
    return proj;
}

IZKDBProj* CZKDBBimMgr::ReplaceBimProjByCopy(const SZKFTGuid& oldGuid, const SZKFTGuid& newGuid,
                                             const std::wstring& sourceRoot)
{
    // Checked first, so that an unknown old GUID causes no copying or opening.
    if (!HasBimProj(oldGuid))
        return nullptr;
    copyFolder(newGuid, sourceRoot);
    CZKDBProjMgr* mgr = m_host->GetOwner();
    IZKDBProj* proj = mgr->OpenProj(newGuid, rootDir());
    if (!proj)
        return nullptr;
    // The list has to change before ApplyBimTransfs, which looks projects up by their listed id;
    // only then does the new project receive the transform inherited from the old one.
    ReplaceBimEntry(oldGuid, newGuid);
    if (IZKDBUpdateMgr* update = mgr->GetUpdateMgr()) {
        update->ShowProj(proj);
        ApplyBimTransfs();
    }
    return proj;
}

IZKDBProj* CZKDBBimMgr::ReimportBimProj(const SZKFTGuid& oldGuid, const std::wstring& file,
                                        const SZKDBImptZkgOpt& options, const std::wstring& kind)
{
    if (!HasBimProj(oldGuid))
        return nullptr;
    // The old project stays attached and open until the import has succeeded, so a failed import
    // changes nothing for it.
    IZKDBProj* proj = createAndImport(file, options, kind);
    if (!proj)
        return nullptr;
    ReplaceBimEntry(oldGuid, proj->GetGuid());
    ApplyBimTransfs();
    return proj;
}

void CZKDBBimMgr::RemoveBimProj(const SZKFTGuid& guid)
{
    std::vector<SZKDBBimProjItem> items = ReadBimList();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == guid; });
    // A project that is not in the list is not closed either.
    if (found == items.end())
        return;
    items.erase(found);
    WriteBimList(items);
    m_host->GetOwner()->CloseProj(guid);
}

bool CZKDBBimMgr::HasBimProj(const SZKFTGuid& guid)
{
    for (const SZKDBBimProjItem& item : ReadBimList())
        if (item.id == guid)
            return true;
    return false;
}

void CZKDBBimMgr::GetBimProjGuidAry(std::vector<SZKFTGuid>& guids)
{
    for (const SZKDBBimProjItem& item : ReadBimList())
        guids.push_back(item.id);
}

bool CZKDBBimMgr::SetBimProjTransf(const SZKFTGuid& guid, const CZKIMTransf& worldTransf)
{
    std::vector<SZKDBBimProjItem> items = ReadBimList();
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == guid; });
    if (found == items.end())
        return false;
    // Solves world = transform x host for the transform. With plain shifts, a host at x 10 and a
    // world position of x 12 store 2; once the host moves to x 20, GetBimProjTransf answers 22.
    found->transform = worldTransf * m_host->GetTransf().inverse();
    WriteBimList(items);
    // LoadBimProj takes its transform from the list, so the list is written first. If the project
    // cannot be opened, the new transform is stored all the same and the answer is still true.
    if (IZKDBProj* proj = LoadBimProj(guid))
        proj->SetTransf(worldTransf);
    return true;
}

bool CZKDBBimMgr::GetBimProjTransf(const SZKFTGuid& guid, CZKIMTransf& worldTransf)
{
    for (const SZKDBBimProjItem& item : ReadBimList())
        if (item.id == guid) {
            worldTransf = item.transform * m_host->GetTransf();
            return true;
        }
    return false;
}

// Tests for the store file itself, so a project folder without it does not count as local.
bool CZKDBBimMgr::IsBimProjLocal(const SZKFTGuid& guid)
{
    return CZKTLFileTool::IsFileExist(rootDir() + L"/proj_" + guid.GetText() + L"/projdata.db3");
}

IZKDBProj* CZKDBBimMgr::LoadBimProj(const SZKFTGuid& guid)
{
    IZKDBProj* proj = m_host->GetOwner()->OpenProj(guid, rootDir());
    if (!proj)
        return nullptr;
    CZKIMTransf world;
    if (!GetBimProjTransf(guid, world))
        return nullptr;
    proj->SetTransf(world);
    return proj;
}

void CZKDBBimMgr::ApplyBimTransfs()
{
    CZKDBProjMgr* mgr = m_host->GetOwner();
    // FindProj is used instead of OpenProj so that moving the host does not open projects; the
    // others get their transform in LoadBimProj.
    for (const SZKDBBimProjItem& item : ReadBimList())
        if (CZKDBProj* proj = mgr->FindProj(item.id))
            proj->SetTransf(item.transform * m_host->GetTransf());
}

pplx::task<std::wstring> CZKDBBimMgr::DownloadBimProjStore(const SZKFTGuid& guid)
{
    CZKDBNetAccess* net = m_host->GetOwner()->GetNetAccess();
    if (!net->IsLoggedIn(false))
        return finishedWith(L"no login");
    if (guid.GetText().empty() || !guid.text.empty())
        return finishedWith(L"no project GUID");
    // Shared because the request fills it and the continuation reads it after this method has
    // returned.
    auto state = std::make_shared<std::wstring>();
    const std::wstring target = rootDir() + L"/proj_" + guid.GetText() + L"/projdata.db3";
    return net->GetDb3ExtractStatus(guid, L"BUSINESS_PROPERTIES", state)
        .then([net, guid, state, target](const std::wstring& error) {
            if (!error.empty())
                return pplx::task_from_result(error);
            // This state ends the chain with an empty text, which means no error, and without a
            // download.
            if (*state == L"3")
                return pplx::task_from_result(std::wstring());
            CZKTLFileTool::CreateAbsentDir(target);
            return net->DownloadDb3File(guid, L"BUSINESS_PROPERTIES", target);
        });
}

pplx::task<std::wstring> CZKDBBimMgr::DownloadBimProjExport(const SZKFTGuid& guid, const std::wstring& localFile)
{
    CZKDBNetAccess* net = m_host->GetOwner()->GetNetAccess();
    if (!net->IsLoggedIn(false))
        return finishedWith(L"no login");
    // The record's content is not read here; the request only decides whether the download goes
    // ahead, and its error is passed on unchanged.
    auto record = std::make_shared<Json>();
    const std::wstring remote = L"/proj_" + guid.GetText() + L"/engexp.zkg";
    return net->GetJsonByProjId(guid, record).then([net, remote, localFile](const std::wstring& error) {
        if (!error.empty())
            return pplx::task_from_result(error);
        return net->QuickDownloadFileAry({remote}, {localFile});
    });
}

}  // namespace ZKSmartDB
