/*
 * Builds each record whole in buffer_, writes it in one go, and remembers where it began for the
 * index that WriteEnd puts behind the blocks. A component's geometries go out before the component
 * itself, which then refers to them by number. Any failure sets failed_, which nothing here
 * clears, so the later steps refuse to go on.
 */
#include "platform/zkg/CZKLGBlockSaver.h"

#include "platform/zkg/detail/BlockFormat.h"
#include "platform/zkg/detail/RecordCodec.h"

namespace ZKSmartZkg {

using detail::BlockKind;
using detail::ByteWriter;

CZKLGBlockSaver::CZKLGBlockSaver(unsigned)
{
}

bool CZKLGBlockSaver::Init(ZKSmartFormat::CZKFTOutStream* stream, const SZKLGZkgBlockHeadInfo& head,
                           const std::string&, unsigned)
{
    // A second Init while a file is in progress also sets failed_, so that file can no longer be
    // completed.
    if (stream_ != nullptr || stream == nullptr)
        return fail();
    stream_ = stream;

    std::vector<std::uint8_t> header;
    detail::appendFileHeader(header);
    if (!writeBytes(header))
        return false;

    buffer_.clear();
    const std::size_t start = detail::beginBlock(buffer_, BlockKind::Head);
    ByteWriter out(buffer_);
    detail::writeHeadInfo(out, head);
    detail::finishBlock(buffer_, start);
    std::uint64_t offset = 0;
    // The offset of the head block is dropped: the index has no entry for it.
    return out.ok() ? flushBlock(offset) : fail();
}

bool CZKLGBlockSaver::AddIdentificationGeo(const std::wstring& identification, const SZKLGZkgGeo& geo)
{
    if (failed_ || stream_ == nullptr)
        return fail();
    buffer_.clear();
    const std::size_t start = detail::beginBlock(buffer_, BlockKind::IdentifiedGeometry);
    ByteWriter out(buffer_);
    out.text(identification);
    detail::writeGeo(out, geo);
    detail::finishBlock(buffer_, start);
    std::uint64_t offset = 0;
    if (!out.ok() || !flushBlock(offset))
        return fail();
    // Recorded only after the flush, so the map points at written blocks. A repeat overwrites the
    // offset; the earlier block stays in the file without an index entry.
    identifiedOffsets_[identification] = offset;
    return true;
}

bool CZKLGBlockSaver::AddComp(const SZKLGZkgComp& comp)
{
    if (failed_ || stream_ == nullptr)
        return fail();

    // File-wide numbers of this component's geometries, in the order of comp.geos. With five
    // geometries already written, a component with two gets 5 and 6.
    std::vector<std::int32_t> geoBlocks;
    for (const SZKLGZkgCompGeo& entry : comp.geos) {
        // The number is stored as a signed 32-bit value, so the limit is checked before the block
        // is written.
        if (geoOffsets_.size() >= static_cast<std::size_t>(INT32_MAX))
            return fail();
        buffer_.clear();
        const std::size_t start = detail::beginBlock(buffer_, BlockKind::Geometry);
        ByteWriter out(buffer_);
        detail::writeGeo(out, entry.geo);
        detail::finishBlock(buffer_, start);
        std::uint64_t offset = 0;
        if (!out.ok() || !flushBlock(offset))
            return fail();
        geoBlocks.push_back(static_cast<std::int32_t>(geoOffsets_.size()));
        geoOffsets_.push_back(offset);
    }

    buffer_.clear();
    const std::size_t start = detail::beginBlock(buffer_, BlockKind::Component);
    ByteWriter out(buffer_);
    detail::writeComp(out, comp, geoBlocks);
    detail::finishBlock(buffer_, start);
    std::uint64_t offset = 0;
    if (!out.ok() || !flushBlock(offset))
        return fail();

    // emplace proposes the next free position but keeps an existing entry: "A", "B", "A" give 0,
    // 1, 0. Only the name decides; floorOrder plays no part.
    auto [found, inserted] = floorByName_.emplace(comp.floorName, floors_.size());
    if (inserted)
        floors_.push_back({comp.floorName, {}});
    floors_[found->second].compOffsets.push_back(offset);
    return true;
}

bool CZKLGBlockSaver::WriteEnd()
{
    if (failed_ || stream_ == nullptr)
        return fail();

    buffer_.clear();
    const std::size_t start = detail::beginBlock(buffer_, BlockKind::Index);
    ByteWriter out(buffer_);
    // The position of an offset in this array is the number that components store, so the array
    // must keep its order.
    out.plainArray(geoOffsets_);
    out.count(floors_.size());
    for (const Floor& floor : floors_) {
        out.text(floor.name);
        out.plainArray(floor.compOffsets);
    }
    out.count(identifiedOffsets_.size());
    for (const auto& [identification, offset] : identifiedOffsets_) {
        out.text(identification);
        out.u64(offset);
    }
    detail::finishBlock(buffer_, start);
    std::uint64_t indexOffset = 0;
    if (!out.ok() || !flushBlock(indexOffset))
        return fail();

    std::vector<std::uint8_t> trailer;
    detail::appendTrailer(trailer, indexOffset);
    if (!writeBytes(trailer))
        return false;
    // Without the stream, a later AddComp, AddIdentificationGeo or WriteEnd fails instead of
    // writing behind the trailer.
    stream_ = nullptr;
    return true;
}

bool CZKLGBlockSaver::flushBlock(std::uint64_t& offset)
{
    // Offsets count the bytes this saver has written: after 100 bytes a block starts at 100, and
    // 40 more put the next at 140.
    offset = written_;
    return writeBytes(buffer_);
}

bool CZKLGBlockSaver::writeBytes(const std::vector<std::uint8_t>& bytes)
{
    // A short write counts as a failure and leaves written_ unchanged.
    if (stream_->Write(bytes.data(), bytes.size()) != bytes.size())
        return fail();
    written_ += bytes.size();
    return true;
}

bool CZKLGBlockSaver::fail()
{
    failed_ = true;
    return false;
}

}  // namespace ZKSmartZkg
