/*
 * Keeps a project's files below a root folder and moves them to and from the server. Local changes
 * are noted in m_change by resource path and MD5; CollectResChange hands them out by project, and
 * UploadResChange sends a change set given to it without touching m_change. Resource paths pass
 * through localFile or isBelow before they are joined to the root. Requests are tasks whose text
 * is empty on success; the folder operations wait for them through finished.
 */
#include "core/db/project/CZKDBResMgr.h"

#include <filesystem>

#include "core/db/project/detail/ResFileWalkers.h"
#include "core/db/store/datastore/detail/RequestWait.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/db/store/transfer/ResPath.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace detail {

// Gives the rest of path below folder, with its leading slash, or empty when path is not below it.
// For folder "D:/res", path "D:/res/a/b.png" gives "/a/b.png"; "D:/res2/a" gives empty, because
// the character after the base is "2" and not a slash. The folder itself also gives empty.
std::wstring RelativeBelow(const std::wstring& folder, const std::wstring& path)
{
    std::wstring base = CZKTLStrTool::WithForwardSlashes(folder);
    CZKTLStrTool::RemoveEndExDir(base);
    const std::wstring full = CZKTLStrTool::WithForwardSlashes(path);
    if (full.size() <= base.size() + 1 || full.compare(0, base.size(), base) != 0 || full[base.size()] != L'/')
        return std::wstring();
    return full.substr(base.size());
}

}  // namespace detail

namespace {

pplx::task<std::wstring> done(const wchar_t* text)
{
    return pplx::task_from_result(std::wstring(text));
}

std::wstring withoutTrailingSlash(std::wstring path)
{
    CZKTLStrTool::RemoveEndExDir(path);
    return path;
}

// A listed entry must lie in the folder that was listed.
bool isBelow(const std::wstring& folder, const std::wstring& resPath)
{
    // The closing slash keeps siblings out: for folder "/a" the base is "/a/", which "/ab/c" does
    // not begin with.
    std::wstring base = folder;
    if (base.empty() || base.back() != L'/')
        base += L'/';
    return resPath.size() > base.size() && resPath.compare(0, base.size(), base) == 0 && IsConfinedResPath(resPath);
}

}  // namespace

CZKDBResCopyFileWalker::CZKDBResCopyFileWalker(CZKDBResMgr& resMgr, std::wstring sourceDir, std::wstring targetDir)
    : m_resMgr(resMgr), m_sourceDir(std::move(sourceDir)), m_targetDir(std::move(targetDir))
{
}

void CZKDBResCopyFileWalker::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    // dir and fileName are joined as they are, so dir must end with a separator. With source
    // "D:/in" and target "/p/x", the file "D:/in/s/t.png" is added as "/p/x/s/t.png".
    const std::wstring relative = detail::RelativeBelow(m_sourceDir, dir + fileName);
    if (!relative.empty())
        m_resMgr.AddResFile(dir + fileName, m_targetDir + relative);
}

CZKDBResDealFileWalker::CZKDBResDealFileWalker(CZKDBResMgr& resMgr, const std::set<std::wstring>& keep)
    : m_resMgr(resMgr), m_keep(keep)
{
}

void CZKDBResDealFileWalker::FoundFile(const std::wstring& dir, const std::wstring& fileName)
{
    const std::wstring resPath = detail::RelativeBelow(m_resMgr.GetRootDir(), dir + fileName);
    // Only files named in keep are recorded for upload; other local files are passed over, neither
    // deleted nor marked.
    if (!resPath.empty() && m_keep.count(resPath))
        m_resMgr.MarkResChanged(resPath);
}

CZKDBNetAccess* CZKDBResMgr::net() const
{
    return m_owner ? m_owner->GetNetAccess() : nullptr;
}

void CZKDBResMgr::setLastError(const std::wstring& text) const
{
    if (m_owner)
        m_owner->SetLastError(text);
}

// Blocks until the request ends. The task's text is the error, so empty means success.
bool CZKDBResMgr::finished(pplx::task<std::wstring> request) const
{
    const std::wstring text = detail::AwaitText(std::move(request));
    if (!text.empty())
        setLastError(text);
    return text.empty();
}

// The root has no trailing separator, so the path must bring its own slash: "/a/b" below "D:/res"
// becomes "D:/res/a/b". Whether the file exists is not checked here; GetAbsPath does that.
std::wstring CZKDBResMgr::localFile(const std::wstring& resPath) const
{
    if (resPath.empty() || resPath.front() != L'/' || !IsConfinedResPath(resPath))
        return std::wstring();
    return m_rootDir + resPath;
}

