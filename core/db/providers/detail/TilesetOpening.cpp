/*
 * Turns the end of a fetch into a read tileset, either by blocking or in a continuation. A fetch
 * yields an error text, where empty means success, and FetchText folds exceptions into the same
 * form. The file is read only after a successful fetch, and DropCopy acts only when that read
 * fails.
 */
#include "core/db/providers/detail/TilesetOpening.h"

#include "core/db/base/IZKDBResMgr.h"
#include "core/db/providers/TilesetSelect.h"
#include "core/db/readers/TilesetReader.h"
#include "core/tool/util/CZKTLFileTool.h"

namespace ZKSmartDB::detail {

namespace {

std::wstring FetchText(const pplx::task<std::wstring>& fetch)
{
    // A cancelled task throws a type that is itself a std::exception, so it has to be caught first
    // to keep its own text.
    try {
        return fetch.get();
    } catch (const pplx::task_canceled&) {
        return L"cancelled";
    } catch (const std::exception&) {
        return L"request failed";
    }
}

void DropCopy(IZKDBResMgr& res, const std::wstring& resPath, EUnreadableCopy unreadable)
{
    if (unreadable == EUnreadableCopy::keep)
        return;
    const std::wstring file = res.GetAbsPath(resPath);
    if (!file.empty())
        CZKTLFileTool::DeleteIfExsit(file);
}

}  // namespace

SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> OpenTileset(const pplx::task<std::wstring>& fetch, IZKDBResMgr& res,
                                                             const std::wstring& resPath, EUnreadableCopy unreadable)
{
    const std::wstring fetched = FetchText(fetch);
    if (!fetched.empty()) {
        SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> failed;
        failed.Fail(L"the tileset could not be fetched: " + fetched);
        return failed;
    }
    SZKDBReadResult<ZKSmartTool::CZKTLCesiumTileset> read = ReadTilesetFile(res.GetAbsPath(resPath));
    if (!read.Ok())
        DropCopy(res, resPath, unreadable);
    return read;
}

pplx::task<bool> OpenNestedTileset(const pplx::task<std::wstring>& fetch, IZKDBResMgr& res,
                                   const std::wstring& resPath,
                                   const ZKIM::GeometryPrimitiveResource::CZKIMTransf& ownerTransf,
                                   std::shared_ptr<ZKSmartTool::CZKTLCesiumTileset> tileset,
                                   EUnreadableCopy unreadable)
{
    IZKDBResMgr* resources = &res;
    // Taking the task rather than its value makes the continuation run after a failed or cancelled
    // fetch too, giving false instead of an exception. It shares ownership of the tileset but
    // holds only a pointer to the resource manager, which must outlive it.
    return fetch.then([resources, resPath, ownerTransf, tileset, unreadable](const pplx::task<std::wstring>& fetched) {
        if (!FetchText(fetched).empty())
            return false;
        if (LoadNestedTileset(*tileset, resources->GetAbsPath(resPath), ownerTransf))
            return true;
        DropCopy(*resources, resPath, unreadable);
        return false;
    });
}

}  // namespace ZKSmartDB::detail
