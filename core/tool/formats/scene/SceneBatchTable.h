#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/tool/formats/gltf/glTF.h"
#include "core/tool/formats/scene/SceneGroup.h"

// The batch table ("batchInfo" in the asset's extras, with its "pbrBuffer"
// records) and the per-mesh instance table ("transfInfo" in a mesh's extras).
namespace ygltf {

// Byte size of one "pbrBuffer" record and the stride written for it.
constexpr int kBatchPbrRecordSize = 32;

// Registers one component instance and returns its new batch id. The class is
// found by its exact UTF-8 name or appended; every call gives a new batch id,
// also for a GUID added before.
int AddBatchInstance(SceneGroup& group, const std::wstring& className, const std::wstring& guid, int index,
                     const std::wstring& dir, const std::wstring& info);

// Sets assetExtras["batchInfo"] unless the classes or the batch ids are empty, or
// the classes' GUID counts do not add up to the number of batch ids. Classes
// without GUIDs are left out. Extras that are neither null nor an object raise
// nlohmann::json::type_error 305.
void WriteBatchInfo(const SceneGroup& group, nlohmann::json& assetExtras);

// Sets meshExtras["transfInfo"] when the mesh has transforms, as many as batch ids.
void WriteTransfInfo(const SceneInstanceFields& mesh, nlohmann::json& meshExtras);

// Appends the group's PBR records (32 bytes each) to the document buffer at
// `bufferIndex` behind a new buffer view, and refers to that view from the
// asset's "batchInfo" when there is one. Nothing without records.
void WritePbrBuffer(const SceneGroup& group, glTF& document, int bufferIndex);

// Fills the group's batch fields from the asset's "batchInfo". Never fails: each
// member is kept as far as it could be read. A "pbrBuffer" that is not an object,
// names a missing buffer view or buffer, or whose records do not lie inside the
// buffer's data (or overlap), is ignored.
void ReadBatchInfo(const glTF& document, SceneGroup& group);

// Fills a mesh's instance fields from its "transfInfo", as far as it can be read.
void ReadTransfInfo(const nlohmann::json& meshExtras, SceneInstanceFields& mesh);

}  // namespace ygltf
