/*
 * Turns calls on rows of a given kind into requests to the service. Each method joins the kind
 * path, the query and a JSON body, then hands them to GetRequestJson or PostRequestJson; the
 * resulting task yields an empty text on success and an error text otherwise. Calls that take a
 * list of ids or versions finish at once, as a success, when that list is empty. The insert,
 * update and force-insert calls send the caller's rows as they are and put no project in the
 * query.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"

// Rows of the project store, one endpoint family per kind word. The kind word
// goes into the path as it stands: it may hold a "/" of its own.
namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

namespace {

// The operation brings its own leading slash and may already open the query: L"component" with
// L"/find?id=" gives L"/bp/component/find?id=".
std::wstring kindPath(const std::wstring& kind, const wchar_t* operation) { return L"/bp/" + kind + operation; }

// Opens the query, so it fits only behind an operation without one; GetJsonByKindId has already
// used the "?" and joins its project with "&".
std::wstring projQuery(const ZKSmartFormat::SZKFTGuid& projId) { return L"?projectId=" + EncodedGuid(projId); }

pplx::task<std::wstring> nothingToSend() { return pplx::task_from_result(std::wstring()); }

}  // namespace

pplx::task<std::wstring> CZKDBNetAccess::GetJsonByKindId(const Guid& projId, const std::wstring& kind,
                                                         const Guid& rowId, const JsonPtr& row) const
{
    return GetRequestJson(
        kindPath(kind, L"/find?id=") + EncodedGuid(rowId) + L"&projectId=" + EncodedGuid(projId), row);
}

pplx::task<std::wstring> CZKDBNetAccess::GetJsonByKindIdAry(const Guid& projId, const std::vector<Guid>& rowIds,
                                                            const std::wstring& kind, const JsonPtr& rows) const
{
    // GuidTextArray yields null, not an empty array, for no ids, so such a list must not reach the
    // request. The caller's rows keep their old value.
    if (rowIds.empty())
        return nothingToSend();
    return PostRequestJson(kindPath(kind, L"/listByIds") + projQuery(projId), GuidTextArray(rowIds), rows);
}

pplx::task<std::wstring> CZKDBNetAccess::GetCompareJsonByKindIdAry(const Guid& projId, const std::wstring& kind,
                                                                   std::vector<VersionPair> versions,
                                                                   const JsonPtr& verdicts) const
{
    if (versions.empty())
        return nothingToSend();
    CZKTLJson body;
    for (const auto& [rowId, version] : versions) {
        // The item is a handle onto the new element, so the two writes below land in the body
        // itself.
        CZKTLJson item = body.AryPushBack();
        item[L"id"] = rowId.GetText();
        item[L"version"] = version;
    }
    return PostRequestJson(kindPath(kind, L"/compareVersionList") + projQuery(projId), body, verdicts);
}

pplx::task<std::wstring> CZKDBNetAccess::GetKindIdAryByProjId(const Guid& projId, const std::wstring& kind,
                                                              const std::shared_ptr<std::vector<Guid>>& rowIds) const
{
    // Shared by the request, which fills it, and the continuation, which reads it later. The ids
    // are appended: a vector that already holds one id has two after a reply with one.
    auto data = std::make_shared<CZKTLJson>();
    return OnSuccess(GetRequestJson(kindPath(kind, L"/idList") + projQuery(projId), data),
                     [data, rowIds] { ReadGuidList(*data, *rowIds); });
}

pplx::task<std::wstring> CZKDBNetAccess::BatchInsertKind(const CZKTLJson& rows, const std::wstring& kind,
                                                         const JsonPtr& result) const
{
    return PostRequestJson(kindPath(kind, L"/batchInsert"), rows, result);
}

pplx::task<std::wstring> CZKDBNetAccess::BatchUpdateKind(const CZKTLJson& rows, const std::wstring& kind,
                                                         const JsonPtr& result) const
{
    return PostRequestJson(kindPath(kind, L"/batchUpdate"), rows, result);
}

pplx::task<std::wstring> CZKDBNetAccess::ForceInsertKind(const CZKTLJson& rows, const std::wstring& kind,
                                                         const JsonPtr& result) const
{
    return PostRequestJson(kindPath(kind, L"/forceInsert"), rows, result);
}

pplx::task<std::wstring> CZKDBNetAccess::DeleteByKindIdAry(const Guid& projId, const std::vector<Guid>& rowIds,
                                                           const std::wstring& kind) const
{
    if (rowIds.empty())
        return nothingToSend();
    return PostRequestJson(kindPath(kind, L"/deleteByIds") + projQuery(projId), GuidTextArray(rowIds), nullptr);
}

pplx::task<std::wstring> CZKDBNetAccess::DeleteKindByProjId(const Guid& projId, const std::wstring& kind) const
{
    return PostRequestJson(kindPath(kind, L"/delete") + projQuery(projId), CZKTLJson(), nullptr);
}

}  // namespace ZKSmartDB
