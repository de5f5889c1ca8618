/*
 * Lets tests write a stored form into memory and read one back from a byte vector. Each class
 * stacks a buffer, a stream, a serializer and a form helper, and offers them either as a
 * SpatialArchive for whole objects or through Out and In for single fields. Both own their buffer,
 * so an archive must not be used after its writer or reader is gone.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/detail/StoredForm.h"
#include "platform/format/CZKFTAllocBufferOutStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/format/CZKFTSerialReader.h"
#include "platform/format/CZKFTSerialWriter.h"

namespace spatial_test {

// Collects what a stored form writes.
class StoredBytesWriter {
public:
    StoredBytesWriter() : stream_(&buffer_), writer_(&stream_), out_(writer_) { archive_.writer = &writer_; }
    // Releases the block the stream wrote into; the buffer structure is only a member and the
    // memory behind it is freed here.
    ~StoredBytesWriter() { std::free(buffer_.data); }

    glm::detail::StoredFormWriter& Out() { return out_; }
    glm::SpatialArchive& Archive() { return archive_; }
    // Copies just the bytes up to the write position, so the result stays valid after the writer
    // is destroyed.
    std::vector<uint8_t> Bytes() {
        const auto* data = static_cast<const uint8_t*>(buffer_.data);
        return std::vector<uint8_t>(data, data + stream_.Tell());
    }

private:
    // Members are constructed in this order, and each of the next three takes the one before it,
    // so the order must not change.
    ZKSmartFormat::SZKFTAllocBuffer buffer_;
    ZKSmartFormat::CZKFTAllocBufferOutStream stream_;
    ZKSmartSerial::CZKFTSerialWriter writer_;
    glm::detail::StoredFormWriter out_;
    glm::SpatialArchive archive_;
};

// Reads a copy of stored bytes back.
class StoredBytesReader {
public:
    explicit StoredBytesReader(std::vector<uint8_t> bytes)
        : bytes_(std::move(bytes)),
          stream_(bytes_.data(), int64_t(bytes_.size())),
          reader_(&stream_),
          in_(reader_, stream_) {
        // Reading needs both the serializer and the stream beneath it, whereas the writing archive
        // is given only its writer.
        archive_.reader = &reader_;
        archive_.source = &stream_;
    }

    glm::detail::StoredFormReader& In() { return in_; }
    glm::SpatialArchive& Archive() { return archive_; }

private:
    // Must stay the first member: the stream is constructed from its data pointer and size and
    // keeps reading from this copy.
    std::vector<uint8_t> bytes_;
    ZKSmartFormat::CZKFTReadBufferInStream stream_;
    ZKSmartSerial::CZKFTSerialReader reader_;
    glm::detail::StoredFormReader in_;
    glm::SpatialArchive archive_;
};

}  // namespace spatial_test