std::wstring CZKDBResMgr::GetRootDir()
{
    return m_rootDir;
}

std::wstring CZKDBResMgr::GetAbsPath(const std::wstring& resPath)
{
    const std::wstring file = localFile(resPath);
    return !file.empty() && CZKTLFileTool::IsFileExist(file) ? file : std::wstring();
}

bool CZKDBResMgr::AddResFile(const std::wstring& sourceFile, const std::wstring& resPath)
{
    const std::wstring target = localFile(resPath);
    if (target.empty() || !CZKTLFileTool::IsFileExist(sourceFile))
        return false;
    const std::wstring md5 = CZKTLStrTool::CalcFileMd5(sourceFile);
    // When the target already has the same content the copy is skipped, which also covers a source
    // that is the target itself. The upload is still recorded, since the local copy says nothing
    // about the server.
    if (!GetAbsPath(resPath).empty() && CZKTLStrTool::CalcFileMd5(target) == md5) {
        m_change.RecordUpload(resPath, md5);
        return true;
    }
    CZKTLFileTool::CreateAbsentDir(target);
    if (!CZKTLFileTool::Copy(sourceFile, target))
        return false;
    // Recorded only after the copy succeeded, so a failed copy leaves no upload entry for a file
    // that is not there.
    m_change.RecordUpload(resPath, md5);
    return true;
}

bool CZKDBResMgr::AddResDir(const std::wstring& sourceDir, const std::wstring& resDir)
{
    // The walker compares paths by prefix and appends a part that begins with a slash, so both
    // folders are brought to a form without a trailing one.
    const std::wstring source = withoutTrailingSlash(CZKTLStrTool::WithForwardSlashes(sourceDir));
    CZKDBResCopyFileWalker walker(*this, source, withoutTrailingSlash(resDir));
    CZKTLFileTool::WalkDfsDir(source + L"/", L"*.*", &walker);
    return true;
}

const wchar_t* CZKDBResMgr::localTarget(const std::wstring& resPath, std::wstring& target)
{
    if (resPath.empty())
        return L"in path empty";
    target = localFile(resPath);
    if (target.empty())
        return L"path leaves the resource folder";
    // Existence alone decides: a file that is there is not downloaded again, whatever its content.
    if (!GetAbsPath(resPath).empty())
        return L"";
    return nullptr;
}

// The order of the checks matters: a resource that is local already answers "" even with an empty
// url or without a login. fetch is called before this returns, so the callers' lambdas can capture
// their arguments by reference.
pplx::task<std::wstring> CZKDBResMgr::downloadOnce(
    const std::wstring& resPath, const std::wstring& url,
    const std::function<pplx::task<std::wstring>(const std::wstring&)>& fetch)
{
    std::wstring target;
    if (const wchar_t* answer = localTarget(resPath, target))
        return done(answer);
    if (url.empty())
        return done(L"in url empty");
    if (!net())
        return done(L"not login");
    CZKTLFileTool::CreateAbsentDir(target);
    return fetch(target);
}

pplx::task<std::wstring> CZKDBResMgr::DownloadRes(const std::wstring& resPath, const std::wstring& url)
{
    return downloadOnce(resPath, url,
                        [this, &url](const std::wstring& target) { return net()->ProcessFileByUrl(target, url); });
}

pplx::task<std::wstring> CZKDBResMgr::DownloadResEx(const std::wstring& resPath, const std::wstring& baseUrl,
                                                    const std::wstring& requestPath)
{
    return downloadOnce(resPath, baseUrl, [this, &baseUrl, &requestPath](const std::wstring& target) {
        return net()->ProcessFileByUrl(target, baseUrl, requestPath);
    });
}

// As in downloadOnce, a file that is local already answers "" before the login is looked at.
pplx::task<std::wstring> CZKDBResMgr::downloadListedOnce(
    const std::wstring& resPath,
    const std::function<pplx::task<std::wstring>(CZKDBNetAccess&, const std::wstring&)>& fetch)
{
    std::wstring target;
    if (const wchar_t* answer = localTarget(resPath, target))
        return done(answer);
    if (!net() || !net()->IsLoggedIn(false))
        return done(L"not login");
    return fetch(*net(), target);
}

