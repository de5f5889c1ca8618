/*
 * Turns a reply into a file of the local copy or into the text of its failure. FetchIntoFile asks
 * the accessor only when the file is missing; the reply then passes ResponseFailure and, if that
 * finds nothing wrong, StoreWhole. An empty string means success at each of these steps.
 */
#include "core/db/readers/AssetFetch.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

// Written beside the target under a name of its own, then renamed: two
// fetches of one file never see each other's half.
std::wstring StoreWhole(const std::vector<std::uint8_t>& bytes, const std::wstring& absFile)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(CZKTLStrTool::CvtWStrToUtf8(absFile));
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    std::filesystem::path part = target;
    part += ".part" + std::to_string(counter++);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Also catches a failed open or write, since the stream keeps its error state; a folder
        // that could not be made ends up here too. Windows cannot delete an open file, hence the
        // close first.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, error);
            return L"cannot write " + absFile;
        }
    }
    std::filesystem::rename(part, target, error);
    if (error) {
        std::filesystem::remove(part, error);
        return L"cannot write " + absFile;
    }
    return std::wstring();
}

}  // namespace

std::wstring ResponseFailure(const SZKDBAssetResponse& response)
{
    if (response.status == 0)
        return response.error.empty() ? std::wstring(L"no response") : response.error;
    if (response.status == 200)
        return std::wstring();
    return L"error response errorcode=" + std::to_wstring(response.status) +
           CZKTLStrTool::CvtUtf8ToWStr(std::string(response.body.begin(), response.body.end()));
}

pplx::task<std::wstring> FetchIntoFile(IZKDBAssetAccessor& accessor, const std::wstring& url,
                                       const std::wstring& absFile)
{
    // A file already there is taken as it is, so a broken copy must be deleted before it can be
    // fetched again.
    if (CZKTLFileTool::IsFileExist(absFile))
        return pplx::task_from_result(std::wstring());
    return accessor.Get(url, {}).then([absFile](const SZKDBAssetResponse& response) {
        const std::wstring failure = ResponseFailure(response);
        return failure.empty() ? StoreWhole(response.body, absFile) : failure;
    });
}

}  // namespace ZKSmartDB
