/*
 * Fills the pixel data of a document's images, one after another, through a decoder object that
 * lives for a single call. Each image is first gathered as encoded bytes, from a buffer view, a
 * data URI or a file, and then handed to the image codec. Buffer views are read from memory, so
 * the buffers must be loaded before the images are decoded. Failures pass through one place that
 * either skips the image or records the status that ends the loop.
 */
#include "core/tool/formats/gltf/glTFImages.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "core/tool/formats/gltf/detail/glTFUriPath.h"
#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/util/ImageCodec.h"

namespace ygltf {
namespace {

// Decoder choice of a "data:" header: the last of these words that occurs in
// it names the format.
std::string fakeNameOfHeader(const std::string& header) {
    // Stays empty when no word occurs. "data:image/png;base64" gives "fake.png"; "hdr" is tested
    // last, so it wins over any other match.
    std::string name;
    for (const char* word : {"png", "jpg", "jpeg", "tga", "ppm", "hdr"}) {
        if (header.find(word) != std::string::npos) name = std::string("fake.") + word;
    }
    return name;
}

bool isFloatImageName(const std::string& name) {
    const std::string extension = ZKSmartTool::GetImageExtName(name);
    return extension == ".hdr" || extension == ".exr";
}

// Keeps references to the document and the directory, so both must outlive the decoder; the entry
// points use it within one expression.
class ImageDecoder {
public:
    ImageDecoder(glTF& document, const std::string& directory, bool embeddedOnly, bool lenient)
        : m_document(document), m_directory(directory), m_embeddedOnly(embeddedOnly), m_lenient(lenient) {}

    Status DecodeAll() {
        for (const auto& image : m_document.images) {
            // A buffer view takes precedence over the uri when an image has both.
            const bool embedded = image->bufferView >= 0 || HasPrefix(image->uri, "data:");
            if (m_embeddedOnly && !embedded) continue;
            // Old pixels are dropped only after the filter above, so an image skipped in lenient
            // mode ends up empty instead of keeping stale data.
            image->data = glTFImageData();
            const bool decoded = embedded ? decodeEmbedded(*image) : decodeFile(*image);
            // The first failure stops the loop; later images keep whatever data they had.
            if (!decoded) return m_status;
        }
        return m_status;
    }

private:
    // The image is left undecoded; false when that fails the whole call.
    bool refuse(const std::string& text) {
        // True means "carry on", not "decoded": the image data simply stays empty.
        if (m_lenient) return true;
        return fail(text);
    }

    bool fail(const std::string& text) {
        m_status = Status::Failure(text);
        return false;
    }

    bool decodeEmbedded(glTFImage& image) {
        std::vector<std::uint8_t> encoded;
        if (image.bufferView >= 0) {
            const Result<glTFBufferView*> view = m_document.find<glTFBufferView>(image.bufferView);
            // A bad index goes to fail, not refuse, so lenient mode does not hide it.
            if (!view) return fail(view.reason());
            const Result<glTFBuffer*> buffer = m_document.find<glTFBuffer>(view.value()->buffer);
            if (!buffer) return fail(buffer.reason());
            // The range must lie inside the buffer's bytes.
            const glTFBufferView& range = *view.value();
            const glTFBuffer* bytes = buffer.value();
            // Negative values are ruled out before the casts, which would turn them into huge
            // sizes. With 12 bytes of data, offset 8 and length 4 pass, while length 5 reaches 13
            // and is refused. A stride is refused because the encoded image is copied as one
            // contiguous run.
            if (!bytes || range.byteStride != 0 || range.byteOffset < 0 || range.byteLength < 0 ||
                static_cast<std::size_t>(range.byteOffset) + static_cast<std::size_t>(range.byteLength) >
                    bytes->data.size()) {
                return refuse("invalid image buffer view");
            }
            if (image.mimeType != glTFImageMimeType::ImagePng && image.mimeType != glTFImageMimeType::ImageJpeg) {
                return refuse("unsupported image format");
            }
            const auto begin = bytes->data.begin() + range.byteOffset;
            encoded.assign(begin, begin + range.byteLength);
        } else {
            const std::size_t comma = image.uri.find(',');
            if (comma == std::string::npos) return refuse("could not decode base64 data");
            const std::string header = image.uri.substr(0, comma);
            // Embedded images go only to the 8-bit decoder, so a header that names a
            // floating-point format is turned away before decoding.
            if (isFloatImageName(fakeNameOfHeader(header))) return refuse("unsupported embedded image format " + header);
            encoded = DecodeBase64(image.uri.substr(comma + 1));
        }
        // The codec takes an int length. Larger input is not passed on, leaving the bytes empty so
        // that the check below reports it.
        if (encoded.size() <= INT_MAX) {
            glTFImageData& data = image.data;
            data.bytes = ZKSmartTool::DecodeImage8(encoded.data(), static_cast<int>(encoded.size()), &data.width,
                                                   &data.height, &data.components);
        }
        return !image.data.bytes.empty() || refuse("cannot load image from memory");
    }

    bool decodeFile(glTFImage& image) {
        const std::string path = detail::WithForwardSlashes(detail::UriFilePath(m_directory, image.uri));
        std::vector<std::uint8_t> encoded;
        // A uri that fails the containment test is never opened; its empty byte list leads to the
        // same error as an undecodable file.
        if (detail::IsContainedUri(image.uri)) encoded = ReadFileBytes(path, true).value();
        if (!encoded.empty() && encoded.size() <= INT_MAX) {
            glTFImageData& data = image.data;
            const int length = static_cast<int>(encoded.size());
            if (isFloatImageName(path)) {
                data.floats =
                    ZKSmartTool::DecodeImageFloat(encoded.data(), length, &data.width, &data.height, &data.components);
            } else {
                data.bytes =
                    ZKSmartTool::DecodeImage8(encoded.data(), length, &data.width, &data.height, &data.components);
            }
        }
        // Only one of the two arrays is filled, depending on the extension, so either one being
        // non-empty counts as success.
        return !image.data.bytes.empty() || !image.data.floats.empty() || refuse("cannot load image " + path);
    }

    glTF& m_document;
    const std::string& m_directory;
    bool m_embeddedOnly;
    bool m_lenient;
    Status m_status;
};

}  // namespace

Status DecodeImages(glTF& document, const std::string& directory, bool lenient) {
    return ImageDecoder(document, directory, false, lenient).DecodeAll();
}

Status DecodeEmbeddedImages(glTF& document) {
    // The temporary empty directory lasts until DecodeAll returns, which the stored reference
    // relies on.
    return ImageDecoder(document, std::string(), true, false).DecodeAll();
}

}  // namespace ygltf
