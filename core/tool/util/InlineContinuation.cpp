/*
 * Runs continuations by calling them directly within schedule(), so nothing is queued.
 */
#include "core/tool/util/InlineContinuation.h"

#include <memory>

namespace ZKSmartTool {

namespace {

class CInlineScheduler final : public pplx::scheduler_interface
{
public:
    void schedule(pplx::TaskProc_t procedure, void* argument) override { procedure(argument); }
};

}  // namespace

pplx::task_options InlineContinuation()
{
    // Created on first use and shared by the options of every call.
    static const pplx::scheduler_ptr scheduler(std::make_shared<CInlineScheduler>());
    return pplx::task_options(scheduler);
}

}  // namespace ZKSmartTool
