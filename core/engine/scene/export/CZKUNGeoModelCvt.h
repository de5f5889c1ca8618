#pragma once

// Writes native model geometry as engine files: one node file with a static
// mesh object per object, one mesh file per object and one material file per
// distinct material record, all below "<target>/<folder>/" (see ExportFolder).
// One exporter serves one export call.
#include <map>
#include <string>
#include <vector>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/export/ExportFolder.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Node.h"

namespace ZKSmartUnigine {

class CZKUNGeoModelCvt {
public:
    using SurfaceMap = std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>;

    explicit CZKUNGeoModelCvt(IZKUNContext* context);
    CZKUNGeoModelCvt(const CZKUNGeoModelCvt&) = delete;
    CZKUNGeoModelCvt& operator=(const CZKUNGeoModelCvt&) = delete;

    // True makes the engine compute the normals of every surface.
    void SetNormalsFlag(bool engineNormals) { m_engineNormals = engineNormals; }

    // The whole export; names hold one engine node name per object ("" or
    // "none": the engine's default). False, with the reason in the engine log,
    // when nothing can be written (no objects, fewer names than objects, a
    // refused target or folder: nothing is written then) or when a material
    // file, the node file or the move fails.
    bool Cvt(const std::vector<SurfaceMap>& objects, const std::vector<std::wstring>& names,
             const std::wstring& target, const std::wstring& folder);
    // Adds one object under the root of the running export; an object none of
    // whose triangle sets is accepted, or whose mesh cannot be saved, is left out.
    void CvtObject(const SurfaceMap& object, const std::wstring& name);

private:
    // The cached material of the record, made and saved on first use; invalid
    // when the engine cannot make it.
    CZKUNMat MaterialOf(const ZKSmartPyramid::SZKTLMat& record);

    bool m_engineNormals = false;
    Unigine::Ptr<Unigine::Node> m_root;
    ExportFolder m_folder;
    std::wstring m_nodeFile;
    IZKUNContext* m_context;
    std::map<ZKSmartPyramid::SZKTLMat, CZKUNMat> m_materials;
    // The first material file that could not be written.
    std::string m_materialFailure;
};

}  // namespace ZKSmartUnigine
