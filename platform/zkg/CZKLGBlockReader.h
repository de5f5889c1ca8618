#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/format/CZKFTInStream.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartZkg {

namespace detail {
class BlockSource;
class ByteReader;
enum class BlockKind : std::uint32_t;
}  // namespace detail

// Reads a native model file (FORMAT.md). Init reads the header, the index and
// the file's header record; components and geometries are read one block at a
// time on request. The stream stays the caller's and must stay open while the
// reader is used. Every failure is a false result, with its reason in
// GetLastError: a truncated, corrupted or foreign file never makes the reader
// read outside the file.
class CZKLGBlockReader
{
public:
    CZKLGBlockReader();
    ~CZKLGBlockReader();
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

    // Why the last call that returned false failed; empty after a call that succeeded.
    const std::string& GetLastError() const { return error_; }

private:
    struct Floor
    {
        std::wstring name;
        std::vector<std::uint64_t> compOffsets;
    };

    // Forgets the file and keeps `reason`; returns false for use in failure paths.
    bool reset(std::string reason);
    // Records `reason` for a failed call; returns false.
    bool fail(std::string reason);
    bool readIndex(const std::uint8_t* payload, std::size_t size);
    bool readPayload(std::uint64_t offset, detail::BlockKind kind, detail::ByteReader& in);

    std::unique_ptr<detail::BlockSource> source_;  // set while a file is open
    std::uint64_t indexOffset_ = 0;  // every other block ends before it
    SZKLGZkgBlockHeadInfo head_;
    std::vector<std::uint64_t> geoOffsets_;
    std::vector<Floor> floors_;
    std::map<std::wstring, std::uint64_t> identifiedOffsets_;
    std::string error_;
};

}  // namespace ZKSmartZkg