pplx::task<std::wstring> CZKDBResMgr::DownloadResAry(const std::wstring& resPath)
{
    return downloadListedOnce(resPath, [&resPath](CZKDBNetAccess& access, const std::wstring& target) {
        return access.DownloadFileAry({resPath}, {target});
    });
}

pplx::task<std::wstring> CZKDBResMgr::QuickDownloadResAry(const std::wstring& resPath)
{
    return downloadListedOnce(resPath, [&resPath](CZKDBNetAccess& access, const std::wstring& target) {
        return access.QuickDownloadFileAry({resPath}, {target});
    });
}

bool CZKDBResMgr::SyncResDir(const std::wstring& serverDir)
{
    return syncFolder(serverDir, {}, false);
}

bool CZKDBResMgr::SyncResDirEx(const std::wstring& serverDir, const std::vector<std::wstring>& excluded)
{
    return syncFolder(serverDir, excluded, false);
}

bool CZKDBResMgr::QuickSyncResDir(const std::wstring& serverDir)
{
    return syncFolder(serverDir, {}, true);
}

// Lists the server folder, checks the whole listing, then downloads. One entry outside the folder
// refuses the sync before the first file is fetched. Excluded entries are matched by their full
// path and skipped before that check. quick uses the quick listing and turns the MD5 check off.
bool CZKDBResMgr::syncFolder(const std::wstring& serverDir, const std::vector<std::wstring>& excluded, bool quick)
{
    if (!net() || !net()->IsLoggedIn(false))
        return false;
    auto listing = std::make_shared<std::vector<SZKDBPathFile>>();
    if (!finished(quick ? net()->QuickFindByPathDir(serverDir, listing) : net()->FindByPathDir(serverDir, listing)))
        return false;
    std::vector<SZKDBPathFile> entries;
    for (const SZKDBPathFile& entry : *listing) {
        if (std::find(excluded.begin(), excluded.end(), entry.path) != excluded.end())
            continue;
        // The server decides what is listed, not where it is written.
        if (!isBelow(serverDir, entry.path)) {
            setLastError(L"the listing of " + serverDir + L" names " + entry.path + L" outside it");
            return false;
        }
        entries.push_back(entry);
    }
    return downloadPathFiles(entries, !quick);
}

// Joins the root and the path without localFile, so entries must have been checked as syncFolder
// does. 1200 entries make batches of 500, 500 and 200; an empty list succeeds without a request. A
// failed batch stops the loop, and earlier batches stay on disk.
bool CZKDBResMgr::downloadPathFiles(const std::vector<SZKDBPathFile>& entries, bool checkMd5)
{
    for (std::size_t start = 0; start < entries.size(); start += kBatchSize) {
        const std::size_t end = std::min(entries.size(), start + kBatchSize);
        const std::vector<SZKDBPathFile> batch(entries.begin() + std::ptrdiff_t(start),
                                               entries.begin() + std::ptrdiff_t(end));
        std::vector<std::wstring> targets;
        for (const SZKDBPathFile& entry : batch)
            targets.push_back(m_rootDir + entry.path);
        if (!finished(net()->DownloadPathFileAry(batch, targets, checkMd5)))
            return false;
    }
    return true;
}

bool CZKDBResMgr::MarkResChanged(const std::wstring& resPath)
{
    const std::wstring file = GetAbsPath(resPath);
    if (file.empty())
        return false;
    m_change.RecordUpload(resPath, CZKTLStrTool::CalcFileMd5(file));
    return true;
}

bool CZKDBResMgr::RemoveRes(const std::wstring& resPath)
{
    if (localFile(resPath).empty())
        return false;
    const std::wstring file = GetAbsPath(resPath);
    // The MD5 is taken before the file is deleted. Without a local file the deletion is still
    // recorded, with an empty MD5, so that a resource only the server holds can be removed there
    // too.
    const std::wstring md5 = file.empty() ? std::wstring() : CZKTLStrTool::CalcFileMd5(file);
    if (!file.empty())
        CZKTLFileTool::DeleteIfExsit(file);
    m_change.RecordDelete(resPath, md5);
    return true;
}

