/*
 * Reads a native model file block by block. Init checks the file header and trailer, follows the
 * trailer to the index, and keeps the offsets found there along with the header record. The Get
 * methods look an offset up, fetch that one block through readPayload and decode it, so components
 * and geometries are read only on request. Failures return false and leave their reason in error_.
 * Init has to succeed before a component or geometry can be read.
 */
#include "platform/zkg/CZKLGBlockReader.h"

#include "platform/zkg/detail/BlockFormat.h"
#include "platform/zkg/detail/ByteReader.h"
#include "platform/zkg/detail/RecordCodec.h"

namespace ZKSmartZkg {

using detail::BlockKind;
using detail::ByteReader;

CZKLGBlockReader::CZKLGBlockReader() = default;
// Defined here, where the detail headers are included, because destroying source_ needs the full
// type it points to.
CZKLGBlockReader::~CZKLGBlockReader() = default;

// Both numbers are ignored. BlockSource is built on the stream and serves later reads without
// being given it again, so keep the stream alive while the reader is in use.
bool CZKLGBlockReader::Init(ZKSmartFormat::CZKFTInStream* stream, unsigned, unsigned)
{
    // Forgets the previous file first, so a failed Init leaves an empty reader and not the old
    // model.
    reset("");
    if (stream == nullptr)
        return fail("no stream");
    const std::int64_t size = stream->GetSize();
    // The two block overheads stand for the index and the header record, which even an empty model
    // has. The check also keeps the subtraction of the trailer size below from wrapping.
    constexpr std::uint64_t kSmallest =
        detail::kFileHeaderSize + 2 * detail::kBlockOverhead + detail::kTrailerSize;
    if (size < 0 || static_cast<std::uint64_t>(size) < kSmallest)
        return fail("the file is too small to be a native model file");
    const std::uint64_t fileSize = static_cast<std::uint64_t>(size);

    std::uint8_t header[detail::kFileHeaderSize];
    std::uint8_t trailer[detail::kTrailerSize];
    std::uint64_t indexOffset = 0;
    if (!detail::readExact(*stream, 0, header, sizeof header) || !detail::checkFileHeader(header))
        return fail("the file header is not that of a native model file of this version");
    // The order counts: indexOffset has a value only once parseTrailer has run.
    if (!detail::readExact(*stream, fileSize - detail::kTrailerSize, trailer, sizeof trailer) ||
        !detail::parseTrailer(trailer, indexOffset) || indexOffset < detail::kFileHeaderSize)
        return fail("the file trailer is damaged");

    auto source = std::make_unique<detail::BlockSource>(*stream, fileSize);
    const std::uint8_t* payload = nullptr;
    std::size_t payloadSize = 0;
    std::string error;
    // The index lies between its offset and the trailer, which bounds the read.
    if (!source->read(indexOffset, fileSize - detail::kTrailerSize, BlockKind::Index, payload, payloadSize, error))
        return reset("index: " + error);
    // From here on failures go through reset, since readIndex may have filled part of the lists.
    if (!readIndex(payload, payloadSize))
        return reset("the index does not match its block");

    // The header record comes right after the file header, and it must end before the index.
    if (!source->read(detail::kFileHeaderSize, indexOffset, BlockKind::Head, payload, payloadSize, error))
        return reset("header record: " + error);
    ByteReader in(payload, payloadSize);
    detail::readHeadInfo(in, head_);
    if (!in.atEnd())
        return reset("the header record does not match its block");

    // Set last, when everything has been checked: a null source_ is what tells readPayload that no
    // file is open.
    source_ = std::move(source);
    indexOffset_ = indexOffset;
    return true;
}

// Returns false like fail, so that Init can clear up and leave in one statement.
bool CZKLGBlockReader::reset(std::string reason)
{
    source_.reset();
    indexOffset_ = 0;
    head_ = SZKLGZkgBlockHeadInfo();
    geoOffsets_.clear();
    floors_.clear();
    identifiedOffsets_.clear();
    return fail(std::move(reason));
}

bool CZKLGBlockReader::fail(std::string reason)
{
    error_ = std::move(reason);
    return false;
}

// Adds to identifiedOffsets_ without clearing it, so reset must have run before. The fields have
// to be read in the order they are stored.
bool CZKLGBlockReader::readIndex(const std::uint8_t* payload, std::size_t size)
{
    ByteReader in(payload, size);
    in.plainArray(geoOffsets_);
    floors_.resize(in.count(8));
    for (Floor& floor : floors_) {
        floor.name = in.text();
        in.plainArray(floor.compOffsets);
    }
    const std::size_t identified = in.count(12);
    // Asking ok() as well ends the loop at the first failed read, however large the count claims
    // to be.
    for (std::size_t i = 0; i < identified && in.ok(); ++i) {
        std::wstring identification = in.text();
        // If an identification occurs twice, the later offset wins.
        identifiedOffsets_[std::move(identification)] = in.u64();
    }
    // The only verdict on the whole index: bytes left over make it fail too.
    return in.atEnd();
}

void CZKLGBlockReader::GetHeadInfo(SZKLGZkgBlockHeadInfo& head) const
{
    // Before a successful Init this is a default-constructed header.
    head = head_;
}

unsigned CZKLGBlockReader::GetFloorNum() const
{
    return static_cast<unsigned>(floors_.size());
}

unsigned CZKLGBlockReader::GetFloorCompNum(unsigned floor) const
{
    // A floor out of range counts as one without components and sets no error.
    return floor < floors_.size() ? static_cast<unsigned>(floors_[floor].compOffsets.size()) : 0;
}

std::wstring CZKLGBlockReader::GetFloorNameByIndex(unsigned floor) const
{
    return floor < floors_.size() ? floors_[floor].name : std::wstring();
}

bool CZKLGBlockReader::readPayload(std::uint64_t offset, BlockKind kind, ByteReader& in)
{
    if (!source_)
        return fail("no file is open");
    const std::uint8_t* payload = nullptr;
    std::size_t size = 0;
    std::string error;
    // Model blocks have to end before the index, so indexOffset_ is the bound. The kind is passed
    // along so that an offset leading to another kind of block can be told apart.
    if (!source_->read(offset, indexOffset_, kind, payload, size, error))
        return fail(std::move(error));
    in = ByteReader(payload, size);
    return true;
}

bool CZKLGBlockReader::GetCompByIndex(const SZKLGCompIndex& index, SZKLGZkgComp& comp)
{
    // The negative test comes before the cast, which would turn -1 into a huge number.
    if (index.floor < 0 || static_cast<std::size_t>(index.floor) >= floors_.size())
        return fail("no floor " + std::to_string(index.floor));
    const Floor& floor = floors_[index.floor];
    if (index.comp < 0 || static_cast<std::size_t>(index.comp) >= floor.compOffsets.size())
        return fail("no component " + std::to_string(index.comp) + " on floor " + std::to_string(index.floor));
    ByteReader in(nullptr, 0);
    if (!readPayload(floor.compOffsets[index.comp], BlockKind::Component, in))
        return false;
    // Decoded into a local first, so comp keeps its old value when the call fails. The two
    // geometry methods differ: they empty geo at the start.
    SZKLGZkgComp read;
    detail::readComp(in, read);
    if (!in.atEnd())
        return fail("the component record does not match its block");
    comp = std::move(read);
    // Drops the reason of an earlier failure, which would otherwise outlast this success.
    error_.clear();
    return true;
}

bool CZKLGBlockReader::GetGeoByIndex(const SZKLGZkgGeoIndex& index, SZKLGZkgGeo& geo)
{
    geo = SZKLGZkgGeo();
    if (index.block < 0 || static_cast<std::size_t>(index.block) >= geoOffsets_.size())
        return fail("no geometry " + std::to_string(index.block));
    ByteReader in(nullptr, 0);
    if (!readPayload(geoOffsets_[index.block], BlockKind::Geometry, in))
        return false;
    detail::readGeo(in, geo);
    if (!in.atEnd()) {
        // readGeo may have filled part of it; the caller gets an empty geometry on failure.
        geo = SZKLGZkgGeo();
        return fail("the geometry record does not match its block");
    }
    error_.clear();
    return true;
}

bool CZKLGBlockReader::GetGeoByIdentification(const std::wstring& identification, SZKLGZkgGeo& geo)
{
    geo = SZKLGZkgGeo();
    const auto found = identifiedOffsets_.find(identification);
    if (found == identifiedOffsets_.end())
        return fail("no geometry is stored under the identification");
    ByteReader in(nullptr, 0);
    if (!readPayload(found->second, BlockKind::IdentifiedGeometry, in))
        return false;
    // The block repeats its identification ahead of the geometry, so it must be read first.
    // Comparing it catches an index entry that leads to the block of another geometry.
    const std::wstring stored = in.text();
    detail::readGeo(in, geo);
    if (!in.atEnd() || stored != identification) {
        geo = SZKLGZkgGeo();
        return fail("the identified geometry does not match its block");
    }
    error_.clear();
    return true;
}

}  // namespace ZKSmartZkg
