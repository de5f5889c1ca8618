#pragma once

// A closed outline laid over the scene and filled with a colour or an image,
// drawn as an engine decal mesh so the fill lies on whatever is below. The
// outline comes in world coordinates or in window pixels picked on the
// terrain; its points are raised by 500 so the decal reaches down over them.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/engine/wrap/image/CZKUNImage.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartDB {

// Made in code; it has no JSON of its own. The record is guarded, so the
// editing thread may change it while a preparation reads it.
class CZKDBModRegion : public CZKDBMod
{
public:
    using CZKIMPolyline = ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    CZKDBModRegion();
    ~CZKDBModRegion() override;

    // A region made in code names the parts it stands for without components.
    using CZKDBMod::SetCompGuidSet;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // Turns "angle_fade" off and binds the in-memory fill image.
    bool OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description) override;

    // Appearance: shows at the next build, not reported.
    void SetZOrder(int order);
    void SetColor(const ZKSmartZkg::SZKLGZkgClr& color);
    void SetImage(const std::wstring& path);
    void SetAlbedoImage(const ZKSmartUnigine::CZKUNImage& image);
    void SetAlbedoImageIndentifer(const std::wstring& identifier);

    // Outline setters replace the outline and the border and report. An open
    // polygon changes nothing.
    void SetWorldPolygon(const CZKIMPolyline& polygon);
    void SetWorldCircle(const CZKIMPosition& centre, float radius);
    void SetWorldRectangle(const CZKIMPosition& p1, const CZKIMPosition& p2, const CZKIMPosition& p3,
                           const CZKIMPosition& p4);
    // Window pixels picked on the terrain (engine thread). False when a
    // pixel misses the terrain, which changes nothing, or without an engine,
    // which empties the outline only.
    bool SetScreenPolygon(const CZKIMPolyline& pixels);
    bool SetScreenRectangle(int x1, int y1, int x2, int y2);
    bool SetScreenCircle(int cx, int cy, int ex, int ey);

    // Empties the outline only; the border stays.
    void Clear();
    CZKIMPolyline GetRegionBorder() const;
    // The outline's area whatever its orientation; 0 when it has none.
    double GetArea() const;

private:
    struct Data;
    enum class Picked { all, missed, noEngine };
    // The terrain points under the pixels, raised; none when one misses.
    Picked pickRaised(const std::vector<std::pair<int, int>>& pixels, std::vector<CZKIMPosition>& points) const;
    // Replaces the outline by the closed ring of the points and the border, and reports.
    void setOutline(const std::vector<CZKIMPosition>& outline, const ZKSmartPyramid::SZKTLBorderInfo& border);
    void clearOutline();
    void DealShowMat(ZKSmartPyramid::SZKTLMat& mat) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<Data> m_region;
};

}  // namespace ZKSmartDB
