/*
 * Runs frames until the update manager and the caller's view have both stayed quiet long enough,
 * or time runs out. What is outstanding is refreshed after each frame, so on a timeout it
 * describes the last one.
 */
#include "testing/db/SettleUpdates.h"

#include <thread>

#include "core/db/project/CZKDBUpdateMgr.h"

namespace ZKSmartDB::testing {

namespace {

constexpr int kQuietFrames = 5;
constexpr std::uint64_t kQuietPasses = 2;

}  // namespace

std::string SSettleLeft::Text() const
{
    return std::to_string(queued) + " requests queued, providers " + (loading ? "loading" : "idle") + ", " +
           std::to_string(passes) + " camera passes";
}

bool SettleUpdates(CZKDBUpdateMgr& update, const std::function<void()>& frame, const std::function<bool()>& unchanged,
                   std::chrono::milliseconds longest, SSettleLeft& left)
{
    const auto end = std::chrono::steady_clock::now() + longest;
    int quiet = 0;
    std::uint64_t quietFrom = 0;
    while (std::chrono::steady_clock::now() < end) {
        const auto frameStart = std::chrono::steady_clock::now();
        frame();
        // The pass count first: what is read after it is no older than that pass.
        const CZKDBUpdateMgr::SProviderPasses passes = update.GetProviderPasses();
        const bool same = unchanged();
        left.passes = passes.done;
        left.loading = passes.loading;
        left.queued = update.GetOpCount();
        if (same && left.queued == 0 && !left.loading) {
            // The first quiet frame fixes the pass count and start time to measure from. A busy
            // frame resets the run, and the next quiet one fixes them anew.
            if (quiet++ == 0) {
                quietFrom = passes.done;
                left.quietFrom = frameStart;
            }
        } else {
            quiet = 0;
        }
        // If the quiet began at 7 finished passes, it takes five quiet frames and a count of 9.
        if (quiet >= kQuietFrames && passes.done >= quietFrom + kQuietPasses)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace ZKSmartDB::testing
