/*
 * Moves batch data, which ties geometry to component instances, between the scene model and the
 * extras of a glTF document. For writing, AddBatchInstance collects instances, WriteBatchInfo
 * stores them as "batchInfo", and WritePbrBuffer appends its records to a buffer and refers to
 * them from that object. WriteBatchInfo replaces the whole object, so it has to run before
 * WritePbrBuffer or the "pbrBuffer" entry is lost. When reading, a member that cannot be read does
 * not stop the next one. Group and mesh share the code for instance transforms.
 */
#include "core/tool/formats/scene/SceneBatchTable.h"

#include <cstdint>
#include <cstring>

#include "core/tool/formats/gltf/glTFDocumentReader.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ygltf {
namespace {

using nlohmann::json;

// Bytes of a "pbrBuffer" record that are read: colour, a reserved word, two
// factors and the code.
constexpr std::int64_t kPbrRecordReadSize = 28;

json matrixList(const std::vector<SceneMatrix>& matrices) {
    json list = json::array();
    for (const SceneMatrix& matrix : matrices) {
        json numbers = json::array();
        for (float number : matrix) numbers.push_back(number);
        list.push_back(std::move(numbers));
    }
    return list;
}

// The lists are parallel, matrix k with batch id k, so unequal lengths count as no table and
// nothing is written.
bool hasInstanceTable(const SceneInstanceFields& fields) {
    return !fields.transfs.empty() && fields.transfs.size() == fields.transfbatchids.size();
}

json classObject(const BatchClass& batchClass) {
    json instances = json::object();
    instances["guids"] = batchClass.guids;
    instances["indexes"] = batchClass.indexes;
    instances["dirs"] = batchClass.dirs;
    instances["infos"] = batchClass.infos;
    json object = json::object();
    object["name"] = batchClass.name;
    object["length"] = batchClass.guids.size();
    object["instances"] = std::move(instances);
    return object;
}

// The list is sized to the array first; reading stops at the first element that
// is not an array of exactly 16 numbers, the rest staying all zero.
bool readMatrixList(std::vector<SceneMatrix>& matrices, const json& value) {
    if (!value.is_array()) return false;
    matrices.assign(value.size(), SceneMatrix{});
    for (std::size_t i = 0; i < matrices.size(); ++i) {
        if (!ReadValue(matrices[i], value[i])) return false;
    }
    return true;
}

bool readMatrixKey(std::vector<SceneMatrix>& matrices, const char* key, const json& parent) {
    auto member = parent.find(key);
    return member == parent.end() || readMatrixList(matrices, *member);
}

bool readClass(BatchClass& batchClass, const json& value, glTFReadPath& path) {
    if (!value.is_object() || !ReadKey(batchClass.name, "name", value, path)) return false;
    auto instances = value.find("instances");
    if (instances == value.end()) return false;
    path.Push("instances");
    bool read = ReadKey(batchClass.guids, "guids", *instances, path);
    // Tables without "dirs" carry GUIDs only.
    if (read && instances->is_object() && instances->contains("dirs")) {
        read = ReadKey(batchClass.indexes, "indexes", *instances, path) &&
               ReadKey(batchClass.dirs, "dirs", *instances, path) &&
               ReadKey(batchClass.infos, "infos", *instances, path);
    }
    // After a failure the path keeps its last step; readClasses stops at the first failed class,
    // so the path is not used again.
    if (read) path.Pop();
    return read;
}

void readClasses(std::vector<BatchClass>& classes, const json& batchInfo) {
    auto value = batchInfo.find("classes");
    if (value == batchInfo.end() || !value->is_array()) return;
    // Sized up front so that the positions used by classIds stay valid: if the second of three
    // classes fails, the list still has three entries and the third is empty.
    classes.assign(value->size(), BatchClass{});
    glTFReadPath path;
    for (std::size_t i = 0; i < classes.size(); ++i) {
        if (!readClass(classes[i], (*value)[i], path)) return;
    }
}

float floatAt(const std::vector<std::uint8_t>& data, std::int64_t offset) {
    float number = 0;
    // memcpy, because a byte offset need not be aligned for a float. The caller must have checked
    // that four bytes follow the offset.
    std::memcpy(&number, data.data() + offset, sizeof number);
    return number;
}

void readPbrBuffer(const glTF& document, const json& batchInfo, std::vector<BatchPbrRecord>& records) {
    auto value = batchInfo.find("pbrBuffer");
    if (value == batchInfo.end() || !value->is_object()) return;
    // View -1 and size 0 are rejected below; stride 0 passes only for a single record, where the
    // stride has no effect.
    int viewIndex = -1, size = 0, stride = 0;
    glTFReadPath path;
    ReadKey(AsIndex(viewIndex), "bufferView", *value, path);
    ReadKey(size, "size", *value, path);
    ReadKey(stride, "stride", *value, path);
    if (viewIndex < 0 || std::size_t(viewIndex) >= document.bufferViews.size() || size <= 0) return;
    const glTFBufferView* view = document.bufferViews[viewIndex].get();
    if (!view || view->buffer < 0 || std::size_t(view->buffer) >= document.buffers.size() ||
        !document.buffers[view->buffer])
        return;
    const std::vector<std::uint8_t>& data = document.buffers[view->buffer]->data;
    const std::int64_t first = view->byteOffset;
    // Computed in 64 bits, as size times stride can exceed an int. With first 100, size 3 and
    // stride 32 the last record starts at 164, and the data must hold 164 + 28 = 192 bytes.
    const std::int64_t last = first + std::int64_t(size - 1) * stride;
    // This also turns away a negative stride, so with several records `last` is the highest offset
    // and checking its end covers them all.
    const bool overlapping = size > 1 && stride < kPbrRecordReadSize;
    if (first < 0 || overlapping || last + kPbrRecordReadSize > std::int64_t(data.size())) return;
    // Resized only after the checks: rejected input leaves the records as they were, and size is
    // by then bounded by the length of the data.
    records.resize(size);
    for (int i = 0; i < size; ++i) {
        const std::int64_t offset = first + std::int64_t(i) * stride;
        BatchPbrRecord& record = records[i];
        record.color = {floatAt(data, offset), floatAt(data, offset + 4), floatAt(data, offset + 8)};
        record.factor1 = floatAt(data, offset + 16);
        record.factor2 = floatAt(data, offset + 20);
        record.code = floatAt(data, offset + 24);
    }
}

// Both results are dropped, so one list can be filled without the other; hasInstanceTable then
// keeps a pair of unequal length from being written again.
void readInstanceFields(const json& table, SceneInstanceFields& fields) {
    glTFReadPath path;
    readMatrixKey(fields.transfs, "transfs", table);
    ReadKey(fields.transfbatchids, "transfbatchids", table, path);
}

void storeFloat(std::vector<std::uint8_t>& bytes, std::size_t offset, float number) {
    std::memcpy(bytes.data() + offset, &number, sizeof number);
}

}  // namespace

