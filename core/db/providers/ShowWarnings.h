#pragma once

// What a tile object's last show data left out or took another way (an image
// that could not be fetched or read, an unknown content version), kept
// beside GetShowInfo, whose text stays empty while the tile can be shown.
#include <mutex>
#include <string>
#include <vector>

namespace ZKSmartDB {

class CZKDBShowWarnings
{
public:
    // Of the last GetShowInfo that ended; empty before.
    std::vector<std::wstring> GetShowWarnings() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_warnings;
    }

protected:
    void SetShowWarnings(std::vector<std::wstring> warnings)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_warnings = std::move(warnings);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_warnings;
};

}  // namespace ZKSmartDB
