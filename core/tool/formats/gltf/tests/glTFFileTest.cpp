// GLB, b3dm and text glTF files: the bytes written, the headers read and every
// failure text.
#include <cstdio>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTFDocumentWriter.h"
#include "core/tool/formats/gltf/glTFFile.h"
#include "core/tool/formats/gltf/tests/glTFTestFolder.h"

using namespace ygltf;
using nlohmann::json;

namespace {


// Gives the text a JSON chunk should hold before its padding. The tests call it after writing,
// because WriteGltfBinary clears the first buffer's uri in the document it is given; text taken
// earlier could still contain that uri.
std::string compactJson(const glTF& document) {
    json value;
    WriteDocument(document, value);
    return value.dump();
}

// A GLB version 2 made by hand; the chunk lengths are the given texts' own.
std::string glbBytes(const std::string& jsonText, const std::string& binary) {
    // The first word is the GLB magic, whose little-endian bytes read glTF. The 28 bytes added to
    // the texts are the 12-byte file header and two 8-byte chunk headers. Nothing is padded here,
    // so a caller that wants aligned chunks must pass texts of suitable length. The explicit
    // length 4 keeps the zero byte that ends the BIN tag.
    return LittleEndianWord(0x46546C67) + LittleEndianWord(2) +
           LittleEndianWord(28 + jsonText.size() + binary.size()) + LittleEndianWord(jsonText.size()) + "JSON" +
           jsonText + LittleEndianWord(binary.size()) + std::string("BIN\0", 4) + binary;
}

// A GLB version 2 of a JSON chunk alone.
std::string glbWithoutBinaryChunk(const std::string& jsonText) {
    // 20 is the 12-byte file header plus one 8-byte chunk header. The total ends with the JSON,
    // which tells the reader that no further chunk follows.
    return LittleEndianWord(0x46546C67) + LittleEndianWord(2) + LittleEndianWord(20 + jsonText.size()) +
           LittleEndianWord(jsonText.size()) + "JSON" + jsonText;
}

// These 56 characters are a multiple of four, so the chunk needs no padding. The buffer has no
// uri, and its byteLength matches the four bytes "abcd" that most callers put in the binary chunk.
const std::string kBufferJson = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4}]})";

// The document is null after a failure. Success has to be judged by the document and not by the
// error, since some failures carry an empty text.
struct ReadResult {
    std::unique_ptr<glTF> document;
    std::string error;
};

// The same file is overwritten on every call. B3dm bytes also go through this .glb name, which
// works because the reader tells the formats apart by their first bytes. Relative buffer uris are
// looked up in the doc folder.
ReadResult readBinary(const glTFTestFolder& folder, const std::string& bytes) {
    folder.Write("doc/file.glb", bytes);
    Result<std::unique_ptr<glTF>> read = ReadGltfBinaryFile(folder / "doc/file.glb");
    ReadResult result;
    if (read)
        result.document = std::move(read).value();
    else
        result.error = read.reason();
    return result;
}

// Seven words make 28 bytes: magic, version, total length and the four table lengths. The total
// length is left at 0, and files with this header still read, so the tests do not depend on that
// field.
std::string b3dmHeader(std::uint32_t version, std::uint32_t featureJson, std::uint32_t featureBinary,
                       std::uint32_t batchJson, std::uint32_t batchBinary) {
    return "b3dm" + LittleEndianWord(version) + LittleEndianWord(0) + LittleEndianWord(featureJson) +
           LittleEndianWord(featureBinary) + LittleEndianWord(batchJson) + LittleEndianWord(batchBinary);
}

}  // namespace

