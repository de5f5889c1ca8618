/*
 * Checks how a scene group's batch table, instance matrices and PBR records are written into a
 * glTF document and read back. A test either builds a SceneGroup, writes it and compares the JSON
 * or the bytes, or feeds hand-made JSON to the readers and looks at what they keep. The batchInfo
 * object sits in the extras of the document's asset and transfInfo in those of a mesh, while the
 * PBR records lie in a buffer and the JSON holds only their view, count and stride. Several cases
 * fix what is left in the group after malformed input.
 */
#include "core/tool/formats/scene/SceneBatchTable.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/formats/gltf/glTFDocumentWriter.h"

namespace ygltf {
namespace {

using nlohmann::json;

// Writes the document as JSON text and reads it back, as a file round trip does;
// buffer contents (which live outside the JSON) are carried over.
glTF throughText(const glTF& document) {
    // Dumping to text and parsing again drops whatever JSON cannot carry, so a field the writer
    // forgets is absent from the result instead of surviving in memory.
    json value;
    WriteDocument(document, value);
    glTF read;
    glTFReadPath path;
    EXPECT_TRUE(ReadDocument(read, json::parse(value.dump()), path)) << path.Text();
    // Buffers are paired by index, so this relies on the reader giving no more buffers than the
    // document had.
    for (std::size_t i = 0; i < read.buffers.size(); ++i) read.buffers[i]->data = document.buffers[i]->data;
    return read;
}

// The asset has to be created first because batchInfo hangs on its extras. No buffers are added,
// so a test that needs PBR records must supply them itself.
glTF documentWithBatchInfo(const json& batchInfo) {
    glTF document;
    document.asset = std::make_unique<glTFAsset>();
    document.asset->extras = json{{"batchInfo", batchInfo}};
    return document;
}

SceneMatrix numberedMatrix(float start) {
    SceneMatrix matrix{};
    for (int i = 0; i < 16; ++i) matrix[i] = start + float(i);
    return matrix;
}

TEST(BatchTable, EveryInstanceGetsANewBatchIdInItsClass) {
    SceneGroup group;
    EXPECT_EQ(0, AddBatchInstance(group, L"墙", L"g1", 7, L"d1", L"i1"));
    EXPECT_EQ(1, AddBatchInstance(group, L"Door", L"g2", 8, L"d2", L"i2"));
    // The returned batch id counts instances over all classes, while the class is found again by
    // name: this third call gives id 2 but adds to class 0. The guid g1 is stored a second time,
    // as guids are not merged.
    EXPECT_EQ(2, AddBatchInstance(group, L"墙", L"g1", 9, L"d3", L"i3"));
    ASSERT_EQ(2u, group.classes.size());
    // Wide names are stored as UTF-8; these three bytes are the one character of the first class.
    EXPECT_EQ("\xE5\xA2\x99", group.classes[0].name);
    EXPECT_EQ(std::vector<std::string>({"g1", "g1"}), group.classes[0].guids);
    EXPECT_EQ(std::vector<std::int32_t>({7, 9}), group.classes[0].indexes);
    EXPECT_EQ(std::vector<std::string>({"d1", "d3"}), group.classes[0].dirs);
    // The position in classIds is the batch id and the value is the class index, so batch 2 leads
    // back to class 0.
    EXPECT_EQ(std::vector<std::int32_t>({0, 1, 0}), group.classIds);
}

TEST(BatchTable, WritesBatchInfoWithSortedKeys) {
    SceneGroup group;
    AddBatchInstance(group, L"A", L"g1", 1, L"", L"");
    AddBatchInstance(group, L"B", L"g2", 2, L"", L"");
    AddBatchInstance(group, L"A", L"g3", 3, L"", L"");
    // A class without instances is left out of the output, and instancesLength stays 2 + 1 = 3.
    group.classes.push_back(BatchClass{"Empty", {}, {}, {}, {}});
    json extras;
    WriteBatchInfo(group, extras);
    // The exact text can be compared because nlohmann::json keeps object keys in sorted order by
    // default.
    EXPECT_EQ(
        R"({"batchInfo":{"classIds":[0,1,0],"classes":[)"
        R"({"instances":{"dirs":["",""],"guids":["g1","g3"],"indexes":[1,3],"infos":["",""]},"length":2,"name":"A"},)"
        R"({"instances":{"dirs":[""],"guids":["g2"],"indexes":[2],"infos":[""]},"length":1,"name":"B"}],)"
        R"("instancesLength":3}})",
        extras.dump());
}

TEST(BatchTable, BrokenTablesAreNotWritten) {
    // Three ways for the table to disagree with itself: an instance without any class id, a class
    // id without any class, and one instance against two class ids.
    SceneGroup noIds;
    noIds.classes.push_back(BatchClass{"A", {"g"}, {0}, {""}, {""}});
    SceneGroup noClasses;
    noClasses.classIds = {0};
    SceneGroup countsDiffer;
    AddBatchInstance(countsDiffer, L"A", L"g", 0, L"", L"");
    countsDiffer.classIds.push_back(0);
    for (const SceneGroup* group : {&noIds, &noClasses, &countsDiffer}) {
        json extras;
        WriteBatchInfo(*group, extras);
        // A default json is null, so this shows that the writer did not even create an empty
        // batchInfo object.
        EXPECT_TRUE(extras.is_null()) << extras.dump();
    }

    SceneInstanceFields mismatched;
    // Two matrices with a single batch id cannot be paired, so the mesh table is held back as a
    // whole too.
    mismatched.transfs = {numberedMatrix(0), numberedMatrix(1)};
    mismatched.transfbatchids = {0};
    json meshExtras;
    WriteTransfInfo(mismatched, meshExtras);
    EXPECT_TRUE(meshExtras.is_null());
}

TEST(BatchTable, ExtrasOfAnotherKindRaiseTypeError305) {
    SceneGroup group;
    AddBatchInstance(group, L"A", L"g", 0, L"", L"");
    // Null extras turn into an object on first use of a key, but a string cannot. The library's
    // type error 305 is let through to the caller, and the text is not overwritten.
    json extras = "text";
    try {
        WriteBatchInfo(group, extras);
        FAIL() << "no exception";
    } catch (const json::type_error& error) {
        EXPECT_EQ(305, error.id);
    }
}

TEST(BatchTable, BatchAndInstanceTablesRoundTripThroughADocument) {
    SceneGroup group;
    AddBatchInstance(group, L"A", L"{11111111-2222-3333-4444-555555555555}", 4, L"up", L"first");
    AddBatchInstance(group, L"B", L"g2", -1, L"", L"second");
    group.transfs = {numberedMatrix(0.5f)};
    // The matrix list has its own batch ids, so it may cover just some of the batches: here one
    // matrix, for batch 1.
    group.transfbatchids = {1};
    group.pbrRecords = {{{0.25f, 0.5f, 0.75f}, 0.1f, 0.2f, 7}, {{1, 0, 0}, 0, 1, 3}};
    SceneMesh mesh;
    mesh.transfs = {numberedMatrix(-3), numberedMatrix(100)};
    mesh.transfbatchids = {0, 1};

    glTF document;
    document.asset = std::make_unique<glTFAsset>();
    document.asset->version = "2.0";
    document.buffers.push_back(std::make_unique<glTFBuffer>());
    document.buffers[0]->data = {1, 2, 3};  // the records follow earlier data without alignment
    document.buffers[0]->byteLength = 3;
    WriteBatchInfo(group, document.asset->extras);
    // Called after WriteBatchInfo, so that the pbrBuffer entry joins the batchInfo object already
    // in the extras.
    WritePbrBuffer(group, document, 0);
    document.meshes.push_back(std::make_unique<glTFMesh>());
    WriteTransfInfo(mesh, document.meshes[0]->extras);

    ASSERT_EQ(1u, document.bufferViews.size());
    // The view starts right behind the 3 earlier bytes, two records of 32 bytes make 64, and the
    // buffer grows to 3 + 64 = 67.
    EXPECT_EQ(3, document.bufferViews[0]->byteOffset);
    EXPECT_EQ(64, document.bufferViews[0]->byteLength);
    EXPECT_EQ(67, document.buffers[0]->byteLength);
    EXPECT_EQ((json{{"bufferView", 0}, {"size", 2}, {"stride", 32}}),
              document.asset->extras["batchInfo"]["pbrBuffer"]);

    const glTF read = throughText(document);
    SceneGroup back;
    ReadBatchInfo(read, back);
    SceneMesh backMesh;
    ReadTransfInfo(read.meshes[0]->extras, backMesh);

    ASSERT_EQ(2u, back.classes.size());
    EXPECT_EQ("A", back.classes[0].name);
    EXPECT_EQ(group.classes[0].guids, back.classes[0].guids);
    EXPECT_EQ(group.classes[1].indexes, back.classes[1].indexes);
    EXPECT_EQ(group.classes[1].infos, back.classes[1].infos);
    EXPECT_EQ(group.classIds, back.classIds);
    EXPECT_EQ(group.transfs, back.transfs);
    EXPECT_EQ(group.transfbatchids, back.transfbatchids);
    ASSERT_EQ(2u, back.pbrRecords.size());
    EXPECT_EQ(group.pbrRecords[0].color, back.pbrRecords[0].color);
    EXPECT_FLOAT_EQ(0.1f, back.pbrRecords[0].factor1);
    EXPECT_FLOAT_EQ(1, back.pbrRecords[1].factor2);
    EXPECT_FLOAT_EQ(3, back.pbrRecords[1].code);
    EXPECT_EQ(mesh.transfs, backMesh.transfs);
    EXPECT_EQ(mesh.transfbatchids, backMesh.transfbatchids);
}

TEST(BatchTable, PbrRecordBytesLeaveTheReservedWordsZero) {
    SceneGroup group;
    // Neither an asset nor any class is set up here; the record bytes are written all the same.
    group.pbrRecords = {{{1, 2, 3}, 4, 5, 6}};
    glTF document;
    document.buffers.push_back(std::make_unique<glTFBuffer>());
    WritePbrBuffer(group, document, 0);
    const std::vector<std::uint8_t>& data = document.buffers[0]->data;
    ASSERT_EQ(32u, data.size());
    float words[8];
    std::memcpy(words, data.data(), sizeof words);
    // Colour fills words 0 to 2, the two factors words 4 and 5, and the code word 6, stored as a
    // float. Words 3 and 7 stay zero.
    const float expected[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], words[i]) << i;
}

TEST(BatchTable, ClassesWithoutDirsCarryGuidsOnly) {
    const glTF document = documentWithBatchInfo(json::parse(R"({"classes":[
        {"name":"A","instances":{"guids":["g1"],"indexes":[5],"infos":["x"]}},
        {"name":"B","instances":{"guids":["g2"],"indexes":[1.5],"dirs":["d"]}},
        {"name":"C","instances":{"guids":["g3"]}}],
        "classIds":[0,1,2]})"));
    SceneGroup group;
    // Class A has no dirs, so its indexes and infos are passed over although they are present.
    // Class B stops at 1.5, before its dirs are taken.
    ReadBatchInfo(document, group);
    // The list already has its full length when reading stops, which is why class C exists without
    // a name. The class ids are still read afterwards.
    ASSERT_EQ(3u, group.classes.size());
    EXPECT_EQ(std::vector<std::string>({"g1"}), group.classes[0].guids);
    EXPECT_TRUE(group.classes[0].indexes.empty());
    EXPECT_TRUE(group.classes[0].infos.empty());
    // A floating-point index fails the second class; the third stays empty.
    EXPECT_EQ("B", group.classes[1].name);
    EXPECT_TRUE(group.classes[1].dirs.empty());
    EXPECT_TRUE(group.classes[2].name.empty());
    EXPECT_EQ(std::vector<std::int32_t>({0, 1, 2}), group.classIds);
}

