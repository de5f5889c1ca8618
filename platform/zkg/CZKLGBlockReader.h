#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/format/CZKFTInStream.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartZkg {

// Reads a native model file (FORMAT.md). Init reads the header, the index and
// the file's header record; components and geometries are read one block at a
// time on request. The stream stays the caller's and must stay open while the
// reader is used. Every failure is a false result: a truncated, corrupted or
// foreign file never makes the reader read outside the file.
class CZKLGBlockReader
{
public:
    CZKLGBlockReader() = default;
    CZKLGBlockReader(const CZKLGBlockReader&) = delete;
    CZKLGBlockReader& operator=(const CZKLGBlockReader&) = delete;

    // The two numbers are cache sizes of the original library; this reader keeps no cache.
    bool Init(ZKSmartFormat::CZKFTInStream* stream, unsigned compCacheSize, unsigned geoCacheSize);

    void GetHeadInfo(SZKLGZkgBlockHeadInfo& head) const;
    unsigned GetFloorNum() const;
    // 0 for a floor that does not exist.
    unsigned GetFloorCompNum(unsigned floor) const;
    // "" for a floor that does not exist.
    std::wstring GetFloorNameByIndex(unsigned floor) const;

    // The component with its geometry entries, each unloaded but carrying its locator.
    bool GetCompByIndex(const SZKLGCompIndex& index, SZKLGZkgComp& comp);
    // Loads the geometry of a locator into `geo`, which is cleared first.
    bool GetGeoByIndex(const SZKLGZkgGeoIndex& index, SZKLGZkgGeo& geo);
    // Loads the geometry stored under an identification into `geo`, which is cleared first.
    bool GetGeoByIdentification(const std::wstring& identification, SZKLGZkgGeo& geo);

private:
    struct Floor
    {
        std::wstring name;
        std::vector<std::uint64_t> compOffsets;
    };

    // Forgets the file; returns false for use in failure paths.
    bool reset();
    bool readIndex(const std::vector<std::uint8_t>& payload);
    bool readPayload(std::uint64_t offset, int kind);

    ZKSmartFormat::CZKFTInStream* stream_ = nullptr;
    std::uint64_t indexOffset_ = 0;  // every other block ends before it
    SZKLGZkgBlockHeadInfo head_;
    std::vector<std::uint64_t> geoOffsets_;
    std::vector<Floor> floors_;
    std::map<std::wstring, std::uint64_t> identifiedOffsets_;
    std::vector<std::uint8_t> payload_;
};

}  // namespace ZKSmartZkg