TEST(glTFGlbWriter, PadsJsonWithSpacesAndBinaryWithZeros) {
    glTFTestFolder folder;
    // Generators of 0 to 3 characters give every JSON length modulo 4.
    for (const char* generator : {"", "g", "gg", "ggg"}) {
        SCOPED_TRACE(generator);
        auto document = DocumentWithBuffer(10, "0123456789");
        document->asset->generator = generator;
        // A uri left from an earlier save has to disappear, because the first buffer now lives in
        // the binary chunk.
        document->buffers[0]->uri = "old.bin";
        ASSERT_TRUE(WriteGltfBinary(folder / "doc/out.glb", *document, false));
        EXPECT_TRUE(document->buffers[0]->uri.empty());

        const std::string jsonText = compactJson(*document);
        // Rounds up to a multiple of four: 57 gives 60 / 4 * 4 = 60, while 60 gives 63 / 4 * 4 =
        // 60 and stays as it is.
        const std::size_t padded = (jsonText.size() + 3) / 4 * 4;
        const std::string bytes = folder.Read("doc/out.glb");
        // The 10 data bytes take 12 in the file, after 28 bytes of headers and the padded JSON.
        ASSERT_EQ(bytes.size(), 28 + padded + 12);
        EXPECT_EQ(bytes.substr(0, 4), "glTF");
        EXPECT_EQ(WordAt(bytes, 4), 2u);
        EXPECT_EQ(WordAt(bytes, 8), bytes.size());
        EXPECT_EQ(WordAt(bytes, 12), padded);
        EXPECT_EQ(bytes.substr(16, 4), "JSON");
        EXPECT_EQ(bytes.substr(20, padded), jsonText + std::string(padded - jsonText.size(), ' '));
        EXPECT_EQ(jsonText.find("uri"), std::string::npos);
        // The chunk length counts its padding, so it is 12 here although the buffer holds 10
        // bytes.
        EXPECT_EQ(WordAt(bytes, 20 + padded), 12u);
        EXPECT_EQ(bytes.substr(24 + padded, 4), std::string("BIN\0", 4));
        // The length is given explicitly because the two padding zeros would otherwise end the
        // text.
        EXPECT_EQ(bytes.substr(28 + padded), std::string("0123456789\0\0", 12));
    }
}

TEST(glTFGlbWriter, WritesEmptyHierarchyB3dmWithGlbOnEightByteBoundary) {
    glTFTestFolder folder;
    auto document = DocumentWithBuffer(4, "abcd");
    ASSERT_TRUE(WriteGltfBinary(folder / "doc/out.b3dm", *document, true));
    const std::string bytes = folder.Read("doc/out.b3dm");
    EXPECT_EQ(bytes.substr(0, 4), "b3dm");
    EXPECT_EQ(WordAt(bytes, 4), 1u);
    EXPECT_EQ(WordAt(bytes, 8), bytes.size());
    // The feature table's JSON has 18 characters. After the 28-byte header it would end at 46, so
    // two spaces bring it to 48, a multiple of eight, where the GLB begins. The other three table
    // lengths are 0.
    EXPECT_EQ(WordAt(bytes, 12), 20u);
    EXPECT_EQ(WordAt(bytes, 16), 0u);
    EXPECT_EQ(WordAt(bytes, 20), 0u);
    EXPECT_EQ(WordAt(bytes, 24), 0u);
    EXPECT_EQ(bytes.substr(28, 20), R"({"BATCH_LENGTH":0}  )");
    EXPECT_EQ(bytes.substr(48, 4), "glTF");
}

