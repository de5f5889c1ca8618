#pragma once

// Engine frames until the update manager has nothing outstanding, for tests
// and benchmarks that stream providers and look at the settled view.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace ZKSmartDB {
class CZKDBUpdateMgr;
}

namespace ZKSmartDB::testing {

// What was still outstanding when the frames stopped, and when the view
// last changed: the start of the frame that began the quiet.
struct SSettleLeft
{
    std::size_t queued = 0;
    bool loading = false;
    std::uint64_t passes = 0;
    std::chrono::steady_clock::time_point quietFrom;

    std::string Text() const;
};

// Calls frame until no request is queued, no provider is loading, and five
// frames and two whole camera passes of the providers went by so, with
// unchanged true after each of those frames (it compares what the caller
// watches with the frame before); the pass under way when the quiet began
// does not count. False once `longest` is over, with what was left.
bool SettleUpdates(CZKDBUpdateMgr& update, const std::function<void()>& frame, const std::function<bool()>& unchanged,
                   std::chrono::milliseconds longest, SSettleLeft& left);

}  // namespace ZKSmartDB::testing
