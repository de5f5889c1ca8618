/*
 * Lists resource folders and brings resources into local files. DownloadFiles first asks the
 * service for the entries of the given paths, then passes them to DownloadPathFileAry, which also
 * takes entries from an earlier listing. Position is the link throughout: path, entry and local
 * file i belong together, so the counts are compared before anything is fetched. The quick
 * download asks another route and fetches without comparing MD5s.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"
#include "core/db/store/net/detail/SZKDBNetAccessData.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/db/store/transfer/TransferPasses.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

// Resource listing and download: the service names where each body can be
// fetched, the storage serves it.
namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

pplx::task<std::wstring> CZKDBNetAccess::QuickFindByPathDir(
    const std::wstring& folder, const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const
{
    return FindFiles(folder, true, entries);
}

pplx::task<std::wstring> CZKDBNetAccess::FindByPathDir(const std::wstring& folder,
                                                       const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const
{
    return FindFiles(folder, false, entries);
}

pplx::task<std::wstring> CZKDBNetAccess::FindFiles(const std::wstring& folder, bool quick,
                                                   const std::shared_ptr<std::vector<SZKDBPathFile>>& entries) const
{
    // A copy, because AddEndExDir changes the text it is given.
    std::wstring dir = folder;
    CZKTLStrTool::AddEndExDir(dir);
    const std::wstring route = quick ? L"/rf/resource/listByPathDirND?path=" : L"/rf/resource/listByPathDir?path=";
    auto data = std::make_shared<CZKTLJson>();
    return GetRequestJson(route + EncodedValue(dir), data).then([data, entries, quick](const std::wstring& text) {
        if (!text.empty())
            return text;
        // This text is the result of the task: what ReadPathFiles writes here reaches the caller
        // as the failure, and empty text means the entries were read.
        std::wstring error;
        ReadPathFiles(*data, true, !quick, *entries, error);
        return error;
    });
}

pplx::task<std::wstring> CZKDBNetAccess::QuickDownloadFileAry(const std::vector<std::wstring>& resPaths,
                                                              const std::vector<std::wstring>& localFiles) const
{
    return DownloadFiles(resPaths, localFiles, true);
}

pplx::task<std::wstring> CZKDBNetAccess::DownloadFileAry(const std::vector<std::wstring>& resPaths,
                                                         const std::vector<std::wstring>& localFiles) const
{
    return DownloadFiles(resPaths, localFiles, false);
}

pplx::task<std::wstring> CZKDBNetAccess::DownloadFiles(const std::vector<std::wstring>& resPaths,
                                                       const std::vector<std::wstring>& localFiles, bool quick) const
{
    if (resPaths.size() != localFiles.size())
        return pplx::task_from_result(std::wstring(L"download invalid input"));
    // Nothing to fetch is a success, and no request is sent.
    if (resPaths.empty())
        return pplx::task_from_result(std::wstring());
    CZKTLJson body;
    for (const auto& path : resPaths)
        body.AryPushBack() = path;
    auto data = std::make_shared<CZKTLJson>();
    const std::wstring route = quick ? L"/rf/resource/listByPathsND" : L"/rf/resource/listByPaths";
    // The inner function returns a task on each way out, so early failures are wrapped in finished
    // tasks. The library unwraps the inner task, and the caller's task ends only when the
    // downloads have ended.
    return PostRequestJson(route, body, data).then([this, data, localFiles, quick](const std::wstring& text) {
        if (!text.empty())
            return pplx::task_from_result(text);
        // With three paths asked and two entries returned, it would be unclear which local file
        // each entry belongs to, so nothing is fetched.
        if (data->GetArySize() != localFiles.size())
            return pplx::task_from_result(std::wstring(L"error ret json number"));
        std::vector<SZKDBPathFile> entries;
        std::wstring error;
        if (!ReadPathFiles(*data, !quick, !quick, entries, error))
            return pplx::task_from_result(error);
        return DownloadPathFileAry(entries, localFiles, !quick);
    });
}

// Checking the local copies and creating their folders run on the download
// scheduler too, so the caller never waits for the disk.
pplx::task<std::wstring> CZKDBNetAccess::DownloadPathFileAry(const std::vector<SZKDBPathFile>& entries,
                                                             const std::vector<std::wstring>& localFiles,
                                                             bool checkMd5) const
{
    if (entries.size() != localFiles.size())
        return pplx::task_from_result(std::wstring(L"error ret path file number"));
    if (entries.empty())
        return pplx::task_from_result(std::wstring());
    // The work goes on after this call has returned, so it uses shared copies and not the caller's
    // vectors.
    auto listed = std::make_shared<const std::vector<SZKDBPathFile>>(entries);
    auto files = std::make_shared<const std::vector<std::wstring>>(localFiles);
    const auto download = [this, listed, files, checkMd5] {
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < listed->size(); ++i) {
            // An entry without an MD5 cannot be checked, so it is always fetched.
            const std::wstring& md5 = (*listed)[i].md5;
            // The tests run from cheap to costly, so a file is hashed only when its entry has an
            // MD5 to compare with. If of three files only the second matches its listed MD5,
            // pending becomes {0, 2}.
            if (!checkMd5 || md5.empty() || CZKTLStrTool::CalcFileMd5((*files)[i]) != md5)
                pending.push_back(i);
        }
        // Folders are made in one go before the fetches start, so files fetched at the same time
        // into one folder do not compete to create it.
        for (const auto p : pending)
            CZKTLFileTool::CreateAbsentDir((*files)[p]);
        // The argument is a position in the listing, not in pending: with pending {0, 2} the
        // fetches get 0 and 2, which pick both the entry and its local file.
        const auto fetch = [this, listed, files, checkMd5](std::size_t p) {
            const SZKDBPathFile& entry = (*listed)[p];
            // Entries may name different storage addresses, so the client is looked up for each
            // one.
            const ZKSmartTool::CZKTLRestServ* rest = GetRestByBaseUrl(entry.downloadUrl);
            if (!rest)
                return pplx::task_from_result(std::wstring(L"rest not exsit"));
            return FetchFileInPlace(*rest, entry.downloadPath, (*files)[p], checkMd5 ? entry.md5 : std::wstring());
        };
        return RunTransferPasses(pending, SZKDBNetAccessData::downloadThreads, SZKDBNetAccessData::transferPasses,
                                 *m_data->downloadScheduler, fetch)
            .then([listed](const std::vector<STransferFailure>& failures) {
                // Positions mean nothing to the caller, so each failure is reported under its
                // resource path.
                return JoinFailureLines(failures, [listed](std::size_t p) { return (*listed)[p].path; });
            });
    };
    return pplx::create_task(download, pplx::task_options(*m_data->downloadScheduler));
}

}  // namespace ZKSmartDB
