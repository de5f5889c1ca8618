#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {

// One mesh of the outline input, placed once per instance transform.
struct SZKTLGeoTrangle
{
    ZKSmartZkg::SZKLGZkgGeoTrangle* trangle = nullptr;  // local coordinates; owned by the caller
    std::int32_t depthOffsetLevel = 0;                    // polygon offset factor in eighths; 0 for none
    std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf> instances;
};

// Size of the off-screen image in pixels. Both sides must be positive multiples
// of 32: the image is split into 8 x 8 statistics blocks and processed in groups
// of 32 pixel columns and bands of 32 rows.
struct SZKTLOutlineImageSize
{
    std::uint32_t width = 1024;
    std::uint32_t height = 768;
};

// A triangle of one instance that shows in at least one rendered view.
struct SZKTLVisibleTrangle
{
    std::int32_t meshId = 0;
    std::int32_t trangle = 0;
    std::int32_t instance = 0;
};

// Reduces instanced meshes to their outer shell: renders them off-screen from 24
// orthographic views around their box (zooming into sparsely covered image blocks)
// and keeps, in world coordinates, every triangle of every instance that shows.
// One conversion at a time per thread; the GL context lives only inside DealCvt.
class CZKTLOutlineCvt
{
public:
    // A smaller image renders faster and resolves less; the refinement thresholds are shares of a block.
    explicit CZKTLOutlineCvt(SZKTLOutlineImageSize imageSize = {}) : m_imageSize(imageSize) {}
    CZKTLOutlineCvt(const CZKTLOutlineCvt&) = delete;
    CZKTLOutlineCvt& operator=(const CZKTLOutlineCvt&) = delete;

    // `meshes` must be numbered 0 to n-1. Appends one triangle set per mesh with a
    // visible triangle to `out`; false with GetErrorTips set when nothing shows or
    // the renderer fails. With `wholeInstances` an instance showing any triangle
    // is kept whole.
    bool DealCvt(std::map<unsigned, SZKTLGeoTrangle>& meshes,
                 std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle>& out,
                 ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box, bool wholeInstances);

    std::wstring GetErrorTips() const { return m_errorTips; }

private:
    void GenPixSet();
    void CvtPixSetToGeo(std::map<unsigned, ZKSmartZkg::SZKLGZkgGeoTrangle>& out);

    SZKTLOutlineImageSize m_imageSize;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox m_box;
    std::wstring m_errorTips;
    bool m_wholeInstances = false;
    std::map<unsigned, SZKTLGeoTrangle>* m_meshes = nullptr;
    // Ascending mesh id, then instance, then triangle.
    std::vector<SZKTLVisibleTrangle> m_visible;
};

}  // namespace ZKSmartTool