// The GLB of a tile starts and ends on an 8-byte boundary: the JSON chunk
// takes the padding as spaces, the binary chunk exceeds its buffer by 3 bytes
// at most; every other byte is the one an unpadded GLB would have.
TEST(glTFGlbWriter, PadsTheJsonChunkOfATileToEightBytes) {
    glTFTestFolder folder;
    struct Case {
        const char* generator;
        int byteLength;
        std::string data;
    };
    // The data sizes leave different remainders modulo 8, and the longer generator changes the
    // JSON length. Sizes -1 and 0 cover the GLB without a binary chunk, whose end must be aligned
    // by the JSON padding alone.
    const Case cases[] = {
        {"", 4, "abcd"}, {"gggg", 4, "abcd"}, {"", 8, "abcdefgh"}, {"gggg", 8, "abcdefgh"},
        {"", 2, "ab"},   {"gggg", 6, "abcdef"}, {"", -1, ""},      {"gggg", -1, ""},
        {"", 0, ""},     {"gggg", 0, ""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.generator) + " " + std::to_string(entry.byteLength));
        auto document = DocumentWithBuffer(entry.byteLength, entry.data);
        document->asset->generator = entry.generator;
        ASSERT_TRUE(WriteGltfBinary(folder / "doc/out.b3dm", *document, true));
        const std::string bytes = folder.Read("doc/out.b3dm");
        ASSERT_EQ(WordAt(bytes, 8), bytes.size());
        EXPECT_EQ(bytes.size() % 8, 0u);

        // The GLB starts after the 28-byte header, the feature table's JSON and the batch table's
        // JSON. The two binary table lengths are not added, as the writer stores no binary tables.
        const std::size_t glb = 28 + WordAt(bytes, 12) + WordAt(bytes, 20);
        ASSERT_EQ(glb % 8, 0u);
        // The GLB carries its own total length 8 bytes from its start, and it must reach exactly
        // to the end of the tile.
        EXPECT_EQ(WordAt(bytes, glb + 8), bytes.size() - glb);
        const std::string jsonText = compactJson(*document);
        const std::uint32_t jsonLength = WordAt(bytes, glb + 12);
        EXPECT_EQ(jsonLength % 4, 0u);
        // Padding to four bytes needs up to 3 spaces, and reaching the 8-byte end can need 4 more.
        // With 57 characters and 4 data bytes the GLB is 28 + 64 + 4 = 96 bytes long, which takes
        // 7 spaces; with 8 data bytes, 60 characters are enough, as 28 + 60 + 8 is also 96.
        EXPECT_LT(jsonLength - jsonText.size(), 8u);
        EXPECT_EQ(bytes.substr(glb + 20, jsonLength), jsonText + std::string(jsonLength - jsonText.size(), ' '));
        const std::size_t binaryChunk = glb + 20 + jsonLength;
        if (entry.data.empty()) {
            EXPECT_EQ(binaryChunk, bytes.size()) << "no binary chunk";
        } else {
            EXPECT_EQ(bytes.substr(binaryChunk + 4, 4), std::string("BIN\0", 4));
            const std::uint32_t binaryLength = WordAt(bytes, binaryChunk);
            // The binary chunk is rounded to four bytes only, so 2 data bytes take 4 and 6 take 8.
            // What is still lacking to a multiple of eight is made up in the JSON chunk.
            EXPECT_EQ(binaryLength, (entry.data.size() + 3) / 4 * 4);
            EXPECT_EQ(binaryChunk + 8 + binaryLength, bytes.size());
            EXPECT_EQ(bytes.substr(binaryChunk + 8), entry.data + std::string(binaryLength - entry.data.size(), '\0'));
        }
        const auto read = ReadGltfBinaryFile(folder / "doc/out.b3dm");
        ASSERT_TRUE(read) << read.reason();
    }
}

// Nothing to store: the binary chunk is left out.
TEST(glTFGlbWriter, LeavesTheBinaryChunkOutWhenTheFirstBufferIsEmpty) {
    glTFTestFolder folder;
    for (const int byteLength : {-1, 0}) {
        SCOPED_TRACE(byteLength);
        auto document = DocumentWithBuffer(byteLength, "");
        ASSERT_TRUE(WriteGltfBinary(folder / "doc/out.glb", *document, false));
        const std::string jsonText = compactJson(*document);
        const std::size_t padded = (jsonText.size() + 3) / 4 * 4;
        // Compares the whole file, so the total length in the header must also leave out the 8
        // bytes of a binary chunk header.
        EXPECT_EQ(folder.Read("doc/out.glb"), glbWithoutBinaryChunk(jsonText + std::string(padded - jsonText.size(), ' ')));
    }
}

