#pragma once

// Imports of ready model files into a project's resources: one glTF model
// as a mesh, skeletal mesh or cluster object, and a level-of-detail cluster
// folder described by its "modlod.json".
#include <string>

namespace ZKSmartDB {

class CZKDBMod;
class CZKDBProj;

// Null, with the reason in the last error, for a file that cannot be read,
// an external file that is missing or lies outside the model's folder, an
// unknown type ("MESH", "SKELETALMESH", "CLUSTER") or a failed copy.
CZKDBMod* ImportGltfModel(CZKDBProj& proj, const std::wstring& file, const std::wstring& modType);
// Null when "modlod.json" is missing, its "modbox" is not two points, or the copy fails.
CZKDBMod* ImportLodClusterFolder(CZKDBProj& proj, const std::wstring& folder);

}  // namespace ZKSmartDB
