/*
 * Turns a cancelled or failed end of a task into text.
 */
#include "core/db/model/detail/ShowTasks.h"

#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::detail {

pplx::task<std::wstring> TextOnFailure(const pplx::task<std::wstring>& task)
{
    // Taking the task and not its string makes this run after a failure too; get() then rethrows
    // inside the try.
    return task.then([](const pplx::task<std::wstring>& ended) {
        try {
            return ended.get();
        } catch (const pplx::task_canceled&) {
            return std::wstring(L"show data cancelled");
        } catch (const std::exception& error) {
            // An empty text means success, so an empty what() needs a fixed text.
            const std::wstring text = CZKTLStrTool::CvtUtf8ToWStr(error.what());
            return text.empty() ? std::wstring(L"show data failed") : text;
        }
    });
}

}  // namespace ZKSmartDB::detail
