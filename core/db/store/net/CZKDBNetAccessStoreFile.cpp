/*
 * Moves a whole project store as one file and asks how far its extraction has come. An upload runs
 * as a chain: gzip the file, ask for an upload address, PUT the archive, then report success to
 * the service. Each step hands an error text to the next, which passes it on without doing its own
 * work. A download asks for the address first and then fetches that single file.
 */
#include "core/db/store/net/CZKDBNetAccess.h"

#include "core/db/store/net/NetReplyReaders.h"
#include "core/db/store/net/detail/NetRequestText.h"
#include "core/db/store/net/detail/SZKDBNetAccessData.h"
#include "core/db/store/transfer/FileFetch.h"
#include "core/db/store/transfer/TransferPasses.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLGZipTool.h"
#include "core/tool/util/CZKTLStrTool.h"

// Whole project stores to and from the cloud, and the state of the service's
// extraction of an uploaded store into rows.
namespace ZKSmartDB {

using ZKSmartTool::CZKTLJson;

namespace {

CZKTLJson storeBody(const ZKSmartFormat::SZKFTGuid& projId, const std::wstring& storeKind)
{
    CZKTLJson body;
    body[L"projectId"] = projId.GetText();
    body[L"type"] = storeKind;
    return body;
}

}  // namespace

pplx::task<std::wstring> CZKDBNetAccess::UploadDb3File(const Guid& projId, const std::wstring& storeKind,
                                                       const std::wstring& localFile) const
{
    // Chosen before the work starts so that both the transfer and the clean-up at the end know the
    // name.
    const std::wstring packed = UniqueSiblingPath(localFile, L".gz");
    const auto transfer = [this, projId, storeKind, localFile, packed]() -> pplx::task<std::wstring> {
        if (!ZKSmartTool::CZKTLGZipTool::ZipFile(localFile, packed))
            return pplx::task_from_result(std::wstring(L"error zip file"));
        CZKTLJson body = storeBody(projId, storeKind);
        // The hash is that of the archive, since those are the bytes that get sent.
        body[L"md5"] = CZKTLStrTool::CalcFileMd5(packed);
        auto target = std::make_shared<CZKTLJson>();
        return PostRequestJson(GetOssInnerUrl(L"/rf/db/upload/url"), body, target)
            .then([this, target, packed](const std::wstring& text) {
                if (!text.empty())
                    return pplx::task_from_result(text);
                return PutFile(*target, packed);
            })
            .then([this, projId, storeKind](const std::wstring& text) {
                if (!text.empty())
                    return pplx::task_from_result(text);
                // Reached only after the PUT succeeded, so the service is not told of a store that
                // did not arrive.
                return PostRequestJson(L"/bp/project/uploadDBSuccess", storeBody(projId, storeKind), nullptr);
            });
    };
    // The lambda returns a task, which create_task unwraps: the continuation below starts when the
    // whole chain has ended, not when the zipping has.
    return pplx::create_task(transfer, pplx::task_options(*m_data->uploadScheduler))
        .then([packed](const pplx::task<std::wstring>& finished) {
            // Taking the task instead of its text makes this step run after an exception too, so
            // the archive is removed on every outcome.
            CZKTLFileTool::DeleteIfExsit(packed);
            return TaskText(finished);
        });
}

pplx::task<std::wstring> CZKDBNetAccess::DownloadDb3File(const Guid& projId, const std::wstring& storeKind,
                                                         const std::wstring& localFile) const
{
    auto source = std::make_shared<CZKTLJson>();
    return PostRequestJson(L"/rf/db/download/url", storeBody(projId, storeKind), source)
        .then([this, source, localFile](const std::wstring& text) {
            if (!text.empty())
                return pplx::task_from_result(text);
            // Neither path nor MD5 is read from this reply, so both stay empty in the entry.
            return DownloadPathFileAry({ReadPathFile(*source, false, false)}, {localFile}, false);
        });
}

pplx::task<std::wstring> CZKDBNetAccess::GetDb3ExtractStatus(const Guid& projId, const std::wstring& storeKind,
                                                             const WStrPtr& state) const
{
    auto data = std::make_shared<CZKTLJson>();
    // The state must not be null: it is written without a check once the request succeeds.
    return OnSuccess(GetRequestJson(L"/bp/project/dbFileExtraStatus?projectId=" + EncodedGuid(projId) +
                                        L"&type=" + EncodedValue(storeKind),
                                    data),
                     [data, state] { *state = data->AsStr(); });
}

}  // namespace ZKSmartDB
