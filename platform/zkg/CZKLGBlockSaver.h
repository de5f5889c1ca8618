#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/format/CZKFTOutStream.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartZkg {

// Writes a native model file (FORMAT.md) block by block: Init, then identified
// geometries and components in any order, then WriteEnd. Components are grouped
// into floors by their floor name, in order of first appearance. A call that
// fails (a write error, or content the format cannot hold) returns false and
// makes every later call fail, so WriteEnd never completes a damaged file.
class CZKLGBlockSaver
{
public:
    // The number is a tuning hint of the original library; this one needs none.
    explicit CZKLGBlockSaver(unsigned version = 4);
    CZKLGBlockSaver(const CZKLGBlockSaver&) = delete;
    CZKLGBlockSaver& operator=(const CZKLGBlockSaver&) = delete;

    // Starts the file with its header. The text and the number are options of
    // the original library (a password and a block size); this format has neither.
    bool Init(ZKSmartFormat::CZKFTOutStream* stream, const SZKLGZkgBlockHeadInfo& head, const std::string& password,
              unsigned blockSize);
    // Stores a geometry under an identification; a repeated identification replaces the earlier one.
    bool AddIdentificationGeo(const std::wstring& identification, const SZKLGZkgGeo& geo);
    bool AddComp(const SZKLGZkgComp& comp);
    // Writes the index; the caller then closes the stream.
    bool WriteEnd();

private:
    struct Floor
    {
        std::wstring name;
        std::vector<std::uint64_t> compOffsets;
    };

    // Writes the block in buffer_ and returns its offset through `offset`.
    bool flushBlock(std::uint64_t& offset);
    bool writeBytes(const std::vector<std::uint8_t>& bytes);
    bool fail();

    ZKSmartFormat::CZKFTOutStream* stream_ = nullptr;
    bool failed_ = false;
    std::uint64_t written_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint64_t> geoOffsets_;
    std::vector<Floor> floors_;
    std::map<std::wstring, std::size_t> floorByName_;
    std::map<std::wstring, std::uint64_t> identifiedOffsets_;
};

}  // namespace ZKSmartZkg