TEST(glTFGlbWriter, CarriesBatchInfoIntoTablesAndKeepsTheCallersExtras) {
    glTFTestFolder folder;
    auto document = DocumentWithBuffer(4, "abcd");
    // The fraction shows that the count is cut, not rounded: BATCH_LENGTH becomes 12, while the
    // batch table keeps 12.9 as given.
    const json batchInfo = {{"instancesLength", 12.9}, {"classIds", {0, 0}}};
    document->asset->extras = {{"batchInfo", batchInfo}, {"other", 1}};
    // A copy to compare with after the write: the extras are kept out of the GLB's JSON, but the
    // caller's document must not lose them.
    const json extrasBefore = document->asset->extras;
    ASSERT_TRUE(WriteGltfBinary(folder / "doc/out.b3dm", *document, true));
    EXPECT_EQ(document->asset->extras, extrasBefore);

    const std::string bytes = folder.Read("doc/out.b3dm");
    const std::uint32_t featureLength = WordAt(bytes, 12);
    const std::uint32_t batchLength = WordAt(bytes, 20);
    // The feature table is padded together with the 28-byte header before it. It therefore ends on
    // a multiple of eight, and the batch table after it needs a length that is itself a multiple
    // of eight.
    EXPECT_EQ((28 + featureLength) % 8, 0u);
    EXPECT_EQ(batchLength % 8, 0u);
    EXPECT_EQ(json::parse(bytes.substr(28, featureLength)), json({{"BATCH_LENGTH", 12}}));
    EXPECT_EQ(json::parse(bytes.substr(28 + featureLength, batchLength)),
              json({{"extensions", {{"3DTILES_batch_table_hierarchy", batchInfo}}}}));
    const std::size_t glb = 28 + featureLength + batchLength;
    EXPECT_EQ(glb % 8, 0u);
    EXPECT_EQ(bytes.substr(glb, 4), "glTF");
    EXPECT_EQ(bytes.find("other"), std::string::npos) << "asset extras belong to the tables only";

    auto read = ReadGltfBinaryFile(folder / "doc/out.b3dm");
    ASSERT_TRUE(read) << read.reason();
    // Only the batch info survives the round trip, since the tables have no place for the other
    // entry of the extras.
    EXPECT_EQ(read.value()->asset->extras, json({{"batchInfo", batchInfo}}));
}

TEST(glTFGlbWriter, RefusesABadBatchInfoWithTheJsonLibrarysReason) {
    glTFTestFolder folder;
    auto missingLength = DocumentWithBuffer(4, "abcd");
    // The batch info lacks instancesLength, from which the feature table's count is taken.
    missingLength->asset->extras = {{"batchInfo", {{"classIds", {0}}}}};
    const Status missing = WriteGltfBinary(folder / "doc/a.b3dm", *missingLength, true);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.reason().find("type_error"), std::string::npos) << missing.reason();
    auto textExtras = DocumentWithBuffer(4, "abcd");
    // Extras that are a text cannot be searched for a batchInfo key. The JSON library's exception
    // has to come back as a reason and must not leave the writer.
    textExtras->asset->extras = "text";
    const Status text = WriteGltfBinary(folder / "doc/b.b3dm", *textExtras, true);
    EXPECT_FALSE(text);
    EXPECT_NE(text.reason().find("type_error"), std::string::npos) << text.reason();
    // A refused document must not leave a file behind, not even an empty one.
    EXPECT_FALSE(folder.Exists("doc/a.b3dm"));
    EXPECT_FALSE(folder.Exists("doc/b.b3dm"));
}

TEST(glTFGlbWriter, WritesADocumentWithoutBuffersAsAReadableFile) {
    glTFTestFolder folder;
    for (const bool asB3dm : {false, true}) {
        // The size -1 gives a document that reads back with no buffers at all, which is checked
        // below for both containers.
        auto document = DocumentWithBuffer(-1, "");
        const std::string name = folder / (asB3dm ? "doc/empty.b3dm" : "doc/empty.glb");
        ASSERT_TRUE(WriteGltfBinary(name, *document, asB3dm));
        auto read = ReadGltfBinaryFile(name);
        ASSERT_TRUE(read) << read.reason();
        EXPECT_TRUE(read.value()->buffers.empty());
    }
}

TEST(glTFGlbWriter, RefusesWhatItCannotWrite) {
    glTFTestFolder folder;
    struct Case {
        const char* name;
        std::unique_ptr<glTF> document;
        std::string fileName;
    };
    // A byteLength of 3 is padded to 4, so 5 data bytes cannot fit the chunk. The last case uses
    // the Linux device /dev/full, which can be opened but fails writes as if the disk were full,
    // so the error comes after a successful open.
    Case cases[] = {
        {"no asset", DocumentWithBuffer(4, "abcd"), folder / "doc/a.glb"},
        {"data beyond the padded length", DocumentWithBuffer(3, "abcde"), folder / "doc/b.glb"},
        {"folder missing", DocumentWithBuffer(4, "abcd"), folder / "missing/c.glb"},
        {"short write", DocumentWithBuffer(4, "abcd"), "/dev/full"},
    };
    // Removed here because the helper builds its document with an asset.
    cases[0].document->asset.reset();
    for (Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Status written = WriteGltfBinary(entry.fileName, *entry.document, false);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.reason(), "could not write binary file");
    }
    // The first two cases are faults of the document itself, so they must be found without leaving
    // a file.
    EXPECT_FALSE(folder.Exists("doc/a.glb"));
    EXPECT_FALSE(folder.Exists("doc/b.glb"));
}

