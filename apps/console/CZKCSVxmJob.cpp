/*
 * Runs a package job as a chain of login, conversion and upload, where the first failing step ends
 * the chain and leaves its reason in m_error. Login sets the project manager that the later steps
 * use, and conversion sets the project id under which the upload finds the project. Init must come
 * before the run. Status lines are built from the same members, so their content follows the state
 * of the job.
 */
#include "apps/console/CZKCSVxmJob.h"

#include "apps/console/AppLogin.h"
#include "apps/console/CZKCSVxmCalls.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

// Where a project of the job lives: the fixed centre of the conversions.
const ZKIM::GeometryPrimitiveResource::CZKIMPosition kCentre(121.0, 31.0, 0.0);

}  // namespace

void CZKCSVxmJob::Init(const std::string& id, const std::string& appid, const std::string& secret,
                       const std::string& url, std::int32_t inner)
{
    m_id = CZKTLStrTool::CvtAnsiToWStr(id);
    m_appid = CZKTLStrTool::CvtAnsiToWStr(appid);
    m_secret = CZKTLStrTool::CvtAnsiToWStr(secret);
    m_url = CZKTLStrTool::CvtAnsiToWStr(url);
    m_inner = inner;
}

bool CZKCSVxmJob::RunVxmJob(const std::string& file, std::int32_t cvtType, std::int32_t cvtOption)
{
    return LoginVxmServer() && ConvertVxmFile(CZKTLStrTool::CvtAnsiToWStr(file), cvtType, cvtOption) &&
           UploadVxmProject();
}

std::wstring CZKCSVxmJob::ShownError() const
{
    std::wstring shown = m_error;
    // An empty search text matches at every position, so without this return the loop below would
    // never end.
    if (m_secret.empty())
        return shown;
    for (std::size_t at = shown.find(m_secret); at != std::wstring::npos; at = shown.find(m_secret, at))
        shown.replace(at, m_secret.size(), L"***");
    return shown;
}

// Builds the text without printing it; the callers hand it to PrintLine. The project id is still
// empty in the line of a job that failed at login.
std::string CZKCSVxmJob::PrintStatusLine(std::int32_t status, std::int32_t progress) const
{
    ZKSmartTool::CZKTLJson line;
    line[L"id"] = m_id;
    line[L"projectId"] = m_projectId;
    line[L"status"] = status;
    if (status == kRunning || status == kSucceeded)
        line[L"progress"] = progress;
    if (status == kRunning)
        line[L"msg"] = L"执行中";
    else if (status == kSucceeded)
        line[L"msg"] = L"执行成功";
    else if (status == kFailed)
        line[L"msg"] = L"执行失败:" + ShownError();
    return "[trans]" + CZKTLStrTool::CvtWStrToAnsi(line.Serialize());
}

bool CZKCSVxmJob::LoginVxmServer()
{
    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(m_url)) {
        m_error = L"输入错误的url";
        return false;
    }
    m_projMgr = director->GetProjMgr();
    ZKSmartDB::CZKDBNetAccess* net = m_projMgr->GetNetAccess();
    // The login answers with an error text, and an empty one means success.
    m_error = LoginWithApp(net, m_appid, m_secret);
    if (!m_error.empty())
        return false;
    if (m_inner == 1)
        net->SetOssInner(true);
    return true;
}

bool CZKCSVxmJob::ConvertVxmFile(const std::wstring& file, std::int32_t cvtType, std::int32_t cvtOption)
{
    // A new id for each conversion keeps the project apart from those already there.
    m_projectId = CZKTLStrTool::GetNewWGuid();
    ZKSmartDB::SZKDBImptZkgOpt options;
    // The option goes through unchanged as the lowest tile level, so option 3 gives level 3. The
    // cast would turn a negative option into a very large level.
    options.minTileLevel = static_cast<std::uint32_t>(cvtOption);
    std::wstring type;
    if (cvtType == 1 || cvtType == 2) {
        type = cvtType == 1 ? L"3DTILES" : L"MODEL";
        options.setProjInfo = 1;
    } else if (cvtType == 3) {
        type = L"DWG";
    }
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(m_projectId);
    m_project = m_projMgr->CreateProj(guid, CZKTLFileTool::GetPureName(file), type, kCentre,
                                      CZKTLFileTool::GetModPath());
    // A project that could not be created skips the imports and shares the failure path below.
    bool imported = m_project != nullptr;
    CZKCSVxmCvtCall progress(this);
    if (imported && cvtType == 1)
        imported = m_project->ImportVxmAsTiles(file, options, &progress);
    else if (imported && cvtType == 2)
        imported = m_project->ImportVxmAsModel(file, options, &progress);
    else if (imported && cvtType == 3)
        imported = m_project->ImportDwg(file, options);
    if (!imported) {
        m_error = L"转化失败";
        // A failed import takes its half-made project away again, so nothing is left for an
        // upload.
        m_projMgr->RemoveProj(guid);
        return false;
    }
    m_projMgr->SaveChange();
    return true;
}

bool CZKCSVxmJob::UploadVxmProject()
{
    CZKCSVxmUploadCall progress(this);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(m_projectId);
    const bool uploaded = m_projMgr->UploadProj(guid, CZKTLFileTool::GetModPath(), false, &progress);
    // The reason is fetched before RemoveProj, as another call on the manager could replace it.
    // The local project goes whether or not the upload worked.
    if (!uploaded)
        m_error = m_projMgr->GetLastError();
    m_projMgr->RemoveProj(guid);
    return uploaded;
}
