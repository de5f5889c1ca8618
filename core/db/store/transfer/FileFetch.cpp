/*
 * Downloads into a uniquely named sibling of the target, checks the MD5 on request and renames the
 * result into place. Each step runs only while the error text is still empty.
 */
#include "core/db/store/transfer/FileFetch.h"

#include "core/db/store/transfer/TransferPasses.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

std::wstring UniqueSiblingPath(const std::wstring& path, const std::wstring& suffix)
{
    return path + L"." + CZKTLStrTool::GetNewWGuid() + suffix;
}

pplx::task<std::wstring> FetchFileInPlace(const ZKSmartTool::CZKTLRestServ& rest, const std::wstring& path,
                                          const std::wstring& target, const std::wstring& expectedMd5)
{
    const std::wstring partial = UniqueSiblingPath(target, L".part");
    pplx::task<std::wstring> fetch;
    // GetRequestFile may throw before there is a task; that exception becomes a text too, so
    // callers see one form of failure.
    try {
        fetch = rest.GetRequestFile(path, partial);
    } catch (const std::exception& failure) {
        return pplx::task_from_result(FailureText(failure));
    }
    // The strings are captured by copy because the caller's references may be gone when the
    // continuation runs.
    return fetch.then([partial, target, expectedMd5](const pplx::task<std::wstring>& finished) {
        std::wstring text = TaskText(finished);
        if (text.empty() && !expectedMd5.empty() && CZKTLStrTool::CalcFileMd5(partial) != expectedMd5)
            text = L"md5 error";
        if (text.empty() && !CZKTLFileTool::RenameFile(partial, target))
            text = L"error move file";
        if (!text.empty())
            CZKTLFileTool::DeleteIfExsit(partial);
        return text;
    });
}

}  // namespace ZKSmartDB
