#pragma once

// When a provider asks again for what failed (a tile content, a terrain or
// map tile, a nested tileset, an I3S node document): after a number of its
// camera passes that doubles with every failure in a row, 2, 4, 8, ... up to
// 2 ^ kDoublings, and then at that interval for as long as it fails, unless
// a bound of failures was given, after which it is given up.
#include <algorithm>
#include <cstdint>

namespace ZKSmartDB::detail {

class CRetryBackoff
{
public:
    static constexpr std::uint32_t kDoublings = 8;

    CRetryBackoff() = default;
    // Given up after that many failures in a row; 0 never.
    explicit CRetryBackoff(std::uint32_t failureBound) : m_bound(failureBound) {}

    // A failure seen in the pass. True when it is the one that gives up.
    bool Failed(std::uint64_t pass)
    {
        ++m_failures;
        m_due = pass + (std::uint64_t(1) << std::min(m_failures, kDoublings));
        return m_failures == m_bound;
    }
    void Succeeded() { m_failures = 0; }
    bool HasFailed() const { return m_failures != 0; }
    bool GaveUp() const { return m_bound != 0 && m_failures >= m_bound; }
    // Failed, and the pass comes before the next try (or there is none).
    bool Waits(std::uint64_t pass) const { return m_failures != 0 && (pass < m_due || GaveUp()); }

private:
    std::uint32_t m_bound = 0;
    std::uint32_t m_failures = 0;
    std::uint64_t m_due = 0;
};

}  // namespace ZKSmartDB::detail