TEST(glTFGlbReader, ReportsEachFailure) {
    glTFTestFolder folder;
    const std::string binChunk = LittleEndianWord(4) + std::string("BIN\0", 4) + "abcd";
    // Its header promises 28 + 56 + 4 = 88 bytes. Cut to 20 + 56 = 76, it ends right after the
    // JSON chunk, so the cases below that cut it there are truncated files and not valid GLBs
    // without a binary chunk.
    const std::string glb = glbBytes(kBufferJson, "abcd");
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Several headers have a total length of 0, because the fault in question is reported
    // regardless of it. The very large chunk lengths must end in the same text as any short read.
    // A b3dm inside a b3dm fails at the magic where a GLB is expected. The version 1 case claims
    // 10 bytes in total, though its 20-byte header and 2 bytes of JSON already need 22.
    const Case cases[] = {
        {"two bytes", "gl", "could not read binary file"},
        {"unknown magic", "abcd" + LittleEndianWord(2), "corrupted glb format"},
        {"version 3", "glTF" + LittleEndianWord(3) + LittleEndianWord(0), "unsupported glb version"},
        {"first chunk not JSON", "glTF" + LittleEndianWord(2) + LittleEndianWord(0) + LittleEndianWord(0) + "BIN ",
         "corrupt binary format"},
        {"second chunk not BIN", glb.substr(0, 20 + kBufferJson.size()) + LittleEndianWord(0) + "JSON",
         "corrupt binary format"},
        {"no binary chunk", glb.substr(0, 20 + kBufferJson.size()), "could not read binary file"},
        {"JSON chunk longer than the file",
         "glTF" + LittleEndianWord(2) + LittleEndianWord(0) + LittleEndianWord(0xFFFFFFF0) + "JSON{}",
         "could not read binary file"},
        {"binary chunk longer than the file",
         glb.substr(0, 20 + kBufferJson.size()) + LittleEndianWord(0x7FFFFFFF) + std::string("BIN\0", 4),
         "could not read binary file"},
        {"JSON does not parse", glbBytes("{\"asset\":", "abcd"), "could not load json"},
        {"JSON followed by more than whitespace", glbBytes(kBufferJson + " x", "abcd"), "could not load json"},
        {"b3dm version 2", b3dmHeader(2, 0, 0, 0, 0) + glb, "unsupported b3dm version"},
        {"b3dm header cut short", "b3dm" + LittleEndianWord(1) + LittleEndianWord(0), "could not read binary file"},
        {"b3dm batch table beyond the file", b3dmHeader(1, 0, 0, 0x1000, 0) + "{}", "could not read binary file"},
        {"b3dm inside a b3dm", b3dmHeader(1, 0, 0, 0, 0) + b3dmHeader(1, 0, 0, 0, 0) + glb, "corrupted glb format"},
        {"GLB version 1 shorter than its content", "glTF" + LittleEndianWord(1) + LittleEndianWord(10) +
                                                       LittleEndianWord(2) + LittleEndianWord(0) + "{}",
         "corrupt binary format"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const ReadResult result = readBinary(folder, entry.bytes);
        EXPECT_FALSE(result.document);
        EXPECT_EQ(result.error, entry.error);
    }
    // A file that cannot be opened has a text of its own, with "load" where a file that ends too
    // early has "read".
    const auto missing = ReadGltfBinaryFile(folder / "doc/missing.glb");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.reason(), "could not load binary file");
}

