#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <pplx/pplxtasks.h>

#include "core/db/store/net/SZKDBPathFile.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/HttpReply.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartTool {
class CZKTLCustomScheduler;
class CZKTLRestServ;
}  // namespace ZKSmartTool

namespace ZKSmartDB {

struct SZKDBNetAccessData;

// Client of the cloud project service.
//
// Every request returns at once a task of a wide string: empty on success,
// otherwise the error text. Results go into shared out-arguments that the
// caller creates, keeps and reads once the task has ended; a failed request
// leaves them as they were. A reply counts only when it came with HTTP 200 and
// its envelope has the integer "code" 200; the "data" member is the result.
// The object must outlive the tasks it returned.
class CZKDBNetAccess
{
public:
    using Text = pplx::task<std::wstring>;
    using Guid = ZKSmartFormat::SZKFTGuid;
    using JsonPtr = std::shared_ptr<ZKSmartTool::CZKTLJson>;
    using WStrPtr = std::shared_ptr<std::wstring>;
    using VersionPair = std::pair<Guid, int>;

    CZKDBNetAccess();
    ~CZKDBNetAccess();
    CZKDBNetAccess(const CZKDBNetAccess&) = delete;
    CZKDBNetAccess& operator=(const CZKDBNetAccess&) = delete;

    // Login and set-up. The setters run before requests are issued.
    // False when the base address is not a usable URL.
    bool AccessUrl(const std::wstring& baseUrl);
    void SetReqPrex(const std::wstring& prefix);
    void SetOssInner(bool inner);
    void SetCookie(const std::wstring& cookie);
    void LoginByToken(const std::wstring& token);
    // Clears the stored token, then stores the one the service hands out for
    // the application's credentials.
    Text Login(const std::wstring& appId, const std::wstring& secret);
    std::wstring GetCurToken() const;
    // True when a token or a cookie is stored; the flag changes nothing.
    bool IsLoggedIn(bool checkServer) const;
    // Ends the requests under way with "cancelled" instead of their time-out;
    // later requests run as usual. Safe from any thread.
    void CancelRequests();
    // Eight threads, still owned by this object, lent to store downloads and tile loads.
    ZKSmartTool::CZKTLCustomScheduler* GetDownloadScheduler() const;
    // Fetches base address + request path (nothing added to it) into the local file.
    Text ProcessFileByUrl(const std::wstring& localFile, const std::wstring& baseUrl,
                          const std::wstring& requestPath) const;
    // Fetches the full address into the local file.
    Text ProcessFileByUrl(const std::wstring& localFile, const std::wstring& url) const;
    // GET of the full address on the download threads, its reply whatever
    // its status; one client per scheme, host and port. Each request holds its
    // download thread until it is over, so no more run at once than the
    // scheduler has threads; the others wait in the order they were asked.
    pplx::task<ZKSmartTool::SZKTLHttpReply> GetUrlReply(const std::wstring& url,
                                                         const std::map<std::wstring, std::wstring>& headers) const;

    // User centre, projects and GIS layers.
    Text CanAppIdUpload(const std::wstring& appId) const;
    Text GetAllAppId(const std::wstring& userName, const std::wstring& password, const WStrPtr& appList) const;
    Text GetCountryList(const WStrPtr& countries) const;
    Text GetAdministrativeRegion(const std::wstring& regionCode, const WStrPtr& regions) const;
    Text GetProjType(const Guid& projId, const WStrPtr& type) const;
    Text GetProjInfoByType(const std::wstring& projType,
                           const std::shared_ptr<std::map<std::wstring, std::wstring>>& namesById) const;
    Text GetProjListByType(const std::wstring& projType, const WStrPtr& projList) const;
    Text GetUserOwnProjectList(const WStrPtr& projList) const;
    Text GetSubProjIdAryByProjId(const Guid& projId, const std::shared_ptr<std::set<Guid>>& subProjIds) const;
    Text GetJsonByProjId(const Guid& projId, const JsonPtr& record) const;
    Text GetStatusByProjId(const Guid& projId, const WStrPtr& status) const;
    Text PostProjSize(const Guid& projId, std::int64_t size) const;
    Text PostHeartbeat(const Guid& projId, const std::wstring& type, const std::wstring& uploadStatus) const;
    Text DeleteByProjId(const Guid& projId) const;
    Text DeleteAllByProjIds(const std::vector<Guid>& projIds) const;
    Text SaveProjectAssign(const Guid& parentId, const std::set<Guid>& childIds) const;
    Text DeleteProjectAssign(const Guid& parentId) const;
    Text GetLayerListByType(const std::wstring& layerType, const WStrPtr& layers) const;