// Batch ids are positions in classIds. Adding instances to classes A, B, A in an empty group
// returns 0, 1, 2 and leaves classIds as 0, 1, 0, with two entries in A's lists. The four lists of
// a class grow together, so entry n of each describes the same instance.
int AddBatchInstance(SceneGroup& group, const std::wstring& className, const std::wstring& guid, int index,
                     const std::wstring& dir, const std::wstring& info) {
    const std::string name = CZKTLStrTool::CvtWStrToUtf8(className);
    std::size_t position = 0;
    while (position < group.classes.size() && group.classes[position].name != name) ++position;
    if (position == group.classes.size()) group.classes.push_back(BatchClass{name, {}, {}, {}, {}});
    BatchClass& batchClass = group.classes[position];
    batchClass.guids.push_back(CZKTLStrTool::CvtWStrToUtf8(guid));
    batchClass.indexes.push_back(index);
    batchClass.dirs.push_back(CZKTLStrTool::CvtWStrToUtf8(dir));
    batchClass.infos.push_back(CZKTLStrTool::CvtWStrToUtf8(info));
    group.classIds.push_back(static_cast<std::int32_t>(position));
    return static_cast<int>(group.classIds.size() - 1);
}

void WriteBatchInfo(const SceneGroup& group, json& assetExtras) {
    if (group.classes.empty() || group.classIds.empty()) return;
    json classes = json::array();
    std::size_t total = 0;
    for (const BatchClass& batchClass : group.classes) {
        if (batchClass.guids.empty()) continue;
        classes.push_back(classObject(batchClass));
        total += batchClass.guids.size();
    }
    // Each batch id needs one GUID: counts of 2 and 1 match three ids, while with four ids the
    // extras stay untouched.
    if (total != group.classIds.size()) return;
    json batchInfo = json::object();
    batchInfo["instancesLength"] = total;
    batchInfo["classes"] = std::move(classes);
    batchInfo["classIds"] = group.classIds;
    if (hasInstanceTable(group)) {
        batchInfo["transfs"] = matrixList(group.transfs);
        batchInfo["transfbatchids"] = group.transfbatchids;
    }
    assetExtras["batchInfo"] = std::move(batchInfo);
}