// These files are well formed as GLBs, so the failure comes from their content: an asset that is
// absent, a buffer file that does not exist, and a uri that leaves the document's folder. The
// reader returns no document and an empty reason, which callers must still treat as a failure.
TEST(glTFGlbReader, FailsWithoutTextWhenTheDocumentOrItsBuffersAreBad) {
    glTFTestFolder folder;
    const char* documents[] = {
        R"({"buffers":[{"byteLength":4}]})",
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4},{"byteLength":2,"uri":"missing.bin"}]})",
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4},{"byteLength":2,"uri":"../outside.bin"}]})",
    };
    // The file exists and has the 2 bytes its buffer asks for, so the third document can fail only
    // because its uri leads out of the folder.
    folder.Write("outside.bin", "xy");
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const ReadResult result = readBinary(folder, glbBytes(document, "abcd"));
        EXPECT_FALSE(result.document);
        EXPECT_EQ(result.error, "");
    }
}

TEST(glTFGlbReader, LoadsTheBinaryChunkAndExternalBuffers) {
    glTFTestFolder folder;
    folder.Write("doc/sub/extra.bin", "xy");
    // The first buffer's byteLength 99 and uri contradict the file on purpose: the 4 bytes of the
    // binary chunk must replace both. The second uri is sub\extra.bin once the JSON escape is
    // undone, and it must find doc/sub/extra.bin, so a backslash counts as a folder separator.
    const ReadResult result = readBinary(
        folder, glbBytes(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":99,"uri":"stale.bin"},)"
                         R"({"byteLength":2,"uri":"sub\\extra.bin"}]})",
                         "abcd"));
    ASSERT_TRUE(result.document) << result.error;
    const glTFBuffer& first = *result.document->buffers[0];
    EXPECT_EQ(first.byteLength, 4);
    EXPECT_TRUE(first.uri.empty());
    EXPECT_EQ(first.data, Bytes("abcd"));
    EXPECT_EQ(result.document->buffers[1]->data, Bytes("xy"));
}

TEST(glTFGlbReader, ReadsTheJsonOnlyWhenBufferDataIsNotWanted) {
    glTFTestFolder folder;
    folder.Write("doc/file.glb", glbBytes(kBufferJson, "abcd"));
    glTFGlbReadOptions jsonOnly;
    // Without buffer data the length of the first buffer is still reported, while its data stays
    // empty.
    jsonOnly.bufferData = false;
    auto read = ReadGlbStream(glTFFileHandle(std::fopen((folder / "doc/file.glb").c_str(), "rb")), "", jsonOnly,
                              nullptr);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read.value()->buffers[0]->byteLength, 4);
    EXPECT_TRUE(read.value()->buffers[0]->data.empty());

    // The header promises a binary chunk that is not there.
    folder.Write("doc/cut.glb", glbBytes(kBufferJson, "").substr(0, 20 + kBufferJson.size()));
    // The header gives 28 + 56 + 0 = 84 bytes, but the file stops at 76, so the 8 bytes of the
    // binary chunk's header are absent. This is an error even when the data is not wanted.
    const auto cut =
        ReadGlbStream(glTFFileHandle(std::fopen((folder / "doc/cut.glb").c_str(), "rb")), "", jsonOnly, nullptr);
    EXPECT_FALSE(cut);
    EXPECT_EQ(cut.reason(), "could not read binary file");
}

// A GLB whose length ends with its JSON chunk: without buffers, or with a first
// buffer in a file of its own.
TEST(glTFGlbReader, ReadsAGlbWithoutBinaryChunk) {
    glTFTestFolder folder;
    const ReadResult bare = readBinary(folder, glbWithoutBinaryChunk(R"({"asset":{"version":"2.0"}}  )"));
    ASSERT_TRUE(bare.document) << bare.error;
    EXPECT_TRUE(bare.document->buffers.empty());

    folder.Write("doc/mesh.bin", "xyz");
    // With no binary chunk to replace it, the first buffer keeps its uri and byteLength and is
    // loaded from the file beside the GLB.
    const ReadResult external = readBinary(
        folder, glbWithoutBinaryChunk(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":3,"uri":"mesh.bin"}]})"));
    ASSERT_TRUE(external.document) << external.error;
    EXPECT_EQ(external.document->buffers[0]->uri, "mesh.bin");
    EXPECT_EQ(external.document->buffers[0]->byteLength, 3);
    EXPECT_EQ(external.document->buffers[0]->data, Bytes("xyz"));
}