    // Rows of the project store by kind word ("project", "component",
    // "component/bimProperties", "assembly", "resource").
    Text GetJsonByKindId(const Guid& projId, const std::wstring& kind, const Guid& rowId, const JsonPtr& row) const;
    Text GetJsonByKindIdAry(const Guid& projId, const std::vector<Guid>& rowIds, const std::wstring& kind,
                            const JsonPtr& rows) const;
    Text GetCompareJsonByKindIdAry(const Guid& projId, const std::wstring& kind, std::vector<VersionPair> versions,
                                   const JsonPtr& verdicts) const;
    Text GetKindIdAryByProjId(const Guid& projId, const std::wstring& kind,
                              const std::shared_ptr<std::vector<Guid>>& rowIds) const;
    Text BatchInsertKind(const ZKSmartTool::CZKTLJson& rows, const std::wstring& kind, const JsonPtr& result) const;
    Text BatchUpdateKind(const ZKSmartTool::CZKTLJson& rows, const std::wstring& kind, const JsonPtr& result) const;
    Text ForceInsertKind(const ZKSmartTool::CZKTLJson& rows, const std::wstring& kind, const JsonPtr& result) const;
    Text DeleteByKindIdAry(const Guid& projId, const std::vector<Guid>& rowIds, const std::wstring& kind) const;
    Text DeleteKindByProjId(const Guid& projId, const std::wstring& kind) const;

    // Resource upload and deletion: local file i becomes resource path i.
    // "uploadSize" of the result is set to the bytes sent once all arrived.
    Text QuickUploadFileAry(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles,
                            const JsonPtr& result) const;
    Text UploadFileAry(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles,
                       const JsonPtr& result) const;
    Text DeletePathAry(const std::vector<std::wstring>& resPaths) const;
    Text DeleteByPathDir(const std::wstring& folder) const;

    // Resource listing and download. Listed paths that would leave a local
    // resource folder ("..") fail the listing.
    Text QuickFindByPathDir(const std::wstring& folder, const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const;
    Text FindByPathDir(const std::wstring& folder, const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const;
    Text QuickDownloadFileAry(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles) const;
    Text DownloadFileAry(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles) const;
    // Entry i into local file i; with checkMd5, files that already have the
    // listed MD5 are not fetched and fetched files must have it.
    Text DownloadPathFileAry(const std::vector<SZKDBPathFile>& entries, const std::vector<std::wstring>& localFiles,
                             bool checkMd5) const;

    // Store files, by store kind "BUSINESS_PROPERTIES" or "BIM_PROPERTIES".
    Text GetDb3ExtractStatus(const Guid& projId, const std::wstring& storeKind, const WStrPtr& state) const;
    Text UploadDb3File(const Guid& projId, const std::wstring& storeKind, const std::wstring& localFile) const;
    Text DownloadDb3File(const Guid& projId, const std::wstring& storeKind, const std::wstring& localFile) const;

private:
    std::wstring GetFormatUrl(const std::wstring& path) const;
    std::wstring GetOssInnerUrl(const std::wstring& url) const;
    const ZKSmartTool::CZKTLRestServ* GetRestByBaseUrl(const std::wstring& baseUrl) const;
    Text GetRequestJson(const std::wstring& path, const JsonPtr& data) const;
    Text PostRequestJson(const std::wstring& path, const ZKSmartTool::CZKTLJson& body, const JsonPtr& data) const;
    Text UploadFiles(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles,
                     bool quick, const JsonPtr& result) const;
    Text FindFiles(const std::wstring& folder, bool quick,
                   const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const;
    Text DownloadFiles(const std::vector<std::wstring>& resPaths, const std::vector<std::wstring>& localFiles,
                       bool quick) const;
    Text PutFile(const ZKSmartTool::CZKTLJson& target, const std::wstring& file) const;

    std::unique_ptr<SZKDBNetAccessData> m_data;
};

}  // namespace ZKSmartDB