TEST(BatchTable, MatrixListStopsAtTheFirstBadMatrix) {
    json good = json::array();
    json short15 = json::array();
    for (int i = 0; i < 16; ++i) good.push_back(i);
    for (int i = 0; i < 15; ++i) short15.push_back(1.5);
    const glTF document = documentWithBatchInfo(json{{"transfs", {good, short15, good}}, {"transfbatchids", {1, 2}}});
    SceneGroup group;
    ReadBatchInfo(document, group);
    // One slot is made for each listed matrix before any is filled. The 15-element one ends the
    // reading, so the good third matrix stays zero as well.
    ASSERT_EQ(3u, group.transfs.size());
    EXPECT_EQ(numberedMatrix(0), group.transfs[0]);
    EXPECT_EQ(SceneMatrix{}, group.transfs[1]);
    EXPECT_EQ(SceneMatrix{}, group.transfs[2]);
    // The two ids are kept beside three matrices: reading does not require the counts to match.
    EXPECT_EQ(std::vector<std::int32_t>({1, 2}), group.transfbatchids);
}

// A buffer of `records` records `stride` bytes apart, record i holding i + 1 in
// every read word, referred to by "pbrBuffer".
glTF documentWithPbrRecords(int records, int stride, const json& pbrBuffer) {
    glTF document = documentWithBatchInfo(json{{"pbrBuffer", pbrBuffer}});
    auto buffer = std::make_unique<glTFBuffer>();
    // The filler makes a read at a wrong offset or stride give a value far from the small expected
    // ones.
    buffer->data.assign(std::size_t(records * stride), 0xEE);
    for (int i = 0; i < records; ++i) {
        const float value = float(i + 1);
        // Offsets 12 and 28 are skipped because they are the reserved words. The stride must be at
        // least 28 for the last copy to stay inside the buffer.
        for (int offset : {0, 4, 8, 16, 20, 24}) std::memcpy(&buffer->data[i * stride + offset], &value, 4);
    }
    document.buffers.push_back(std::move(buffer));
    document.bufferViews.push_back(std::make_unique<glTFBufferView>());
    document.bufferViews[0]->buffer = 0;
    document.bufferViews[0]->byteLength = records * stride;
    return document;
}

