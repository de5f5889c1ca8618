#pragma once

// Turns a vector dataset into engine files: a node file with one dummy node
// per feature (named by "ZK_NAME") holding the footprint extruded to a block
// and, where the feature gives a label position, a two-line text label; one
// mesh file per block in "meshes/" and one material file per distinct colour
// in "materials/", all below "<target>/<folder>/" (see ExportFolder). One
// converter serves one import call.
#include <map>
#include <string>
#include <vector>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/dataset/SZKUNDatasetRecords.h"
#include "core/engine/scene/export/ExportFolder.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Node.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

class CZKUNDatasetCvt {
public:
    explicit CZKUNDatasetCvt(IZKUNContext* context);
    CZKUNDatasetCvt(const CZKUNDatasetCvt&) = delete;
    CZKUNDatasetCvt& operator=(const CZKUNDatasetCvt&) = delete;

    // The whole import. False, with the reason in the engine log, when the
    // target or folder is refused (nothing is written then), when the dataset
    // cannot be read or gives no feature with points, or when a material
    // file, the node file or the move fails.
    bool Cvt(const std::wstring& datasetPath, const std::wstring& target, const std::wstring& folder);
    // Adds the feature's node under the root of the running import; its block
    // and label are left out when the mesh cannot be built or saved.
    void CvtFeature(const SZKUNDatasetFeature& feature);
    // One surface per point list: the closed ring, laid flat at its lowest
    // point, swept up by height. False when no list gives a surface.
    static bool BuildPolygonMesh(const Unigine::Ptr<Unigine::Mesh>& mesh,
                                 const std::vector<std::vector<ZKIM::GeometryPrimitiveResource::CZKIMPosition>>& geometries,
                                 double height);
    // The name of the two-sided "mesh_base" child of that albedo colour, made
    // and saved on first use.
    std::string GetColorMaterial(const ZKSmartZkg::SZKLGZkgClr& colour);

private:
    IZKUNContext* m_context;
    Unigine::Ptr<Unigine::Node> m_root;
    ExportFolder m_folder;
    std::wstring m_nodeFile;
    std::wstring m_materialsFolder;
    std::wstring m_meshesFolder;
    std::map<ZKSmartZkg::SZKLGZkgClr, std::string> m_colourMaterials;
    // The first material file that could not be written.
    std::string m_materialFailure;
};

}  // namespace ZKSmartUnigine