TEST(glTFGlbReader, ReadsVersionOneWithItsBinaryBody) {
    glTFTestFolder folder;
    const std::string jsonText = kBufferJson;
    // Version 1 has a 20-byte header and no chunk headers. The body is what the total length
    // leaves after the header and the JSON, here 6 bytes, and that size replaces the byteLength of
    // 4 in the JSON.
    const std::string bytes = "glTF" + LittleEndianWord(1) + LittleEndianWord(20 + jsonText.size() + 6) +
                              LittleEndianWord(jsonText.size()) + LittleEndianWord(0) + jsonText + "body!!";
    const ReadResult result = readBinary(folder, bytes);
    ASSERT_TRUE(result.document) << result.error;
    EXPECT_EQ(result.document->buffers[0]->byteLength, 6);
    EXPECT_EQ(result.document->buffers[0]->data, Bytes("body!!"));
}

// The current header and the two older layouts, each with a batch table and a
// GLB behind it; the current one with bytes of a binary body after the JSON.
TEST(glTFGlbReader, ReadsBatchHierarchyFromEveryB3dmHeader) {
    glTFTestFolder folder;
    const json hierarchy = {{"instancesLength", 1}, {"classIds", {0}}};
    const std::string table = json({{"extensions", {{"3DTILES_batch_table_hierarchy", hierarchy}}}}).dump();
    const std::string glb = glbBytes(kBufferJson, "abcd");
    const std::string featureJson = R"({"BATCH_LENGTH":1}  )";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The older headers end at bytes 20 and 24, so their batch table starts where the current
    // header still has length words. They hold the batch count of 1 directly instead of in a
    // feature table. In the current layout the reader must skip 8 bytes of feature binary and 4 of
    // batch binary; the brace among the latter would mislead a search for the start of JSON.
    const Case cases[] = {
        {"current, feature table 20 + 8 bytes, batch table binary body",
         b3dmHeader(1, 20, 8, table.size(), 4) + featureJson + std::string(8, '\x7') + table + "\x1\x2{\x3" + glb},
        {"older 20-byte header", "b3dm" + LittleEndianWord(1) + LittleEndianWord(0) + LittleEndianWord(1) +
                                     LittleEndianWord(table.size()) + table + glb},
        {"older 24-byte header", "b3dm" + LittleEndianWord(1) + LittleEndianWord(0) +
                                     LittleEndianWord(table.size()) + LittleEndianWord(0) + LittleEndianWord(1) +
                                     table + glb},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const ReadResult result = readBinary(folder, entry.bytes);
        ASSERT_TRUE(result.document) << result.error;
        // Whatever the header, the hierarchy ends up in the same place in the asset's extras,
        // which is also where the writer takes it from.
        EXPECT_EQ(result.document->asset->extras, json({{"batchInfo", hierarchy}}));
        EXPECT_EQ(result.document->buffers[0]->data, Bytes("abcd"));
    }
}

TEST(glTFGlbReader, RefusesABatchTableThatIsNotAnObject) {
    glTFTestFolder folder;
    const std::string glb = glbBytes(kBufferJson, "abcd");
    // Five characters and three spaces fill the 8 bytes the header announces. The text is valid
    // JSON but an array, so looking up a key in it fails with a type error, whereas the next file
    // already fails while parsing.
    folder.Write("doc/array.b3dm", b3dmHeader(1, 0, 0, 8, 0) + "[1,2]   " + glb);
    const auto array = ReadGltfBinaryFile(folder / "doc/array.b3dm");
    EXPECT_FALSE(array);
    EXPECT_NE(array.reason().find("type_error"), std::string::npos) << array.reason();
    folder.Write("doc/broken.b3dm", b3dmHeader(1, 0, 0, 8, 0) + "{\"a\":   " + glb);
    const auto broken = ReadGltfBinaryFile(folder / "doc/broken.b3dm");
    EXPECT_FALSE(broken);
    EXPECT_NE(broken.reason().find("parse_error"), std::string::npos) << broken.reason();
    // An object without the hierarchy extension is accepted and leaves the extras null. Its GLB
    // starts at 28 + 8 = 36, so the reader does not insist on the 8-byte boundary the writer
    // keeps.
    folder.Write("doc/plain.b3dm", b3dmHeader(1, 0, 0, 8, 0) + "{}      " + glb);
    auto document = ReadGltfBinaryFile(folder / "doc/plain.b3dm");
    ASSERT_TRUE(document);
    EXPECT_TRUE(document.value()->asset->extras.is_null());
}