TEST(BatchTable, PbrRecordsAreReadAtTheirStride) {
    // A stride of 40 leaves 8 filler bytes after each 32-byte record, and the fractional view
    // index 0.9 is taken as view 0.
    const glTF document = documentWithPbrRecords(3, 40, json{{"bufferView", 0.9}, {"size", 3}, {"stride", 40}});
    SceneGroup group;
    ReadBatchInfo(document, group);
    ASSERT_EQ(3u, group.pbrRecords.size());
    for (int i = 0; i < 3; ++i) {
        const BatchPbrRecord& record = group.pbrRecords[i];
        EXPECT_FLOAT_EQ(float(i + 1), record.color[2]);
        EXPECT_FLOAT_EQ(float(i + 1), record.code);
    }
}

TEST(BatchTable, PbrRecordsOutsideTheBufferAreIgnored) {
    const json cases[] = {
        json{{"bufferView", 0}, {"size", 4}, {"stride", 32}},   // runs past the data
        json{{"bufferView", 1}, {"size", 1}, {"stride", 32}},   // no such view
        json{{"bufferView", -1}, {"size", 1}, {"stride", 32}},  // no view
        json{{"bufferView", 0}, {"size", 3}, {"stride", 0}},    // records on top of each other
        json{{"bufferView", 0}, {"size", -2}, {"stride", 32}},
        json::array(),
    };
    for (const json& pbrBuffer : cases) {
        // The buffer really holds 3 * 32 = 96 bytes, so the first case, which asks for 4 * 32 =
        // 128, is refused whole instead of giving the three records that fit.
        const glTF document = documentWithPbrRecords(3, 32, pbrBuffer);
        SceneGroup group;
        ReadBatchInfo(document, group);
        EXPECT_TRUE(group.pbrRecords.empty()) << pbrBuffer.dump();
    }
}

TEST(BatchTable, MalformedTablesAreKeptAsFarAsRead) {
    const glTF document = documentWithBatchInfo(json::parse(R"({"classes":"x","classIds":[1,2,"3",4],
        "transfbatchids":[1.5]})"));
    SceneGroup group;
    ReadBatchInfo(document, group);
    EXPECT_TRUE(group.classes.empty());
    // The list gets all four slots at once, and the values ahead of the string "3" are kept.
    ASSERT_EQ(4u, group.classIds.size());
    EXPECT_EQ(2, group.classIds[1]);

    SceneMesh mesh;
    // Neither a number in place of the table nor extras that are an array may throw; the mesh is
    // left as it was.
    ReadTransfInfo(json{{"transfInfo", 5}}, mesh);
    ReadTransfInfo(json::array(), mesh);
    EXPECT_TRUE(mesh.transfs.empty());

    glTF noAsset;
    // A document without an asset has no extras to look in. The test passes if this call simply
    // returns.
    ReadBatchInfo(noAsset, group);
}

}  // namespace
}  // namespace ygltf