// Brings a folder in line with keep, which holds full resource paths. If the server lists "/p/a"
// and "/p/b" and keep holds "/p/a", then "/p/b" is deleted locally and recorded as a deletion, and
// "/p/a" is recorded for upload if it exists locally.
bool CZKDBResMgr::CheckResDir(const std::wstring& resDir, const std::set<std::wstring>& keep)
{
    // Stays empty without a network access, and then the first loop removes nothing.
    auto listing = std::make_shared<std::vector<SZKDBPathFile>>();
    if (net())
        finished(net()->FindByPathDir(resDir, listing));
    for (const SZKDBPathFile& entry : *listing)
        if (!entry.path.empty() && !keep.count(entry.path) && isBelow(resDir, entry.path))
            RemoveRes(entry.path);
    // The walk joins resDir to the root directly, so a path that could leave the root must stop
    // here.
    if (!IsConfinedResPath(resDir))
        return true;
    CZKDBResDealFileWalker walker(*this, keep);
    CZKTLFileTool::WalkDfsDir(m_rootDir + resDir, L"*.*", &walker);
    return true;
}

void CZKDBResMgr::CollectResChange(std::map<ZKSmartFormat::SZKFTGuid, SZKDBChangeSet>& changeSets) const
{
    // Each path names its project, so one record can spread over several change sets; a set not
    // yet in the map is created. Uploads go under flag 1 and deletions under flag 3.
    auto add = [&changeSets](const std::map<std::wstring, std::wstring>& entries, int flag) {
        for (const auto& [path, md5] : entries) {
            ZKSmartFormat::SZKFTGuid guid;
            guid.SetText(ProjGuidOfResPath(path));
            changeSets[guid].resRows[flag].emplace_back(path, md5);
        }
    };
    add(m_change.uploads, 1);
    add(m_change.deletions, 3);
}

void CZKDBResMgr::ClearResChange()
{
    m_change = SZKDBResChange();
}

// Empties both lists after a successful request, so the caller can go on filling them for the next
// batch. paths and files must match index by index.
bool CZKDBResMgr::uploadBatch(std::vector<std::wstring>& paths, std::vector<std::wstring>& files, bool quick)
{
    auto result = std::make_shared<ZKSmartTool::CZKTLJson>();
    if (!finished(quick ? net()->QuickUploadFileAry(paths, files, result) : net()->UploadFileAry(paths, files, result)))
        return false;
    paths.clear();
    files.clear();
    return true;
}

std::int64_t CZKDBResMgr::projectBytes(const std::wstring& projGuidText) const
{
    std::int64_t bytes = 0;
    // With an error code the directory iterator reports failure instead of throwing; a project
    // folder that cannot be opened counts as 0 bytes.
    std::error_code error;
    const std::filesystem::path folder = m_rootDir + L"/proj_" + projGuidText;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file(error))
            bytes += std::int64_t(it->file_size(error));
    return bytes;
}

// Sends the deletions first, then the uploads in batches, and the project size after the last
// batch. The first failure ends it, and requests that went through before it are not undone.
bool CZKDBResMgr::UploadResChange(const SZKDBResChange& change, bool quick)
{
    if (!net())
        return false;
    if (!change.deletions.empty()) {
        std::vector<std::wstring> deletions;
        for (const auto& entry : change.deletions)
            deletions.push_back(entry.first);
        if (!finished(net()->DeletePathAry(deletions)))
            return false;
    }
    if (change.uploads.empty())
        return true;
    if (m_progress)
        m_progress->SetTotal(int(change.uploads.size()));
    std::vector<std::wstring> paths, files;
    int sent = 0;
    for (const auto& entry : change.uploads) {
        const std::wstring file = GetAbsPath(entry.first);
        // A recorded file that has since gone from the disk fails the upload, though full batches
        // before it have been sent.
        if (file.empty())
            return false;
        paths.push_back(entry.first);
        files.push_back(file);
        if (paths.size() < kBatchSize)
            continue;
        if (!uploadBatch(paths, files, quick))
            return false;
        sent += int(kBatchSize);
        if (m_progress)
            m_progress->OnProgress(sent);
    }
    // Sends what did not fill a batch. With 1200 uploads the loop reports 500 and 1000, and this
    // part sends the last 200 and reports 1200; with exactly 1000 nothing is left here.
    if (!paths.empty()) {
        if (!uploadBatch(paths, files, quick))
            return false;
        if (m_progress)
            m_progress->OnProgress(int(change.uploads.size()));
    }
    // The project's size is the bytes of its whole folder, not only of this upload.
    const std::wstring projGuid = ProjGuidOfResPath(change.uploads.begin()->first);
    // The project is taken from the first upload path alone, so the uploads of one call should all
    // belong to one project.
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(projGuid);
    return finished(net()->PostProjSize(guid, projectBytes(projGuid)));
}

}  // namespace ZKSmartDB
