/*
 * Loads the bytes behind a document's buffers from "data:" uris or files, and writes file-backed
 * buffers out again. Both resolve entry points share one loop and differ only in the kind of uri
 * they take and in leniency; the loop also compares each loaded size with byteLength. One helper
 * decides whether a problem ends the call or is passed over. A failure stops the loop at once, and
 * buffers handled before it keep their new bytes.
 */
#include "core/tool/formats/gltf/glTFBuffers.h"

#include <sys/stat.h>

#include "core/tool/formats/gltf/detail/glTFUriPath.h"

namespace ygltf {
namespace {

enum class BufferKinds { All, Embedded, Files };

// Skipped leaves the status untouched and bypasses the size check; Failed means the status already
// holds the reason.
enum class Resolved { Loaded, Skipped, Failed };

// A resource that cannot be used fails the operation with `text` as the
// reason, or is skipped when lenient.
Resolved refuse(bool lenient, Status& status, const std::string& text) {
    if (lenient) return Resolved::Skipped;
    status = Status::Failure(text);
    return Resolved::Failed;
}

Resolved resolveBuffer(glTFBuffer& buffer, const std::string& directory, BufferKinds kinds, bool lenient,
                       Status& status) {
    if (buffer.uri.empty()) return Resolved::Skipped;
    const bool embedded = HasPrefix(buffer.uri, "data:");
    if ((kinds == BufferKinds::Embedded && !embedded) || (kinds == BufferKinds::Files && embedded)) {
        return Resolved::Skipped;
    }
    if (embedded) {
        const std::size_t comma = buffer.uri.find(',');
        if (comma == std::string::npos) return refuse(lenient, status, "could not decode base64 data");
        // Whatever stands before the first comma is ignored. Decoding has no failure of its own: a
        // bad character only shortens the result, which shows up later as a size mismatch.
        buffer.data = DecodeBase64(buffer.uri.substr(comma + 1));
        return Resolved::Loaded;
    }
    // A uri that leaves the directory is never opened. It keeps this list empty and so ends in the
    // same refusal as a missing file.
    std::vector<std::uint8_t> bytes;
    if (detail::IsContainedUri(buffer.uri)) {
        bytes = ReadFileBytes(detail::WithForwardSlashes(detail::UriFilePath(directory, buffer.uri)), true).value();
    }
    // An existing file of zero bytes is refused here too, and buffer.data keeps its old content.
    if (bytes.empty()) {
        return refuse(lenient, status,
                       "could not load binary file " + detail::WithForwardSlashes(directory + buffer.uri));
    }
    buffer.data = std::move(bytes);
    return Resolved::Loaded;
}

Status resolveBuffers(glTF& document, const std::string& directory, BufferKinds kinds, bool lenient) {
    Status status;
    for (const auto& buffer : document.buffers) {
        const Resolved resolved = resolveBuffer(*buffer, directory, kinds, lenient, status);
        if (resolved == Resolved::Failed) return status;
        // The refusal comes last in the condition because it writes the status. A negative
        // byteLength turns into a huge size and cannot match.
        if (resolved == Resolved::Loaded && buffer->data.size() != static_cast<std::size_t>(buffer->byteLength) &&
            refuse(lenient, status, "mismatched buffer size") == Resolved::Failed) {
            return status;
        }
    }
    return status;
}

bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first so that it happens even after a short write, and its result counts
    // because buffered bytes may fail only when flushed.
    return std::fclose(file) == 0 && written;
}

int base64Value(char character) {
    if (character >= 'A' && character <= 'Z') return character - 'A';
    if (character >= 'a' && character <= 'z') return character - 'a' + 26;
    if (character >= '0' && character <= '9') return character - '0' + 52;
    if (character == '+') return 62;
    if (character == '/') return 63;
    return -1;
}

}  // namespace

Status ResolveBuffers(glTF& document, const std::string& directory, bool lenient) {
    return resolveBuffers(document, directory, BufferKinds::All, lenient);
}

Status ResolveBuffersOfKind(glTF& document, const std::string& directory, bool embeddedOnly) {
    return resolveBuffers(document, directory, embeddedOnly ? BufferKinds::Embedded : BufferKinds::Files, false);
}

Status WriteBufferFiles(const glTF& document, const std::string& directory, bool lenient) {
    Status status;
    for (const auto& buffer : document.buffers) {
        if (HasPrefix(buffer->uri, "data:")) continue;
        const std::string path = detail::WithForwardSlashes(detail::UriFilePath(directory, buffer->uri));
        // The containment test must stay on the left: it keeps a file outside the directory from
        // being created or truncated.
        const bool written = detail::IsContainedUri(buffer->uri) && writeWholeFile(path, buffer->data);
        if (!written && refuse(lenient, status, "cannot write file " + path) == Resolved::Failed) return status;
    }
    return status;
}

Result<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, bool lenient) {
    std::vector<std::uint8_t> bytes;
    detail::FileHandle file = detail::OpenFile(path, "rb");
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        if (!lenient) return Status::Failure("could not open file " + path);
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    // Trims the list to what was really read, in case the file shrank after its size was taken.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int held = 0;
    for (char character : text) {
        const int value = base64Value(character);
        if (value < 0) break;
        // Four characters give 24 bits: "TWFu" has the values 19, 22, 5, 46, which form 0x4D616E
        // and leave as 4D 61 6E.
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++held == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            held = 0;
        }
    }
    // Two leftover characters hold 12 bits, of which the low 4 are padding; three hold 18 bits
    // with 2 of padding. "TQ" is 19 and 16, so 1232 >> 4 gives the one byte 0x4D.
    if (held == 2) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (held == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

bool HasPrefix(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace ygltf
