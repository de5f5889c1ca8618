#include "platform/zkg/CZKLGBlockReader.h"

#include "platform/zkg/detail/BlockFormat.h"
#include "platform/zkg/detail/RecordCodec.h"

namespace ZKSmartZkg {

using detail::BlockKind;
using detail::ByteReader;

bool CZKLGBlockReader::Init(ZKSmartFormat::CZKFTInStream* stream, unsigned, unsigned)
{
    reset();
    if (stream == nullptr)
        return false;
    const std::int64_t size = stream->GetSize();
    constexpr std::uint64_t kSmallest =
        detail::kFileHeaderSize + 2 * detail::kBlockOverhead + detail::kTrailerSize;
    if (size < 0 || static_cast<std::uint64_t>(size) < kSmallest)
        return false;
    const std::uint64_t fileSize = static_cast<std::uint64_t>(size);

    std::uint8_t header[detail::kFileHeaderSize];
    std::uint8_t trailer[detail::kTrailerSize];
    std::uint64_t indexOffset = 0;
    if (!detail::readExact(*stream, 0, header, sizeof header) || !detail::checkFileHeader(header) ||
        !detail::readExact(*stream, fileSize - detail::kTrailerSize, trailer, sizeof trailer) ||
        !detail::parseTrailer(trailer, indexOffset) || indexOffset < detail::kFileHeaderSize)
        return false;

    std::vector<std::uint8_t> payload;
    if (!detail::readBlock(*stream, indexOffset, fileSize - detail::kTrailerSize, BlockKind::Index, payload) ||
        !readIndex(payload))
        return reset();

    if (!detail::readBlock(*stream, detail::kFileHeaderSize, indexOffset, BlockKind::Head, payload))
        return reset();
    ByteReader in(payload.data(), payload.size());
    detail::readHeadInfo(in, head_);
    if (!in.atEnd())
        return reset();

    stream_ = stream;
    indexOffset_ = indexOffset;
    return true;
}

bool CZKLGBlockReader::reset()
{
    stream_ = nullptr;
    indexOffset_ = 0;
    head_ = SZKLGZkgBlockHeadInfo();
    geoOffsets_.clear();
    floors_.clear();
    identifiedOffsets_.clear();
    return false;
}

bool CZKLGBlockReader::readIndex(const std::vector<std::uint8_t>& payload)
{
    ByteReader in(payload.data(), payload.size());
    in.plainArray(geoOffsets_);
    floors_.resize(in.count(8));
    for (Floor& floor : floors_) {
        floor.name = in.text();
        in.plainArray(floor.compOffsets);
    }
    const std::size_t identified = in.count(12);
    for (std::size_t i = 0; i < identified && in.ok(); ++i) {
        std::wstring identification = in.text();
        identifiedOffsets_[std::move(identification)] = in.u64();
    }
    return in.atEnd();
}

void CZKLGBlockReader::GetHeadInfo(SZKLGZkgBlockHeadInfo& head) const
{
    head = head_;
}

unsigned CZKLGBlockReader::GetFloorNum() const
{
    return static_cast<unsigned>(floors_.size());
}

unsigned CZKLGBlockReader::GetFloorCompNum(unsigned floor) const
{
    return floor < floors_.size() ? static_cast<unsigned>(floors_[floor].compOffsets.size()) : 0;
}

std::wstring CZKLGBlockReader::GetFloorNameByIndex(unsigned floor) const
{
    return floor < floors_.size() ? floors_[floor].name : std::wstring();
}

bool CZKLGBlockReader::readPayload(std::uint64_t offset, int kind)
{
    return stream_ != nullptr &&
           detail::readBlock(*stream_, offset, indexOffset_, static_cast<BlockKind>(kind), payload_);
}

bool CZKLGBlockReader::GetCompByIndex(const SZKLGCompIndex& index, SZKLGZkgComp& comp)
{
    if (index.floor < 0 || static_cast<std::size_t>(index.floor) >= floors_.size())
        return false;
    const Floor& floor = floors_[index.floor];
    if (index.comp < 0 || static_cast<std::size_t>(index.comp) >= floor.compOffsets.size())
        return false;
    if (!readPayload(floor.compOffsets[index.comp], static_cast<int>(BlockKind::Component)))
        return false;
    ByteReader in(payload_.data(), payload_.size());
    SZKLGZkgComp read;
    detail::readComp(in, read);
    if (!in.atEnd())
        return false;
    comp = std::move(read);
    return true;
}

bool CZKLGBlockReader::GetGeoByIndex(const SZKLGZkgGeoIndex& index, SZKLGZkgGeo& geo)
{
    geo = SZKLGZkgGeo();
    if (index.block < 0 || static_cast<std::size_t>(index.block) >= geoOffsets_.size())
        return false;
    if (!readPayload(geoOffsets_[index.block], static_cast<int>(BlockKind::Geometry)))
        return false;
    ByteReader in(payload_.data(), payload_.size());
    detail::readGeo(in, geo);
    if (in.atEnd())
        return true;
    geo = SZKLGZkgGeo();
    return false;
}

bool CZKLGBlockReader::GetGeoByIdentification(const std::wstring& identification, SZKLGZkgGeo& geo)
{
    geo = SZKLGZkgGeo();
    const auto found = identifiedOffsets_.find(identification);
    if (found == identifiedOffsets_.end() ||
        !readPayload(found->second, static_cast<int>(BlockKind::IdentifiedGeometry)))
        return false;
    ByteReader in(payload_.data(), payload_.size());
    const std::wstring stored = in.text();
    detail::readGeo(in, geo);
    if (in.atEnd() && stored == identification)
        return true;
    geo = SZKLGZkgGeo();
    return false;
}

}  // namespace ZKSmartZkg