void WriteTransfInfo(const SceneInstanceFields& mesh, json& meshExtras) {
    // Returns before meshExtras is touched, so null extras stay null for a mesh without a table.
    if (!hasInstanceTable(mesh)) return;
    json table = json::object();
    table["transfs"] = matrixList(mesh.transfs);
    table["transfbatchids"] = mesh.transfbatchids;
    meshExtras["transfInfo"] = std::move(table);
}

void WritePbrBuffer(const SceneGroup& group, glTF& document, int bufferIndex) {
    if (group.pbrRecords.empty()) return;
    // at() throws std::out_of_range for a bad index; the buffer pointer found there must not be
    // null.
    glTFBuffer& buffer = *document.buffers.at(bufferIndex);
    // Zero-filled, so the reserved word at byte 12 and the last four bytes of each record, from
    // byte 28, are written as 0.
    std::vector<std::uint8_t> bytes(group.pbrRecords.size() * kBatchPbrRecordSize, 0);
    for (std::size_t i = 0; i < group.pbrRecords.size(); ++i) {
        const BatchPbrRecord& record = group.pbrRecords[i];
        const std::size_t offset = i * kBatchPbrRecordSize;
        storeFloat(bytes, offset, record.color[0]);
        storeFloat(bytes, offset + 4, record.color[1]);
        storeFloat(bytes, offset + 8, record.color[2]);
        storeFloat(bytes, offset + 16, record.factor1);
        storeFloat(bytes, offset + 20, record.factor2);
        storeFloat(bytes, offset + 24, record.code);
    }
    auto view = std::make_unique<glTFBufferView>();
    view->buffer = bufferIndex;
    // Taken before the insert below, so the view starts at the old end of the data: with 100 bytes
    // present and two records it gets offset 100 and length 64.
    view->byteOffset = static_cast<int>(buffer.data.size());
    view->byteLength = static_cast<int>(bytes.size());
    const int viewIndex = static_cast<int>(document.bufferViews.size());
    document.bufferViews.push_back(std::move(view));
    buffer.data.insert(buffer.data.end(), bytes.begin(), bytes.end());
    buffer.byteLength += static_cast<int>(bytes.size());

    // The records and their view are already in the document at this point; only the reference
    // depends on the extras.
    if (!document.asset || !document.asset->extras.is_object()) return;
    auto batchInfo = document.asset->extras.find("batchInfo");
    if (batchInfo == document.asset->extras.end() || batchInfo->is_null()) return;
    (*batchInfo)["pbrBuffer"] = json{{"bufferView", viewIndex},
                                     {"stride", kBatchPbrRecordSize},
                                     {"size", group.pbrRecords.size()}};
}

// The buffers' data has to be in the document already; with an empty buffer the PBR records are
// ignored while the classes are still read.
void ReadBatchInfo(const glTF& document, SceneGroup& group) {
    if (!document.asset || !document.asset->extras.is_object()) return;
    auto batchInfo = document.asset->extras.find("batchInfo");
    if (batchInfo == document.asset->extras.end()) return;
    glTFReadPath path;
    readClasses(group.classes, *batchInfo);
    ReadKey(group.classIds, "classIds", *batchInfo, path);
    if (batchInfo->is_object()) readInstanceFields(*batchInfo, group);
    readPbrBuffer(document, *batchInfo, group.pbrRecords);
}

void ReadTransfInfo(const json& meshExtras, SceneInstanceFields& mesh) {
    if (!meshExtras.is_object()) return;
    // Without a table the mesh keeps the instance fields it had.
    auto table = meshExtras.find("transfInfo");
    if (table != meshExtras.end() && table->is_object()) readInstanceFields(*table, mesh);
}

}  // namespace ygltf
