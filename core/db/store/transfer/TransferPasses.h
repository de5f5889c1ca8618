#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB {

// One position of a transfer that still failed, with its error text.
struct STransferFailure
{
    std::size_t position = 0;
    std::wstring text;
};

// Transfers one position; the task yields "" on success, else the error text.
using TransferJob = std::function<pplx::task<std::wstring>(std::size_t position)>;

// Runs the job for each position with at most `lanes` jobs in flight, each
// started on the scheduler, and runs the failed positions again until none
// fails or `passes` passes are over; positions cancelled are not run again. Nothing blocks a thread: each lane starts
// its next job from the continuation of the last one. Yields the failures of
// the last pass, in position order. The scheduler must outlive the task.
pplx::task<std::vector<STransferFailure>> RunTransferPasses(std::vector<std::size_t> positions, std::size_t lanes,
                                                            int passes, pplx::scheduler_interface& scheduler,
                                                            TransferJob job);

// "name: text" per failure, joined by CR LF, with none after the last.
std::wstring JoinFailureLines(const std::vector<STransferFailure>& failures,
                              const std::function<std::wstring(std::size_t position)>& nameOf);

// The text a finished task yields; an exception becomes its message, or "error".
std::wstring TaskText(const pplx::task<std::wstring>& finished);
// The message of an exception as a wide string, or "error" when it has none.
std::wstring FailureText(const std::exception& failure);

}  // namespace ZKSmartDB
