#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/tool/formats/gltf/detail/glTFBinaryFormat.h"
#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/glTFImages.h"

namespace ygltf {
namespace {

using namespace detail;

struct StreamOptions {
    std::string directory;
    glTFGlbReadOptions load;
};

// Sequential reads from an open file. A failed read fails with "could not read
// binary file"; a block longer than the bytes left in the file fails before
// it is allocated.
class BinaryInput {
public:
    explicit BinaryInput(std::FILE* file) : m_file(file) {}

    bool Fail(const char* text) {
        m_status = Status::Failure(text);
        return false;
    }

    // The document read, or the failure that ended the read: the last text
    // given to Fail, or none.
    Result<std::unique_ptr<glTF>> Outcome(std::unique_ptr<glTF> document) const {
        if (document) return document;
        return m_status.ok() ? Status::Failure() : m_status;
    }

    bool ReadWord(std::uint32_t& word) {
        unsigned char bytes[4];
        if (std::fread(bytes, 1, 4, m_file) != 4) return Fail("could not read binary file");
        word = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
        return true;
    }

    // Reads `length` bytes; `terminated` appends a zero byte after them.
    bool ReadBlock(std::uint64_t length, std::vector<std::uint8_t>& bytes, bool terminated = false) {
        const off_t left = bytesLeft();
        if (left >= 0 && length > static_cast<std::uint64_t>(left)) return Fail("could not read binary file");
        bytes.clear();
        if (left >= 0) {
            bytes.resize(static_cast<std::size_t>(length));
            if (std::fread(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
                return Fail("could not read binary file");
            }
        } else if (!readUnsized(length, bytes)) {
            return Fail("could not read binary file");
        }
        if (terminated) bytes.push_back(0);
        return true;
    }

    bool SeekTo(off_t position) {
        return (position >= 0 && fseeko(m_file, position, SEEK_SET) == 0) || Fail("could not read binary file");
    }

    off_t Position() { return ftello(m_file); }

private:
    // -1 when the stream cannot tell its size (a pipe).
    off_t bytesLeft() {
        const off_t position = ftello(m_file);
        if (position < 0 || fseeko(m_file, 0, SEEK_END) != 0) return -1;
        const off_t end = ftello(m_file);
        if (fseeko(m_file, position, SEEK_SET) != 0) return -1;
        return end < position ? 0 : end - position;
    }

    // Grows the block only as far as bytes actually arrive.
    bool readUnsized(std::uint64_t length, std::vector<std::uint8_t>& bytes) {
        constexpr std::uint64_t step = 1 << 20;
        while (bytes.size() < length) {
            const std::size_t start = bytes.size();
            bytes.resize(start + static_cast<std::size_t>(std::min(step, length - start)));
            if (std::fread(bytes.data() + start, 1, bytes.size() - start, m_file) != bytes.size() - start) return false;
        }
        return true;
    }

    std::FILE* m_file;
    Status m_status;
};

// Parses a zero-terminated JSON text: a byte-order mark is skipped and only
// whitespace may follow the value. Discarded when it does not parse.
nlohmann::json parseTerminated(const std::vector<std::uint8_t>& bytes) {
    return nlohmann::json::parse(reinterpret_cast<const char*>(bytes.data()), nullptr, false);
}

std::unique_ptr<glTF> readB3dm(BinaryInput& input, const StreamOptions& options);

// The GLB from the current position; a b3dm magic is accepted only when
// `b3dmAllowed`, so a b3dm cannot nest another one.
std::unique_ptr<glTF> readGlb(BinaryInput& input, const StreamOptions& options, bool b3dmAllowed,
                              const nlohmann::json& batchHierarchy) {
    std::uint32_t magic = 0, version = 0, totalLength = 0;
    if (!input.ReadWord(magic)) return nullptr;
    if (magic == kB3dmMagic && b3dmAllowed) return readB3dm(input, options);
    if (magic != kGlbMagic) return input.Fail("corrupted glb format"), nullptr;
    if (!input.ReadWord(version)) return nullptr;
    if (version != 1 && version != 2) return input.Fail("unsupported glb version"), nullptr;
    if (!input.ReadWord(totalLength)) return nullptr;

    std::vector<std::uint8_t> json;
    std::vector<std::uint8_t> binary;
    std::uint32_t binaryLength = 0;
    bool hasBinaryChunk = true;
    if (version == 1) {
        std::uint32_t contentLength = 0, contentFormat = 0;
        if (!input.ReadWord(contentLength) || !input.ReadWord(contentFormat)) return nullptr;
        if (!input.ReadBlock(contentLength, json, true)) return nullptr;
        if (options.load.bufferData) {
            if (static_cast<std::uint64_t>(totalLength) < static_cast<std::uint64_t>(contentLength) + 20) {
                return input.Fail("corrupt binary format"), nullptr;
            }
            binaryLength = totalLength - contentLength - 20;
            if (!input.ReadBlock(binaryLength, binary)) return nullptr;
        }
    } else {
        std::uint32_t jsonLength = 0, chunkType = 0;
        if (!input.ReadWord(jsonLength) || !input.ReadWord(chunkType)) return nullptr;
        if (chunkType != kJsonChunkType) return input.Fail("corrupt binary format"), nullptr;
        if (!input.ReadBlock(jsonLength, json, true)) return nullptr;
        // A GLB whose length ends with its JSON chunk has no binary chunk.
        hasBinaryChunk = totalLength != std::uint64_t(kGlbHeaderLength) + kChunkHeaderLength + jsonLength;
        if (hasBinaryChunk) {
            if (!input.ReadWord(binaryLength) || !input.ReadWord(chunkType)) return nullptr;
            if (chunkType != kBinChunkType) return input.Fail("corrupt binary format"), nullptr;
            if (options.load.bufferData && !input.ReadBlock(binaryLength, binary)) return nullptr;
        }
    }

    const nlohmann::json value = parseTerminated(json);
    if (value.is_discarded()) return input.Fail("could not load json"), nullptr;
    auto document = std::make_unique<glTF>();
    glTFReadPath path;
    if (!ReadDocument(*document, value, path)) return nullptr;

    if (!batchHierarchy.empty() && document->asset) document->asset->extras["batchInfo"] = batchHierarchy;
    // A document without buffers has no use for the binary chunk; without a
    // binary chunk the first buffer is an ordinary one.
    if (!document->buffers.empty() && hasBinaryChunk) {
        glTFBuffer& first = *document->buffers.front();
        first.byteLength = static_cast<int>(binaryLength);
        if (version == 2) first.uri.clear();
        if (options.load.bufferData) first.data = std::move(binary);
    }
    if (options.load.bufferData && !ResolveBuffers(*document, options.directory, options.load.lenient)) return nullptr;
    if (options.load.images && !DecodeImages(*document, options.directory, options.load.lenient)) return nullptr;
    return document;
}

std::unique_ptr<glTF> readB3dm(BinaryInput& input, const StreamOptions& options) {
    std::uint32_t version = 0;
    if (!input.ReadWord(version)) return nullptr;
    if (version != kB3dmVersion) return input.Fail("unsupported b3dm version"), nullptr;
    std::uint32_t byteLength = 0, featureJsonLength = 0, featureBinaryLength = 0, batchJsonLength = 0,
                  batchBinaryLength = 0;
    if (!input.ReadWord(byteLength) || !input.ReadWord(featureJsonLength) || !input.ReadWord(featureBinaryLength) ||
        !input.ReadWord(batchJsonLength) || !input.ReadWord(batchBinaryLength)) {
        return nullptr;
    }
    off_t position = input.Position();
    if (batchJsonLength >= kLegacyB3dmThreshold) {
        // byteLength, batchLength, batchTableByteLength.
        position -= 8;
        batchJsonLength = featureBinaryLength;
        batchBinaryLength = 0;
        featureJsonLength = featureBinaryLength = 0;
    } else if (batchBinaryLength >= kLegacyB3dmThreshold) {
        // byteLength, batchTableJSONByteLength, batchTableBinaryByteLength, batchLength.
        position -= 4;
        batchJsonLength = featureJsonLength;
        batchBinaryLength = featureBinaryLength;
        featureJsonLength = featureBinaryLength = 0;
    }
    // The feature table is skipped; BATCH_LENGTH is not needed for reading.
    position += static_cast<off_t>(featureJsonLength) + static_cast<off_t>(featureBinaryLength);
    if (!input.SeekTo(position)) return nullptr;

    nlohmann::json hierarchy;
    if (batchJsonLength != 0) {
        std::vector<std::uint8_t> table;
        const std::uint64_t tableLength = static_cast<std::uint64_t>(batchJsonLength) + batchBinaryLength;
        if (!input.ReadBlock(tableLength, table, true)) return nullptr;
        // The JSON ends at its length or at a NUL padding it; the binary body
        // follows. A table that does not parse, or that is neither an object
        // nor null, throws (the stream readers report it); a missing key gives null.
        const char* text = reinterpret_cast<const char*>(table.data());
        nlohmann::json value = nlohmann::json::parse(text, text + strnlen(text, batchJsonLength));
        hierarchy = std::move(value["extensions"]["3DTILES_batch_table_hierarchy"]);
    }
    return readGlb(input, options, false, hierarchy);
}

}  // namespace

Result<std::unique_ptr<glTF>> ReadGlbStream(glTFFileHandle file, const std::string& directory,
                                            const glTFGlbReadOptions& options, const nlohmann::json& batchHierarchy) {
    BinaryInput input(file.get());
    try {
        return input.Outcome(readGlb(input, {directory, options}, true, batchHierarchy));
    } catch (const nlohmann::json::exception& failure) {
        return Status::Failure(failure.what());
    }
}

Result<std::unique_ptr<glTF>> ReadB3dmStream(glTFFileHandle file, const std::string& directory,
                                             const glTFGlbReadOptions& options, const nlohmann::json&) {
    BinaryInput input(file.get());
    try {
        return input.Outcome(readB3dm(input, {directory, options}));
    } catch (const nlohmann::json::exception& failure) {
        return Status::Failure(failure.what());
    }
}

}  // namespace ygltf
