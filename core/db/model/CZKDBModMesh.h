#pragma once

// A model stored as a glTF file (".gltf", ".glb", ".b3dm") in the project's
// resources: fetched with every file it references, decoded, and drawn with
// its batch classes as engine patch ids, so that the parts of one mesh are
// picked, coloured and hidden apart.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"

namespace ZKSmartDB {

class CZKDBModMesh : public CZKDBMod
{
public:
    CZKDBModMesh();
    ~CZKDBModMesh() override;

    std::wstring GetType() const override;
    // Runs on the cloud client's download scheduler; the batch classes of
    // each preparation are its own, so preparations share no state here.
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // No keys of its own.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
};

}  // namespace ZKSmartDB
