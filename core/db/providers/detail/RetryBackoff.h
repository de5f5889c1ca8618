#pragma once

// When a provider asks again for what failed (a tile content, a terrain or
// map tile, a nested tileset): after a number of its camera passes that
// doubles with every failure in a row, 2, 4, 8, ... up to 2 ^ kDoublings, and
// then at that interval for as long as it fails.
#include <algorithm>
#include <cstdint>

namespace ZKSmartDB::detail {

class CRetryBackoff
{
public:
    static constexpr std::uint32_t kDoublings = 8;

    // A failure seen in the pass.
    void Failed(std::uint64_t pass)
    {
        ++m_failures;
        m_due = pass + (std::uint64_t(1) << std::min(m_failures, kDoublings));
    }
    void Succeeded() { m_failures = 0; }
    bool HasFailed() const { return m_failures != 0; }
    // Failed, and the pass comes before the next try.
    bool Waits(std::uint64_t pass) const { return m_failures != 0 && pass < m_due; }

private:
    std::uint32_t m_failures = 0;
    std::uint64_t m_due = 0;
};

}  // namespace ZKSmartDB::detail
