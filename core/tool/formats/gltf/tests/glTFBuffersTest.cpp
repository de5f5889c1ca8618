// Buffers from files and data URIs, buffer files written, base64, and images
// decoded from buffer views, data URIs and files.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/gltf/glTFBuffers.h"
#include "core/tool/formats/gltf/glTFImages.h"
#include "core/tool/formats/gltf/tests/glTFTestFolder.h"
#include "core/tool/util/ImageCodec.h"

using namespace ygltf;

namespace {

// Encodes three bytes at a time into four digits and pads the last group. With one byte left, k <=
// 1 lets two digits through and the rest become '=', so "M" gives "TQ==". With two bytes left
// three digits pass. An empty input gives an empty text.
std::string encodeBase64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to unsigned char keeps bytes of 0x80 and up from being sign-extended into the
        // rest of the group.
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
        for (std::size_t k = 0; k < 4; ++k) text += k <= bytes.size() - i ? alphabet[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

// A 2 x 1 PNG with a half-transparent pixel (which makes the codec choose PNG).
std::string pngBytes() {
    ZKSmartTool::SZKTLRgbaImage image;
    image.width = 2;
    image.height = 1;
    // The high byte of each pixel is its alpha, 0x80 in the second one. It comes back as the
    // eighth decoded byte, which the image test checks.
    image.pixels = {0xFF0000FFu, 0x8000FF00u};
    std::wstring format;
    unsigned char* bytes = nullptr;
    int length = 0;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string.
    EXPECT_TRUE(ZKSmartTool::EncodeImageToMemory(image, format, bytes, length));
    EXPECT_EQ(format, L"png");
    // The encoded bytes arrive in a block that the caller must release with free, so they are
    // copied first.
    std::string encoded(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    std::free(bytes);
    return encoded;
}

// A 1 x 1 Radiance image, uncompressed.
std::string hdrBytes() {
    return std::string("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n") + "\x80\x80\x80\x81";
}

// The declared length is stored as given and not compared with the uri, so a test can build a
// mismatch. Buffer i comes from uris[i], and its data stays empty until something resolves or sets
// it.
std::unique_ptr<glTF> documentWithBuffers(const std::vector<std::pair<std::string, int>>& uris) {
    auto document = DocumentWithBuffer(-1, "");
    for (const auto& [uri, byteLength] : uris) {
        auto buffer = std::make_unique<glTFBuffer>();
        buffer->uri = uri;
        buffer->byteLength = byteLength;
        document->buffers.push_back(std::move(buffer));
    }
    return document;
}

// The reference stays valid when more images are added: the list holds unique_ptrs, so growing it
// moves the pointers and not the images.
glTFImage& addImage(glTF& document, const std::string& uri) {
    document.images.push_back(std::make_unique<glTFImage>());
    document.images.back()->uri = uri;
    return *document.images.back();
}

// One buffer holding `bytes` and one view on it.
void addImageView(glTF& document, const std::string& bytes, int byteStride) {
    auto buffer = std::make_unique<glTFBuffer>();
    buffer->byteLength = static_cast<int>(bytes.size());
    buffer->data = Bytes(bytes);
    document.buffers.push_back(std::move(buffer));
    auto view = std::make_unique<glTFBufferView>();
    view->buffer = static_cast<int>(document.buffers.size()) - 1;
    view->byteLength = static_cast<int>(bytes.size());
    view->byteStride = byteStride;
    document.bufferViews.push_back(std::move(view));
}

}  // namespace

// Digits before the stop still count: two give one byte and three give two, so "TW-Fu" yields "M".
// A single leftover digit holds only 6 bits and yields nothing, as in "TWFuT". Padding and line
// breaks stop the decoding like other foreign characters.
TEST(glTFBase64, DecodesUntilTheFirstCharacterOutsideTheAlphabet) {
    const std::pair<const char*, std::string> cases[] = {
        {"AAAA", std::string(3, '\0')},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWFu\nTWFu", "ManMan"},
        {"TWFuT", "Man"},
        {"TW-Fu", "M"},
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(DecodeBase64(text), Bytes(bytes)) << text;
    EXPECT_FALSE(HasPrefix("data", "data:"));
    EXPECT_TRUE(HasPrefix("data:x", "data:"));
}

TEST(glTFBuffers, DecodesDataUrisAndChecksTheirLength) {
    // The four digits after the comma decode to three zero bytes, so a declared length of 3
    // matches and 4 does not.
    const std::string uri = "data:application/octet-stream;base64,AAAA";
    auto exact = documentWithBuffers({{uri, 3}});
    EXPECT_TRUE(ResolveBuffers(*exact, "", false));
    EXPECT_EQ(exact->buffers[0]->data, Bytes(std::string(3, '\0')));

    struct Case {
        std::string uri;
        int byteLength;
        const char* error;
    };
    const Case failures[] = {
        {uri, 4, "mismatched buffer size"},
        {"data:application/octet-stream;base64", 3, "could not decode base64 data"},
    };
    for (const Case& entry : failures) {
        SCOPED_TRACE(entry.error);
        auto strict = documentWithBuffers({{entry.uri, entry.byteLength}});
        const Status resolved = ResolveBuffers(*strict, "", false);
        EXPECT_FALSE(resolved);
        EXPECT_EQ(resolved.reason(), entry.error);
        // The second uri names neither a type nor an encoding, yet the part after its comma is
        // decoded as base64.
        auto lenient = documentWithBuffers({{entry.uri, entry.byteLength}, {"data:,AAAA", 3}});
        EXPECT_TRUE(ResolveBuffers(*lenient, "", true));
        EXPECT_EQ(lenient->buffers[1]->data.size(), 3u) << "later buffers are still resolved";
    }
    auto lenient = documentWithBuffers({{uri, 4}});
    EXPECT_TRUE(ResolveBuffers(*lenient, "", true));
    EXPECT_EQ(lenient->buffers[0]->data.size(), 3u) << "a mismatched size is kept";
}

TEST(glTFBuffers, LoadsFilesInsideTheDirectoryOnly) {
    glTFTestFolder folder;
    folder.Write("doc/sub/a.bin", "abc");
    folder.Write("outside.bin", "xyz");
    // A backslash in a uri works as a path separator. A buffer with an empty uri is passed over,
    // so the data set on it by hand survives.
    auto document = documentWithBuffers({{"sub\\a.bin", 3}, {"", 0}});
    document->buffers[1]->data = Bytes("kept");
    ASSERT_TRUE(ResolveBuffers(*document, folder.Documents(), false));
    EXPECT_EQ(document->buffers[0]->data, Bytes("abc"));
    EXPECT_EQ(document->buffers[1]->data, Bytes("kept"));

    // The first file is simply absent. The other three paths lead to outside.bin, which exists and
    // has the declared three bytes, so they are refused for where they point: by a direct "..", by
    // one that first enters a subfolder, and by a full path.
    for (const std::string& uri :
         std::vector<std::string>{"missing.bin", "../outside.bin", "sub/../../outside.bin", folder / "outside.bin"}) {
        SCOPED_TRACE(uri);
        auto refused = documentWithBuffers({{uri, 3}});
        const Status resolved = ResolveBuffers(*refused, folder.Documents(), false);
        EXPECT_FALSE(resolved);
        EXPECT_EQ(resolved.reason(), "could not load binary file " + folder.Documents() + uri);
        EXPECT_TRUE(refused->buffers[0]->data.empty());
        EXPECT_TRUE(ResolveBuffers(*refused, folder.Documents(), true));
    }
}

// The last argument picks the kind: true for data URIs, false for files. A buffer of the other
// kind is left as it is, without an error.
TEST(glTFBuffers, ResolvesOneKindAtATime) {
    glTFTestFolder folder;
    folder.Write("doc/a.bin", "abc");
    auto document = documentWithBuffers({{"data:,AAAA", 3}, {"a.bin", 3}});
    ASSERT_TRUE(ResolveBuffersOfKind(*document, folder.Documents(), true));
    EXPECT_EQ(document->buffers[0]->data.size(), 3u);
    EXPECT_TRUE(document->buffers[1]->data.empty());
    // Cleared so that the next call would give itself away if it decoded the data URI as well.
    document->buffers[0]->data.clear();
    ASSERT_TRUE(ResolveBuffersOfKind(*document, folder.Documents(), false));
    EXPECT_TRUE(document->buffers[0]->data.empty());
    EXPECT_EQ(document->buffers[1]->data, Bytes("abc"));

    auto noComma = documentWithBuffers({{"data:", 3}});
    const Status resolved = ResolveBuffersOfKind(*noComma, "", true);
    EXPECT_FALSE(resolved);
    EXPECT_EQ(resolved.reason(), "could not decode base64 data");
}

TEST(glTFBuffers, WritesBufferFilesAndReportsEveryFailure) {
    glTFTestFolder folder;
    auto document = documentWithBuffers({{"a.bin", 3}});
    document->buffers[0]->data = Bytes("abc");
    ASSERT_TRUE(WriteBufferFiles(*document, folder.Documents(), false));
    EXPECT_EQ(folder.Read("doc/a.bin"), "abc");

    struct Case {
        std::string directory;
        std::string uri;
    };
    // The first uri leaves the folder, the second names no file, and the third needs a folder that
    // is not created. On Linux /dev/full opens but refuses data as if the disk were full, so the
    // last case fails in the writing and not in the opening.
    const Case failures[] = {
        {folder.Documents(), "../escaped.bin"},
        {folder.Documents(), ""},
        {folder.Documents(), "missing/a.bin"},
        {"/dev/", "full"},
    };
    for (const Case& entry : failures) {
        SCOPED_TRACE(entry.uri);
        auto failing = documentWithBuffers({{entry.uri, 3}});
        failing->buffers[0]->data = Bytes("abc");
        const Status strict = WriteBufferFiles(*failing, entry.directory, false);
        EXPECT_FALSE(strict);
        // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
        // rest of the message open.
        EXPECT_EQ(strict.reason().rfind("cannot write file " + entry.directory, 0), 0u) << strict.reason();
        const Status lenient = WriteBufferFiles(*failing, entry.directory, true);
        EXPECT_TRUE(lenient);
        EXPECT_TRUE(lenient.reason().empty());
    }
    // The first failing case would have put the file here, one level above the document folder.
    EXPECT_FALSE(folder.Exists("escaped.bin"));

    // An embedded buffer travels in its uri: nothing to write, nothing failed.
    auto embedded = documentWithBuffers({{"data:,AAAA", 3}});
    EXPECT_TRUE(WriteBufferFiles(*embedded, folder.Documents(), false));
}

TEST(glTFBuffers, ReadFileBytesReportsWhatCannotBeOpened) {
    glTFTestFolder folder;
    folder.Write("doc/a.bin", "abc");
    EXPECT_EQ(ReadFileBytes(folder / "doc/a.bin", false).value(), Bytes("abc"));
    // A folder is reported in the same way as a missing file, and lenient reading turns both into
    // empty data.
    for (const std::string& path : {folder / "doc/missing.bin", folder / "doc"}) {
        const auto strict = ReadFileBytes(path, false);
        EXPECT_FALSE(strict);
        EXPECT_EQ(strict.reason(), "could not open file " + path);
        const auto lenient = ReadFileBytes(path, true);
        ASSERT_TRUE(lenient);
        EXPECT_TRUE(lenient.value().empty());
    }
}

TEST(glTFImages, DecodesEmbeddedAndFileImages) {
    glTFTestFolder folder;
    const std::string png = pngBytes();
    folder.Write("doc/tex/a.png", png);
    folder.Write("doc/tex/a.hdr", hdrBytes());
    auto document = DocumentWithBuffer(-1, "");
    // Three bytes of padding in front make the result depend on the view's offset; with the offset
    // ignored, the data would start with "pad" and not be a PNG.
    addImageView(*document, "pad" + png, 0);
    document->bufferViews[0]->byteOffset = 3;
    document->bufferViews[0]->byteLength = static_cast<int>(png.size());
    glTFImage& fromView = addImage(*document, "");
    fromView.bufferView = 0;
    fromView.mimeType = glTFImageMimeType::ImagePng;
    // The uri calls PNG data a JPEG and still decodes, so the stated type need not match the
    // bytes.
    addImage(*document, "data:image/jpeg;base64," + encodeBase64(png));
    addImage(*document, "tex\\a.png");
    addImage(*document, "tex/a.hdr");

    const Status decoded = DecodeImages(*document, folder.Documents(), false);
    ASSERT_TRUE(decoded) << decoded.reason();
    // The first three images are the same PNG: 2 x 1 pixels of 4 channels make 8 bytes, and byte 7
    // is the second pixel's alpha.
    for (int i = 0; i < 3; ++i) {
        const glTFImageData& data = document->images[i]->data;
        EXPECT_EQ(data.width, 2);
        EXPECT_EQ(data.height, 1);
        EXPECT_EQ(data.components, 4);
        ASSERT_EQ(data.bytes.size(), 8u);
        EXPECT_EQ(data.bytes[7], 0x80);
    }
    const glTFImageData& hdr = document->images[3]->data;
    EXPECT_EQ(hdr.components, 3);
    EXPECT_EQ(hdr.floats.size(), 3u);
    EXPECT_TRUE(hdr.bytes.empty());
}

TEST(glTFImages, ReportsEachFailure) {
    glTFTestFolder folder;
    const std::string png = pngBytes();
    // A real PNG outside the document folder, so its refusal comes from the path and not from the
    // content.
    folder.Write("outside.png", png);
    struct Case {
        const char* name;
        std::string uri;
        int view;  // -1: none; 0: view without stride, 1: view with stride 4, 2: no buffer, 3: beyond its buffer
        glTFImageMimeType mimeType;
        std::string error;
    };
    const Case cases[] = {
        {"stride", "", 1, glTFImageMimeType::ImagePng, "invalid image buffer view"},
        {"no buffer", "", 2, glTFImageMimeType::ImagePng, "invalid image buffer view"},
        {"beyond its buffer", "", 3, glTFImageMimeType::ImagePng, "invalid image buffer view"},
        {"no mime type", "", 0, glTFImageMimeType::NotSet, "unsupported image format"},
        {"no comma", "data:image/png;base64", -1, glTFImageMimeType::NotSet, "could not decode base64 data"},
        {"hdr", "data:image/hdr;base64,AAAA", -1, glTFImageMimeType::NotSet,
         "unsupported embedded image format data:image/hdr;base64"},
        {"not an image", "data:image/png;base64,AAAA", -1, glTFImageMimeType::NotSet,
         "cannot load image from memory"},
        {"missing file", "tex/none.png", -1, glTFImageMimeType::NotSet,
         "cannot load image " + folder.Documents() + "tex/none.png"},
        {"outside the folder", "../outside.png", -1, glTFImageMimeType::NotSet,
         "cannot load image " + folder.Documents() + "../outside.png"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        auto document = DocumentWithBuffer(-1, "");
        addImageView(*document, png, 0);
        addImageView(*document, png, 4);
        addImageView(*document, png, 0);
        document->bufferViews[2]->buffer = -1;
        addImageView(*document, png, 0);
        // The length still covers the whole PNG, so an offset of 1 ends the view one byte past the
        // buffer.
        document->bufferViews[3]->byteOffset = 1;
        glTFImage& image = addImage(*document, entry.uri);
        image.bufferView = entry.view;
        image.mimeType = entry.mimeType;
        // A stale width, which must be gone even when the decoding fails.
        image.data.width = 9;
        addImage(*document, "data:image/png;base64," + encodeBase64(png));

        const Status strict = DecodeImages(*document, folder.Documents(), false);
        EXPECT_FALSE(strict);
        EXPECT_EQ(strict.reason(), entry.error);
        EXPECT_TRUE(DecodeImages(*document, folder.Documents(), true));
        EXPECT_EQ(document->images[0]->data.width, 0) << "the data is reset first";
        EXPECT_EQ(document->images[1]->data.width, 2) << "later images are still decoded";
    }

    // A buffer view beyond the document's list fails, lenient or not.
    auto beyond = DocumentWithBuffer(-1, "");
    addImage(*beyond, "").bufferView = 9;
    for (const bool lenient : {false, true}) {
        const Status decoded = DecodeImages(*beyond, folder.Documents(), lenient);
        EXPECT_FALSE(decoded);
        EXPECT_EQ(decoded.reason(), "invalid vector<T> subscript");
    }
}

TEST(glTFImages, EmbeddedOnlyLeavesFileImagesAlone) {
    auto document = DocumentWithBuffer(-1, "");
    glTFImage& file = addImage(*document, "tex/none.png");
    file.data.width = 7;
    addImage(*document, "data:image/png;base64," + encodeBase64(pngBytes()));
    // The file named above does not exist, and the call still succeeds. Its image is not even
    // reset: the width stays 7, where DecodeImages would set it to 0.
    const Status decoded = DecodeEmbeddedImages(*document);
    ASSERT_TRUE(decoded) << decoded.reason();
    EXPECT_EQ(file.data.width, 7);
    EXPECT_EQ(document->images[1]->data.width, 2);
}
