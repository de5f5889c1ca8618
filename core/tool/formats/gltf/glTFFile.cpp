/*
 * Moves whole documents between disk and memory, leaving JSON mapping to the document reader and
 * writer and GLB parsing to the stream reader. The JSON text is complete before the output file is
 * opened, so a document that cannot be converted leaves an existing file untouched.
 */
#include "core/tool/formats/gltf/glTFFile.h"

#include <fstream>

#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

namespace ygltf {

Result<std::unique_ptr<glTF>> ReadGltfText(const std::string& fileName) {
    std::ifstream file(detail::WithForwardSlashes(fileName));
    nlohmann::json value;
    try {
        // One value is read; whatever follows it is left unread.
        if (file) file >> value;
    } catch (const nlohmann::json::parse_error&) {
        // A file that did not open has already failed the stream; a parse error is turned into the
        // same state, so one check covers both.
        file.setstate(std::ios::failbit);
    }
    if (!file) return Status::Failure("could not load json");
    auto document = std::make_unique<glTF>();
    glTFReadPath path;
    if (!ReadDocument(*document, value, path)) return Status::Failure("error parsing gltf at " + path.Text());
    return document;
}

Status WriteGltfText(const std::string& fileName, const glTF& document) {
    const Result<nlohmann::json> value = DocumentJson(document);
    if (!value) return value.status();
    const std::string text = value->dump(2);
    detail::FileHandle file = detail::OpenFile(fileName, "wt");
    // The close is tested too, because buffered bytes may fail only when flushed. release() keeps
    // the handle from closing the file twice.
    const bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                         std::fclose(file.release()) == 0;
    if (!written) return Status::Failure("cannot write file " + fileName);
    return WriteBufferFiles(document, DirectoryOfPath(fileName), false);
}

Result<std::unique_ptr<glTF>> ReadGltfBinaryFile(const std::string& fileName) {
    glTFFileHandle file = detail::OpenFile(fileName, "rb");
    if (!file) return Status::Failure("could not load binary file");
    return ReadGlbStream(std::move(file), DirectoryOfPath(fileName), glTFGlbReadOptions(), nullptr);
}

std::string DirectoryOfPath(const std::string& fileName) {
    std::size_t separator = fileName.rfind('/');
    // Backslashes count only when there is no slash at all: "a/b\c.gltf" gives "a/".
    if (separator == std::string::npos) separator = fileName.rfind('\\');
    return separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
}

}  // namespace ygltf
