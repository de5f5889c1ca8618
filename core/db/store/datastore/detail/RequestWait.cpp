/*
 * Blocks the calling thread until a pplx task ends and hands back its outcome as text.
 */
#include "core/db/store/datastore/detail/RequestWait.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::detail {

std::wstring AwaitText(pplx::task<std::wstring> request)
{
    try {
        return request.get();
    } catch (const pplx::task_canceled&) {
        // task_canceled is itself a std::exception, so this handler has to stand before the
        // general one.
        return L"request cancelled";
    } catch (const std::exception& error) {
        return CZKTLStrTool::CvtUtf8ToWStr(error.what());
    }
}

}  // namespace ZKSmartDB::detail
