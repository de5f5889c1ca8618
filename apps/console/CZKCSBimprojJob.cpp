/*
 * Carries one upload job from its JSON description to a JSON result. RunBimprojJob drives
 * everything: UploadBimproj first calls ReadBimprojJobFile, which fills the members (key, package,
 * options, project manager) that the import and upload then rely on. A step that fails leaves its
 * text in m_error and returns false, and RunBimprojJob alone turns the outcome into the result
 * file. The key is stored before the other checks, so a job rejected later can still name its
 * result.
 */
#include "apps/console/CZKCSBimprojJob.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "apps/console/AppLogin.h"
#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "core/tool/util/detail/NativePath.h"

namespace {

using ZKSmartTool::CZKTLJson;

const ZKIM::GeometryPrimitiveResource::CZKIMPosition kBimprojCentre(121.0, 31.0, 0.0);

// A key names one file of the job folder.
bool IsPlainName(const std::wstring& key)
{
    // Both kinds of separator and the two directory names are refused, so `a/b` and `..` fail. An
    // empty key passes here; ReadBimprojJobFile turns it down before it asks.
    return key.find_first_of(L"/\\") == std::wstring::npos && key != L"." && key != L"..";
}

// The absolute form of the path, relative ones taken from the folder; empty
// when it does not lie inside the folder.
std::wstring InsideFolder(const std::wstring& folder, const std::wstring& path)
{
    std::wstring slashed = CZKTLStrTool::WithForwardSlashes(path);
    if (slashed.empty())
        return {};
    // The folder is joined without a separator, so it has to end in one already. Path and folder
    // go through the same call to make their prefixes comparable.
    const std::wstring full = CZKTLStrTool::GetAbsPath(slashed.front() == L'/' ? slashed : folder + slashed);
    const std::wstring base = CZKTLStrTool::GetAbsPath(folder);
    if (full.empty() || base.empty())
        return {};
    std::wstring prefix = base;
    // The prefix must end in a separator, or `/job` would also accept `/job2/a`. The length test
    // after it turns down the folder itself.
    CZKTLStrTool::AddEndExDir(prefix);
    return full.compare(0, prefix.size(), prefix) == 0 && full.size() > prefix.size() ? full : std::wstring();
}

// A fixed error text followed by the reason it came from.
std::wstring WithReason(const wchar_t* error, const std::wstring& reason)
{
    return std::wstring(error) + L"：" + reason;
}

// Why the job file gives no JSON object; empty when it does.
std::wstring JobFileFault(const std::wstring& jobFile, bool isObject)
{
    if (jobFile.empty())
        return L"no job file given";
    std::ifstream file(ZKSmartTool::detail::toNativePath(jobFile), std::ios::binary);
    // The reason comes from errno, so no call that could change it belongs between the open and
    // this test.
    if (!file)
        return L"cannot read " + jobFile + L": " + CZKTLStrTool::CvtAnsiToWStr(std::strerror(errno));
    if (!isObject)
        return jobFile + L" holds no JSON object";
    return {};
}

// The service's text with the secret, should it echo it, left out.
std::wstring WithoutSecret(std::wstring text, const std::wstring& secret)
{
    // An empty search text matches at every position, so the loop below would insert asterisks
    // without end.
    if (secret.empty())
        return text;
    for (std::size_t at = text.find(secret); at != std::wstring::npos; at = text.find(secret, at))
        text.replace(at, secret.size(), L"***");
    return text;
}

}  // namespace

CZKCSBimprojJob::CZKCSBimprojJob() = default;

// Returns false so that a caller can store the text and leave in one statement; a later call
// replaces the earlier text.
bool CZKCSBimprojJob::fail(const std::wstring& error)
{
    m_error = error;
    return false;
}

std::wstring CZKCSBimprojJob::ResultFile(const std::wstring& jobFile) const
{
    const std::wstring folder = CZKTLFileTool::GetFileDir(jobFile);
    // With the folder `/jobs/`, key `a7` gives `/jobs/a7.output`, while key `x/a7` gives
    // `/jobs/.output`.
    return folder + (IsPlainName(m_key) ? m_key : std::wstring()) + L".output";
}

bool CZKCSBimprojJob::RunBimprojJob(const std::string& jobFile)
{
    const std::wstring path = CZKTLStrTool::WithForwardSlashes(CZKTLStrTool::CvtAnsiToWStr(jobFile));
    const bool uploaded = UploadBimproj(path);
    CZKTLJson result;
    // `guid` and `history` appear only on success and `error` only on failure; `return` is present
    // in both cases and tells them apart.
    if (uploaded) {
        result[L"guid"] = m_guid;
        result[L"history"] = static_cast<long long>(m_history);
    } else {
        result[L"error"] = m_error;
    }
    result[L"return"] = uploaded;
    // Without a job file there is no folder to answer in.
    if (!path.empty())
        result.FileSerialize(ResultFile(path));
    return uploaded;
}

