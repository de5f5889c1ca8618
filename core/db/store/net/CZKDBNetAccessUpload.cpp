/*
 * Uploads resource files in stages and deletes resources by path or by folder. One SUploadCall,
 * held by shared pointer, carries the state from stage to stage: preparation fills its lists, the
 * service fills its targets, the transfers read both, and the records are built from them. The
 * lists run in parallel, so one position means the same resource in each of them. An error text
 * from one stage makes the later ones pass it on unchanged, and the temporary archives are deleted
 * at the end.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"
#include "core/db/store/net/detail/SZKDBNetAccessData.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/db/store/transfer/ResPath.h"
#include "core/db/store/transfer/TransferPasses.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLGZipTool.h"
#include "core/tool/util/CZKTLStrTool.h"

// Resource upload (an upload address per file from the service, a PUT of each
// file to the storage, then the upload records) and resource deletion.
namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

namespace {

const wchar_t* const invalidInputText = L"upload invalid input";

// Working state of one upload call, shared by its continuations.
struct SUploadCall
{
    std::vector<std::wstring> resPaths;
    std::vector<std::wstring> localFiles;
    // The file whose bytes travel: the local file itself, or its gzip archive.
    std::vector<std::wstring> sentFiles;
    std::vector<std::wstring> sentMd5;
    std::vector<bool> zipped;
    // Only the archives made here, so the clean-up never touches a caller's file.
    std::vector<std::wstring> tempFiles;
    CZKTLJson urlRequest;
    // Allocated up front because PostRequestJson writes the reply into it and later stages read
    // it.
    CZKDBNetAccess::JsonPtr targets = std::make_shared<CZKTLJson>();
};

// Gzips the files of compressed types into temporary files and lists what is
// sent, with its MD5, in the upload-address request.
std::wstring prepareUpload(SUploadCall& call, const std::set<std::wstring>& zipExtensions)
{
    for (std::size_t i = 0; i < call.resPaths.size(); ++i) {
        std::wstring sent = call.localFiles[i];
        // The extension comes from the resource path, not from the local file, whose name may
        // differ.
        const bool zip = zipExtensions.count(CZKTLFileTool::GetExtName(call.resPaths[i])) > 0;
        if (zip) {
            sent = UniqueSiblingPath(call.localFiles[i], L".gz");
            // Noted before zipping, so an archive left behind by a failed attempt is deleted as
            // well.
            call.tempFiles.push_back(sent);
            if (!ZKSmartTool::CZKTLGZipTool::ZipFile(call.localFiles[i], sent))
                return L"error zip file";
        }
        const std::wstring md5 = CZKTLStrTool::CalcFileMd5(sent);
        // An empty hash is taken as a file that cannot be sent; it ends the whole call before an
        // address is requested.
        if (md5.empty())
            return invalidInputText;
        call.sentFiles.push_back(sent);
        call.sentMd5.push_back(md5);
        call.zipped.push_back(zip);
        CZKTLJson item = call.urlRequest.AryPushBack();
        item[L"md5"] = md5;
        item[L"path"] = call.resPaths[i];
        // Set for archives only; entries for plain files carry no type at all.
        if (zip)
            item[L"type"] = L"gzip";
    }
    return std::wstring();
}

long long sentBytes(const SUploadCall& call)
{
    // Counts what travels: a 1000-byte file zipped to 300 bytes adds 300.
    long long total = 0;
    for (const auto& file : call.sentFiles)
        total += CZKTLStrTool::CalcFileLength(file);
    return total;
}

// The upload records; for a compressed file the MD5 is that of its source.
std::wstring buildRecords(const SUploadCall& call, CZKTLJson& records)
{
    for (std::size_t i = 0; i < call.resPaths.size(); ++i) {
        // The request for addresses used the archive's hash, so a zipped file needs a second hash
        // here, and its source must still be in place after the transfer. For a plain file the
        // first hash is reused.
        const std::wstring md5 = call.zipped[i] ? CZKTLStrTool::CalcFileMd5(call.localFiles[i]) : call.sentMd5[i];
        if (md5.empty())
            return L"error src file md5";
        CZKTLJson item = records.AryPushBack();
        item[L"md5"] = md5;
        item[L"path"] = call.resPaths[i];
        // Size of the sent file, so for a zipped resource the record pairs the hash of the source
        // with the length of the archive.
        item[L"size"] = CZKTLStrTool::CalcFileLength(call.sentFiles[i]);
        item[L"projectId"] = ProjGuidOfResPath(call.resPaths[i]);
        if (call.zipped[i])
            item[L"type"] = L"gzip";
    }
    return std::wstring();
}

}  // namespace

pplx::task<std::wstring> CZKDBNetAccess::QuickUploadFileAry(const std::vector<std::wstring>& resPaths,
                                                            const std::vector<std::wstring>& localFiles,
                                                            const JsonPtr& result) const
{
    return UploadFiles(resPaths, localFiles, true, result);
}

pplx::task<std::wstring> CZKDBNetAccess::UploadFileAry(const std::vector<std::wstring>& resPaths,
                                                       const std::vector<std::wstring>& localFiles,
                                                       const JsonPtr& result) const
{
    return UploadFiles(resPaths, localFiles, false, result);
}

pplx::task<std::wstring> CZKDBNetAccess::PutFile(const CZKTLJson& target, const std::wstring& file) const
{
    const ZKSmartTool::CZKTLRestServ* rest = GetRestByBaseUrl(target[L"uploadUrl"].AsStr());
    if (!rest)
        return pplx::task_from_result(std::wstring(L"rest not exsit"));
    // Covers what is thrown while the request is being set up and turns it into an error text like
    // any other failure. An exception raised later travels inside the returned task.
    try {
        return rest->PutRequestFile(target[L"uploadPath"].AsStr(), ReadHeaders(target[L"headers"]), file, nullptr);
    } catch (const std::exception& failure) {
        return pplx::task_from_result(FailureText(failure));
    }
}

// Gzipping and hashing run on the upload scheduler, so the caller never waits
// for them; the temporary files go whatever the outcome.
pplx::task<std::wstring> CZKDBNetAccess::UploadFiles(const std::vector<std::wstring>& resPaths,
                                                     const std::vector<std::wstring>& localFiles, bool quick,
                                                     const JsonPtr& result) const
{
    // Later stages index both lists by one position, so their lengths must match. Unlike the calls
    // that delete or fetch a list, an empty upload is an error.
    if (resPaths.size() != localFiles.size() || resPaths.empty())
        return pplx::task_from_result(std::wstring(invalidInputText));
    auto call = std::make_shared<SUploadCall>();
    call->resPaths = resPaths;
    call->localFiles = localFiles;
    // Capturing the shared pointer keeps the call's state alive across the continuations; the
    // client itself is captured as a plain pointer and must live until the task ends.
    const auto transfer = [this, call, quick, result]() -> pplx::task<std::wstring> {
        const std::wstring prepared = prepareUpload(*call, m_data->zipExtensions);
        if (!prepared.empty())
            return pplx::task_from_result(prepared);
        return PostRequestJson(GetOssInnerUrl(L"/rf/resource/postForUploadResourceUrlList"), call->urlRequest,
                               call->targets)
            .then([this, call](const std::wstring& text) {
                if (!text.empty())
                    return pplx::task_from_result(text);
                // Addresses are matched to files by position alone. With three files and two
                // addresses there would be no telling which file lacks one, so nothing is sent.
                if (call->targets->GetArySize() != call->sentFiles.size())
                    return pplx::task_from_result(std::wstring(L"error ret json param num"));
                // For three files this becomes 0, 1, 2. Positions rather than names are passed
                // around because each one leads to the address, the sent file and the resource
                // path.
                std::vector<std::size_t> positions(call->sentFiles.size());
                for (std::size_t i = 0; i < positions.size(); ++i)
                    positions[i] = i;
                return RunTransferPasses(positions, SZKDBNetAccessData::uploadThreads,
                                         SZKDBNetAccessData::transferPasses, *m_data->uploadScheduler,
                                         [this, call](std::size_t p) {
                                             // Several transfers can use this JSON at the same
                                             // time, so it is only read here.
                                             const CZKTLJson& targets = *call->targets;
                                             return PutFile(targets[static_cast<unsigned long long>(p)],
                                                            call->sentFiles[p]);
                                         })
                    .then([call](const std::vector<STransferFailure>& failures) {
                        // Failures come back as positions and are reported under the resource
                        // path, not under the name of a temporary archive.
                        return JoinFailureLines(failures, [call](std::size_t p) { return call->resPaths[p]; });
                    });
            })
            .then([this, call, quick, result](const std::wstring& text) {
                if (!text.empty())
                    return pplx::task_from_result(text);
                CZKTLJson records;
                // A quick upload hashes no sources and saves no records; it ends once the files
                // are stored.
                if (!quick) {
                    const std::wstring built = buildRecords(*call, records);
                    if (!built.empty())
                        return pplx::task_from_result(built);
                }
                // Measured while the archives still exist, and set before the records are posted,
                // so the size is there even if that post fails. A null result skips it.
                if (result)
                    (*result)[L"uploadSize"] = sentBytes(*call);
                if (quick)
                    return pplx::task_from_result(std::wstring());
                return PostRequestJson(L"/rf/resource/batchSaveUploadRecord", records, nullptr);
            });
    };
    // The unwrapped task ends after the last stage, and the continuation takes the task itself, so
    // archives are deleted after errors and exceptions too, but never during a transfer.
    return pplx::create_task(transfer, pplx::task_options(*m_data->uploadScheduler))
        .then([call](const pplx::task<std::wstring>& finished) {
            for (const auto& file : call->tempFiles)
                CZKTLFileTool::DeleteIfExsit(file);
            return TaskText(finished);
        });
}

pplx::task<std::wstring> CZKDBNetAccess::DeletePathAry(const std::vector<std::wstring>& resPaths) const
{
    if (resPaths.empty())
        return pplx::task_from_result(std::wstring());
    CZKTLJson body;
    for (const auto& path : resPaths)
        body.AryPushBack() = path;
    return PostRequestJson(L"/rf/resource/batchDelete", body, std::make_shared<CZKTLJson>());
}

pplx::task<std::wstring> CZKDBNetAccess::DeleteByPathDir(const std::wstring& folder) const
{
    std::wstring dir = folder;
    // The folder is brought into its directory form before encoding, as a separator added
    // afterwards would not be encoded with the rest.
    CZKTLStrTool::AddEndExDir(dir);
    return PostRequestJson(L"/rf/resource/deleteByPathDir?path=" + EncodedValue(dir), CZKTLJson(), nullptr);
}

}  // namespace ZKSmartDB
