#pragma once

// A polyline drawn on the ground as a flat strip (a mesh decal) of a width,
// colour and draw order; points are placed through terrain picks, the last
// one follows the cursor and a point that would make the line cross itself
// is refused. It has no JSON form and is never stored.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartDB {

// Every placed point lies at height 10. The line is guarded, so the
// editing thread may change it while a preparation reads it. None of the
// setters reports the change; RebuildDraw shows it.
class CZKDBModLine : public CZKDBMod
{
public:
    using CZKIMPolyline = ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    CZKDBModLine();
    ~CZKDBModLine() override;

    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;

    bool SetLine(const CZKIMPolyline& line);
    bool SetPointVec(std::vector<CZKIMPosition> points);
    // Fixes the cursor point at p and adds a new cursor there; false, line
    // unchanged, when the line would cross itself.
    bool AddPoint(const CZKIMPosition& point);
    // Terrain picks under a window pixel (engine thread); a miss changes nothing.
    bool AddScreenPoint(int x, int y);
    bool UpdateScreenPoint(int x, int y);
    bool ClosePolyLine();
    bool GetPolyCloseFlag() const;
    bool Clear();
    CZKIMPolyline GetLineData() const;
    void SetLineWidth(float width);
    void SetLineColor(const ZKSmartZkg::SZKLGZkgClr& color);
    void SetLineZOrder(int order);

private:
    struct Data;
    bool pickTerrain(int x, int y, CZKIMPosition& point) const;
    void DealShowMat(ZKSmartPyramid::SZKTLMat& mat) const;

    mutable std::mutex m_mutex;
    std::unique_ptr<Data> m_line;
};

}  // namespace ZKSmartDB
