/*
 * Wraps the service's routes for accounts, projects, their assignments and map layers. A typical
 * read makes a JSON value of its own, has GetRequestJson fill it, and on success converts it into
 * the caller's out-argument. A write puts its values into a JSON body or the address and passes
 * null for the result, so only the error text comes back. Values placed in an address are encoded
 * first, while those in a body are given as they are.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"

// User centre, project records, project assignments and GIS layers.
namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

namespace {

using JsonPtr = CZKDBNetAccess::JsonPtr;

// Shared, because the request fills the value and a later step reads it after the calling method
// has returned.
JsonPtr newData() { return std::make_shared<CZKTLJson>(); }

}  // namespace

pplx::task<std::wstring> CZKDBNetAccess::CanAppIdUpload(const std::wstring& appId) const
{
    // With null for the result, any "data" in the reply is dropped; the answer is just whether the
    // envelope reports success.
    return GetRequestJson(L"/uc/app/doesAppIdCanUpload?appId=" + EncodedValue(appId), nullptr);
}

// Makes two requests in a row: a login with the user's name and password, then the list, asked
// with the token from that login. Both write to the same JSON value. The stored token of this
// object is neither replaced nor cleared.
pplx::task<std::wstring> CZKDBNetAccess::GetAllAppId(const std::wstring& userName, const std::wstring& password,
                                                     const WStrPtr& appList) const
{
    CZKTLJson body;
    body[L"username"] = userName;
    body[L"password"] = password;
    auto data = newData();
    return PostRequestJson(L"/uc/auth/login", body, data)
        .then([this, data](const std::wstring& text) {
            if (!text.empty())
                return pplx::task_from_result(text);
            // The cast selects the const operator[], which only reads; the other one is used above
            // to add members to the body.
            const std::wstring userToken = static_cast<const CZKTLJson&>(*data)[L"access_token"].AsStr();
            return GetRequestJson(L"/uc/app/getAll?access_token=" + EncodedValue(userToken), data);
        })
        .then([data, appList](const std::wstring& text) {
            // If the second reply has no "data", the value still holds the login reply. That is an
            // object, so the array test keeps it out of appList, which then stays as it was.
            if (text.empty() && data->IsArray())
                *appList = data->Serialize();
            return text;
        });
}

pplx::task<std::wstring> CZKDBNetAccess::GetCountryList(const WStrPtr& countries) const
{
    auto data = newData();
    // The caller gets the list as JSON text and parses it as needed.
    return OnSuccess(GetRequestJson(L"/uc/area/country", data), [data, countries] { *countries = data->Serialize(); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetAdministrativeRegion(const std::wstring& regionCode,
                                                                 const WStrPtr& regions) const
{
    auto data = newData();
    return OnSuccess(GetRequestJson(L"/uc/area/parent/" + EncodedValue(regionCode), data),
                     [data, regions] { *regions = data->Serialize(); });
}

// Asks the same route as GetJsonByProjId but keeps only the "type" member of the record.
pplx::task<std::wstring> CZKDBNetAccess::GetProjType(const Guid& projId, const WStrPtr& type) const
{
    auto data = newData();
    return OnSuccess(GetRequestJson(L"/bp/project/find?id=" + EncodedGuid(projId), data),
                     [data, type] { *type = static_cast<const CZKTLJson&>(*data)[L"type"].AsStr(); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetJsonByProjId(const Guid& projId, const JsonPtr& record) const
{
    // The caller's own JSON value goes straight to the request, as there is nothing to convert.
    return GetRequestJson(L"/bp/project/find?id=" + EncodedGuid(projId), record);
}

namespace {

// An empty type asks for the projects without a filter: "" gives "/bp/project/list", and "CIM"
// gives "/bp/project/list?type=CIM".
std::wstring projListPath(const std::wstring& projType)
{
    std::wstring path = L"/bp/project/list";
    if (!projType.empty())
        path += L"?type=" + EncodedValue(projType);
    return path;
}

}  // namespace

// Sends the same request as GetProjListByType, but reads the reply into a map instead of passing
// on its text.
pplx::task<std::wstring> CZKDBNetAccess::GetProjInfoByType(
    const std::wstring& projType, const std::shared_ptr<std::map<std::wstring, std::wstring>>& namesById) const
{
    auto data = newData();
    return OnSuccess(GetRequestJson(projListPath(projType), data),
                     [data, namesById] { ReadProjNames(*data, *namesById); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetProjListByType(const std::wstring& projType, const WStrPtr& projList) const
{
    auto data = newData();
    return OnSuccess(GetRequestJson(projListPath(projType), data), [data, projList] { *projList = data->Serialize(); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetUserOwnProjectList(const WStrPtr& projList) const
{
    auto data = newData();
    return OnSuccess(GetRequestJson(L"/bp/project/getUserOwnProjectList", data),
                     [data, projList] { *projList = data->Serialize(); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetSubProjIdAryByProjId(const Guid& projId,
                                                                 const std::shared_ptr<std::set<Guid>>& subProjIds) const
{
    auto data = newData();
    // The ids end up in a set, so one that is listed twice counts once.
    return OnSuccess(GetRequestJson(L"/bp/component/getStaticModIdsByProjectId?projectId=" + EncodedGuid(projId), data),
                     [data, subProjIds] { ReadGuidSet(*data, *subProjIds); });
}

pplx::task<std::wstring> CZKDBNetAccess::GetStatusByProjId(const Guid& projId, const WStrPtr& status) const
{
    auto data = newData();
    // Here "data" is a plain string, so it is taken as text and not serialized, which would put
    // quotes around it.
    return OnSuccess(GetRequestJson(L"/bp/project/getUploadStatusById?id=" + EncodedGuid(projId), data),
                     [data, status] { *status = data->AsStr(); });
}

pplx::task<std::wstring> CZKDBNetAccess::PostProjSize(const Guid& projId, std::int64_t size) const
{
    CZKTLJson body;
    body[L"id"] = projId.GetText();
    // std::int64_t is long on some platforms and long long on others; the cast gives the JSON
    // value the same type on each.
    body[L"size"] = static_cast<long long>(size);
    return PostRequestJson(L"/bp/project/setSize", body, nullptr);
}

pplx::task<std::wstring> CZKDBNetAccess::PostHeartbeat(const Guid& projId, const std::wstring& type,
                                                       const std::wstring& uploadStatus) const
{
    CZKTLJson body;
    body[L"id"] = projId.GetText();
    body[L"type"] = type;
    body[L"uploadStatus"] = uploadStatus;
    return PostRequestJson(L"/bp/project/heartbeat", body, nullptr);
}

pplx::task<std::wstring> CZKDBNetAccess::DeleteByProjId(const Guid& projId) const
{
    // The id travels in the address, and an empty JSON value fills the place of the body that
    // PostRequestJson requires.
    return PostRequestJson(L"/bp/project/delete?id=" + EncodedGuid(projId), CZKTLJson(), nullptr);
}

pplx::task<std::wstring> CZKDBNetAccess::DeleteAllByProjIds(const std::vector<Guid>& projIds) const
{
    // The array is the whole body, with no object around it.
    return PostRequestJson(L"/bp/project/deleteByIds", GuidTextArray(projIds), nullptr);
}

// Sends the parent and its children in one request; as the children come in a set, none is sent
// twice.
pplx::task<std::wstring> CZKDBNetAccess::SaveProjectAssign(const Guid& parentId, const std::set<Guid>& childIds) const
{
    CZKTLJson body;
    body[L"id"] = parentId.GetText();
    body[L"childrenId"] = GuidTextArray(childIds);
    return PostRequestJson(L"/bp/projectassign/save?", body, nullptr);
}

// Names only the parent, so a single child cannot be picked out here.
pplx::task<std::wstring> CZKDBNetAccess::DeleteProjectAssign(const Guid& parentId) const
{
    return PostRequestJson(L"/bp/projectassign/delete?parentId=" + EncodedGuid(parentId), CZKTLJson(), nullptr);
}

pplx::task<std::wstring> CZKDBNetAccess::GetLayerListByType(const std::wstring& layerType, const WStrPtr& layers) const
{
    auto data = newData();
    // The type is a segment of the path, not a query value as in projListPath.
    return OnSuccess(GetRequestJson(L"/gis/layer/type/" + EncodedValue(layerType), data),
                     [data, layers] { *layers = data->Serialize(); });
}

}  // namespace ZKSmartDB