TEST(glTFTextFile, WritesIndentedJsonAndBufferFilesAndReadsThemBack) {
    glTFTestFolder folder;
    auto document = DocumentWithBuffer(3, "xyz");
    document->buffers[0]->uri = "mesh.bin";
    const Status written = WriteGltfText(folder.Documents() + "model.gltf", *document);
    ASSERT_TRUE(written) << written.reason();
    EXPECT_EQ(folder.Read("doc/mesh.bin"), "xyz");
    // Taken from the document after the save and compared as text, so the two-space indentation is
    // part of what the writer must keep.
    json expected;
    WriteDocument(*document, expected);
    EXPECT_EQ(folder.Read("doc/model.gltf"), expected.dump(2));

    // A byte-order mark before the value and text after it are accepted.
    folder.Write("doc/bom.gltf", "\xEF\xBB\xBF" + folder.Read("doc/model.gltf") + " trailing");
    auto read = ReadGltfText(folder / "doc/bom.gltf");
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read.value()->buffers[0]->uri, "mesh.bin");
    // The buffer file lies beside the document and could be read, so the empty data shows that
    // ReadGltfText does not load buffers.
    EXPECT_TRUE(read.value()->buffers[0]->data.empty());
}

TEST(glTFTextFile, ReportsEachFailure) {
    glTFTestFolder folder;
    folder.Write("doc/broken.gltf", "{\"asset\":");
    folder.Write("doc/noversion.gltf", R"({"asset":{}})");
    struct Case {
        std::string file;
        std::string error;
    };
    // A file that is absent and one that does not parse share a text. Once the JSON is parsed, the
    // reason names the place in the document instead: here the asset, which has no version.
    const Case cases[] = {
        {folder / "doc/missing.gltf", "could not load json"},
        {folder / "doc/broken.gltf", "could not load json"},
        {folder / "doc/noversion.gltf", "error parsing gltf at /glTF/asset"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.file);
        const auto read = ReadGltfText(entry.file);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.reason(), entry.error);
    }

    auto document = DocumentWithBuffer(-1, "");
    // One name fails when the file is opened, as its folder does not exist; the other opens but
    // fails when written. Both must give the same text, ending in the file name as it was passed
    // in.
    for (const std::string& fileName : {folder / "missing/a.gltf", std::string("/dev/full")}) {
        const Status written = WriteGltfText(fileName, *document);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.reason(), "cannot write file " + fileName);
    }
}

// A buffer file that cannot be written fails the save.
TEST(glTFTextFile, BufferFilesOutsideTheFolderAreNotWritten) {
    glTFTestFolder folder;
    auto document = DocumentWithBuffer(3, "xyz");
    // The uri points one folder above the document. The expected reason is the document's folder
    // followed by the unchanged uri, and it names the buffer file, not model.gltf.
    document->buffers[0]->uri = "../escaped.bin";
    const Status written = WriteGltfText(folder.Documents() + "model.gltf", *document);
    EXPECT_FALSE(written);
    EXPECT_EQ(written.reason(), "cannot write file " + folder.Documents() + "../escaped.bin");
    EXPECT_FALSE(folder.Exists("escaped.bin"));
}

TEST(glTFFileNames, DirectoryOfPath) {
    // The separator stays at the end, so that a file name can be appended directly. A slash takes
    // precedence: in the second case the backslash after it is part of the file name, while a path
    // with backslashes alone is cut at the last one. A bare name gives an empty directory.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\data\\tile.b3dm", "C:\\data\\"},
        {"a/b\\c.glb", "a/"},
        {"/m/model.gltf", "/m/"},
        {"tile.b3dm", ""},
    };
    for (const auto& [name, directory] : cases) EXPECT_EQ(DirectoryOfPath(name), directory) << name;
}
