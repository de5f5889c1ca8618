#include "core/tool/util/CZKTLCustomScheduler.h"

#include <cstddef>

#include "platform/os/ThreadPool.h"

namespace ZKSmartTool {

namespace {

using pplx::details::_ContinuationTaskHandleBase;
using pplx::details::_Task_ptr_base;
using pplx::details::_TaskProcHandle;

// The task owning a work item of the task library. A continuation's work item
// names its task through a virtual accessor. A task's first work item is a
// _PPLTaskHandle over _TaskProcHandle, whose first member is the owning pointer
// to its task; the pointee type varies with the task's result type, the
// pointer's layout does not.
_Task_ptr_base taskOfWorkItem(const _TaskProcHandle& item)
{
    if (const auto* continuation = dynamic_cast<const _ContinuationTaskHandleBase*>(&item))
        return continuation->_GetTaskImplBase();
    constexpr std::size_t align = alignof(_Task_ptr_base);
    constexpr std::size_t taskOffset = (sizeof(_TaskProcHandle) + align - 1) / align * align;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&item);
    return *reinterpret_cast<const _Task_ptr_base*>(bytes + taskOffset);
}

// A dropped work item of the task library completes its task as cancelled, so
// that nobody waits on it for ever, and is freed as running it would have.
void cancelDroppedWork(pplx::TaskProc_t procedure, void* argument)
{
    if (procedure != &_TaskProcHandle::_RunChoreBridge)
        return;
    std::unique_ptr<_TaskProcHandle> item(static_cast<_TaskProcHandle*>(argument));
    taskOfWorkItem(*item)->_Cancel(true);
}

}  // namespace

CZKTLCustomScheduler::CZKTLCustomScheduler() = default;

// Work scheduled while the pool shuts down (continuations of cancelled tasks,
// work queued by running tasks) is dropped at once, so the pool stays in place
// until shutdown is over.
CZKTLCustomScheduler::~CZKTLCustomScheduler()
{
    if (m_pool)
        m_pool->shutdown();
}

void CZKTLCustomScheduler::Init(unsigned long threadCount)
{
    if (!m_pool)
        m_pool = std::make_unique<zkos::ThreadPool>(threadCount);
}

void CZKTLCustomScheduler::schedule(pplx::TaskProc_t procedure, void* argument)
{
    if (!m_pool) {
        cancelDroppedWork(procedure, argument);
        return;
    }
    m_pool->submit([procedure, argument] { DefaultWorkCallback(procedure, argument); },
                   [procedure, argument] { cancelDroppedWork(procedure, argument); });
}

void CZKTLCustomScheduler::DefaultWorkCallback(pplx::TaskProc_t procedure, void* argument)
{
    procedure(argument);
}

}  // namespace ZKSmartTool