bool CZKCSBimprojJob::ReadBimprojJobFile(const std::wstring& jobFile)
{
    CZKTLJson job;
    CZKTLJson::FileParse(jobFile, job);
    // Before the lookups below, which make an object of an empty value.
    const bool isObject = job.IsObject();
    m_key = job[L"key"].AsStr();
    if (m_key.empty()) {
        // The file is opened a second time only when the key is empty, to tell a missing key from
        // a missing path, an unreadable file or content that is no object.
        const std::wstring fault = JobFileFault(jobFile, isObject);
        return fail(fault.empty() ? std::wstring(L"输入的key为空") : WithReason(L"输入的key为空", fault));
    }
    // Required entries are checked before the project manager is started. `guid` and `cvtOption`
    // are optional and looked up further down.
    for (const wchar_t* key : {L"url", L"vxmfile", L"projname", L"type", L"cvtType"})
        if (!job.HasObjKey(key))
            return fail(L"缺少输入参数");
    // The job's files stay in its folder: the result beside it, the package inside it.
    const std::wstring folder = CZKTLFileTool::GetFileDir(jobFile);
    m_package = InsideFolder(folder, job[L"vxmfile"].AsStr());
    // An empty m_package means that InsideFolder rejected the path, so one message covers both the
    // key and the package.
    if (!IsPlainName(m_key) || m_package.empty())
        return fail(L"任务文件中的路径超出任务目录");

    ZKSmartDB::IZKDBDirector* director = ZKSmartDB::GetIDBDirector();
    if (!director->InitProjMgr(job[L"url"].AsStr()))
        return fail(L"输入错误的url");
    m_projMgr = director->GetProjMgr();
    ZKSmartDB::CZKDBNetAccess* net = m_projMgr->GetNetAccess();
    const std::wstring type = job[L"type"].AsStr();
    // A client brings the cookie of a session it already has; a server logs in here and waits for
    // the answer. Either way the credentials are settled before UploadBimproj uses the manager.
    if (type == L"client") {
        if (!job.HasObjKey(L"cookie"))
            return fail(L"缺少cookie");
        net->SetCookie(job[L"cookie"].AsStr());
    } else if (type == L"server") {
        if (!job.HasObjKey(L"appid") || !job.HasObjKey(L"secret"))
            return fail(L"缺少appid或secret");
        const std::wstring secret = job[L"secret"].AsStr();
        const std::wstring refused = LoginWithApp(net, job[L"appid"].AsStr(), secret);
        if (!refused.empty())
            return fail(WithReason(L"登录失败", WithoutSecret(refused, secret)));
    } else {
        return fail(L"type设置错误");
    }

    // 1 gives `3DTILES` and 2 gives `MODEL`, both with setProjInfo; 3 gives `DWG` without it.
    // Other numbers leave the type text and that option as they were.
    const int cvtType = job[L"cvtType"].AsInt();
    if (cvtType == 1 || cvtType == 2) {
        m_typeText = cvtType == 1 ? L"3DTILES" : L"MODEL";
        m_options.setProjInfo = 1;
    } else if (cvtType == 3) {
        m_typeText = L"DWG";
    }
    // A guid given here makes UploadBimproj update that project; without one it creates a new
    // project.
    if (job.HasObjKey(L"guid"))
        m_guid = job[L"guid"].AsStr();
    if (job.HasObjKey(L"cvtOption"))
        m_options.minTileLevel = static_cast<std::uint32_t>(job[L"cvtOption"].AsInt());
    m_name = job[L"projname"].AsStr();
    return true;
}

bool CZKCSBimprojJob::UploadBimproj(const std::wstring& jobFile)
{
    if (!ReadBimprojJobFile(jobFile))
        return false;
    const std::wstring root = CZKTLFileTool::GetModPath();
    ZKSmartFormat::SZKFTGuid guid;
    ZKSmartDB::IZKDBProj* bim = nullptr;
    ZKSmartDB::IZKDBProj* attached = nullptr;
    // Both branches end in `attached`, the model project inside the BIM project, so the checks,
    // the save and the upload below are shared.
    if (m_guid.empty()) {
        // Kept in the member because RunBimprojJob reports it to the caller.
        m_guid = CZKTLStrTool::GetNewWGuid();
        guid.SetText(m_guid);
        bim = m_projMgr->CreateProj(guid, m_name, L"BIM", kBimprojCentre, root);
        // A null project or manager leaves `attached` null and is reported by the shared check
        // below.
        ZKSmartDB::IZKDBBimMgr* bimMgr = bim ? bim->GetBimMgr() : nullptr;
        if (bimMgr)
            attached = bimMgr->CreateBimProj(m_package, m_options, m_typeText);
    } else {
        guid.SetText(m_guid);
        bim = m_projMgr->OpenProj(guid, root);
        if (!bim)
            return fail(L"更新的bim工程不存在");
        ZKSmartDB::IZKDBBimMgr* bimMgr = bim->GetBimMgr();
        if (!bimMgr)
            return fail(L"更新的工程不是bim工程");
        std::vector<ZKSmartFormat::SZKFTGuid> models;
        bimMgr->GetBimProjGuidAry(models);
        // A reimport replaces one model, so none or several leave no clear target; front() is
        // reached only with exactly one.
        if (models.size() != 1)
            return fail(L"bim工程下模型不唯一");
        attached = bimMgr->ReimportBimProj(models.front(), m_package, m_options, m_typeText);
    }
    if (!attached) {
        // The import's reason: an unreadable package, a DWG reader without its modules...
        const std::wstring reason = m_projMgr->GetLastError();
        return fail(reason.empty() ? std::wstring(L"vxm转换失败") : WithReason(L"vxm转换失败", reason));
    }
    attached->SetName(m_name);
    // A failed save ends the job before anything is uploaded.
    if (!m_projMgr->SaveChange())
        return fail(L"保存数据失败");
    const bool uploaded = m_projMgr->UploadProj(guid, root, false, nullptr);
    // GetHistory goes through `bim`, so it is read before RemoveProj drops the project. `bim` is
    // not null here, because `attached` can only have been set through it.
    if (uploaded)
        m_history = bim->GetHistory();
    else
        m_error = L"上传失败：" + m_projMgr->GetLastError();
    m_projMgr->RemoveProj(guid);
    return uploaded;
}
