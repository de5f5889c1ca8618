#include <cmath>
#include <cstdint>
#include <limits>

#include "core/tool/formats/gltf/detail/glTFBinaryFormat.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"
#include "core/tool/formats/gltf/glTFFile.h"

namespace ygltf {
namespace {

using namespace detail;

std::uint64_t roundUp(std::uint64_t length, std::uint64_t multiple) {
    return (length + multiple - 1) / multiple * multiple;
}

void padWithSpaces(std::string& text, std::uint64_t length) {
    text.append(static_cast<std::size_t>(length - text.size()), ' ');
}

void appendWord(std::string& bytes, std::uint64_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
}

// "instancesLength" as a 32-bit integer: booleans give 0 or 1, integers their
// low 32 bits, floating-point numbers are truncated and held inside the
// 32-bit range; any other kind throws the JSON library's type error 302.
std::int32_t batchLengthOf(const nlohmann::json& length) {
    if (!length.is_number_float()) return length.get<std::int32_t>();
    const double truncated = std::trunc(length.get<double>());
    if (std::isnan(truncated)) return 0;
    if (truncated <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    if (truncated >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(truncated);
}

// The feature table {"BATCH_LENGTH": N} and, when the document carries a batch
// hierarchy, the batch table holding it; both compact and unpadded. Extras or
// a batchInfo that is not an object throw the JSON library's type error 305.
void buildTables(const glTFAsset& asset, std::string& featureTable, std::string& batchTable) {
    // Copies, so that the lookups (which make null values objects) leave the
    // document alone.
    nlohmann::json extras = asset.extras;
    nlohmann::json batchInfo = extras["batchInfo"];
    std::int32_t batchLength = 0;
    if (!batchInfo.empty()) {
        batchLength = batchLengthOf(batchInfo["instancesLength"]);
        batchTable = nlohmann::json{{"extensions", {{"3DTILES_batch_table_hierarchy", batchInfo}}}}.dump();
    }
    featureTable = nlohmann::json{{"BATCH_LENGTH", batchLength}}.dump();
}

class BinaryOutput {
public:
    explicit BinaryOutput(std::FILE* file) : m_file(file) {}

    void Write(const void* bytes, std::size_t length) {
        if (m_good && length != 0) m_good = std::fwrite(bytes, 1, length, m_file) == length;
    }
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    void WriteZeros(std::size_t length) {
        static const char zeros[4096] = {};
        for (; length > sizeof zeros; length -= sizeof zeros) Write(zeros, sizeof zeros);
        Write(zeros, length);
    }
    bool Good() const { return m_good; }

private:
    std::FILE* m_file;
    bool m_good = true;
};

}  // namespace

Status WriteGltfBinary(const std::string& fileName, glTF& document, bool asB3dm) {
    auto refuse = [] { return Status::Failure("could not write binary file"); };
    if (!document.asset) return refuse();
    glTFBuffer* first = document.buffers.empty() ? nullptr : document.buffers.front().get();
    std::uint64_t binaryLength = 0;
    if (first) {
        if (first->byteLength < 0) return refuse();
        binaryLength = roundUp(static_cast<std::uint64_t>(first->byteLength), 4);
        if (first->data.size() > binaryLength) return refuse();
    }

    std::string featureTable;
    std::string batchTable;
    if (asB3dm) {
        try {
            buildTables(*document.asset, featureTable, batchTable);
        } catch (const nlohmann::json::exception& failure) {
            return Status::Failure(failure.what());
        }
    }
    if (first) first->uri.clear();
    Result<nlohmann::json> written = DocumentJson(document);
    if (!written) return written.status();
    nlohmann::json& value = written.value();
    if (asB3dm) {
        const auto asset = value.find("asset");
        if (asset != value.end() && asset->is_object()) asset->erase("extras");
    }
    std::string json = value.dump();
    padWithSpaces(json, roundUp(json.size(), 4));
    // An empty binary chunk is left out.
    const bool hasBinaryChunk = binaryLength != 0;
    auto currentGlbLength = [&] {
        return kGlbHeaderLength + kChunkHeaderLength + json.size() +
               (hasBinaryChunk ? kChunkHeaderLength + binaryLength : 0);
    };
    if (asB3dm) {
        // The GLB of a tile also ends on an 8-byte boundary. The JSON chunk
        // takes the padding: a binary chunk may exceed its buffer by 3 bytes at most.
        const std::uint64_t padding = roundUp(currentGlbLength(), 8) - currentGlbLength();
        padWithSpaces(json, json.size() + padding);
    }
    const std::uint64_t glbLength = currentGlbLength();
    std::string header;
    if (asB3dm) {
        // The batch table ends, and the GLB starts, on an 8-byte boundary.
        padWithSpaces(batchTable, roundUp(batchTable.size(), 8));
        padWithSpaces(featureTable, roundUp(kB3dmHeaderLength + featureTable.size(), 8) - kB3dmHeaderLength);
        const std::uint64_t tileLength = kB3dmHeaderLength + featureTable.size() + batchTable.size() + glbLength;
        if (tileLength > std::numeric_limits<std::uint32_t>::max()) return refuse();
        appendWord(header, kB3dmMagic);
        appendWord(header, kB3dmVersion);
        appendWord(header, tileLength);
        appendWord(header, featureTable.size());
        appendWord(header, 0);
        appendWord(header, batchTable.size());
        appendWord(header, 0);
        header += featureTable;
        header += batchTable;
    }
    if (glbLength > std::numeric_limits<std::uint32_t>::max()) return refuse();
    appendWord(header, kGlbMagic);
    appendWord(header, kGlbVersion);
    appendWord(header, glbLength);
    appendWord(header, json.size());
    appendWord(header, kJsonChunkType);
    std::string binaryHeader;
    if (hasBinaryChunk) {
        appendWord(binaryHeader, binaryLength);
        appendWord(binaryHeader, kBinChunkType);
    }

    glTFFileHandle file = detail::OpenFile(fileName, "wb");
    if (!file) return refuse();
    BinaryOutput output(file.get());
    output.Write(header);
    output.Write(json);
    output.Write(binaryHeader);
    if (hasBinaryChunk) {
        output.Write(first->data.data(), first->data.size());
        output.WriteZeros(static_cast<std::size_t>(binaryLength - first->data.size()));
    }
    if (!output.Good() || std::fclose(file.release()) != 0) return refuse();
    return Status();
}

}  // namespace ygltf
