// Data version 0 to 2: geographic footprints and earth-centred placements
// become local to the project centre, property texts become objects and the
// classification moves out of the properties.
#include "core/db/project/CZKDBUpgradeMgr.h"

#include "core/db/project/CZKDBProj.h"
#include "core/db/project/detail/EnuFrame.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "platform/geomodel/CZKIMMatrix4.h"

namespace ZKSmartDB {

namespace {

using Json = ZKSmartTool::CZKTLJson;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::SZKTLBorderInfo;

// Offsets from a centre in its UTM zone (east, north, up in metres).
class LocalFrame
{
public:
    // The centre is converted once. Its zone is kept with it, because Offset needs both.
    explicit LocalFrame(const CZKIMPosition& centre)
        : m_centre(ZKSmartTool::GetCesiumEllipsoid()->Wgs84ToUtm(centre))
    {
    }

    CZKIMPosition Offset(const CZKIMPosition& geo) const
    {
        // The point is projected in the centre's zone, even if it lies in the next one. Eastings
        // of different zones cannot be subtracted. With the centre at easting 500000 and a point
        // at 500120, the local x is 120.
        const CZKIMPosition utm = ZKSmartTool::GetCesiumEllipsoid()->Wgs84ToUtmZone(geo, m_centre.zone).position;
        return CZKIMPosition(utm.GetX() - m_centre.position.GetX(), utm.GetY() - m_centre.position.GetY(),
                             utm.GetZ() - m_centre.position.GetZ());
    }

    // An earth-centred placement as a placement in the local frame.
    CZKIMTransf LocalOf(const CZKIMTransf& world) const
    {
        const auto translation = world.translation();
        const CZKIMPosition point(translation.GetX(), translation.GetY(), translation.GetZ());
        CZKIMTransf inverseFrame;
        CZKIMPosition local(0, 0, 0);
        // A real translation has length 1 once normalised. Without one there is no place on the
        // earth to take a frame from, so the inverse frame keeps its default and the local
        // position stays 0, 0, 0.
        if (translation.normalise().len() > 0.5) {
            // The two halves come from different sources: the rotation is taken relative to the
            // east-north-up frame at the point itself, the position from the UTM offset, so that
            // it agrees with the footprints.
            inverseFrame = detail::EnuFrameAt(point).inverse();
            local = Offset(ZKSmartTool::GetCesiumEllipsoid()->CartesianToCartographic(point));
        }
        ZKIM::GeometryPrimitiveResource::TSMatrixData data = world.GetCADMatrixData();
        // The translation sits in the fourth column. It is cleared so that the huge earth-centred
        // distances do not enter the product below, which is wanted for its rotation only.
        data[0][3] = data[1][3] = data[2][3] = 0.0;
        CZKIMTransf rotation;
        rotation.SetCADMatrixData(data);
        data = (rotation * inverseFrame).GetCADMatrixData();
        // Overwrites whatever translation the inverse frame brought into the product.
        data[0][3] = local.GetX();
        data[1][3] = local.GetY();
        data[2][3] = local.GetZ();
        CZKIMTransf result;
        result.SetCADMatrixData(data);
        return result;
    }

    // The old "geometry" of a row as a footprint; empty with height -1 when it does not read.
    SZKTLBorderInfo Footprint(const Json& row) const
    {
        SZKTLBorderInfo border;
        ZKSmartPyramid::SZKTLVectorInfo shape;
        if (!CZKTLGeoTool::CvtJsonToVectorInfo(row[L"geometry"], shape))
            return border;
        // Starting from 0 means the bottom can only go down: heights 3 and -2 give -2, while 3 and
        // 5 give 0. The outline itself is stored flat, with z at 0.
        border.bottom = 0.0;
        for (const CZKIMPosition& geo : shape.points) {
            const CZKIMPosition local = Offset(geo);
            border.bottom = std::min(border.bottom, local.GetZ());
            border.border.emplace_back(local.GetX(), local.GetY(), 0.0);
        }
        border.height = row[L"height"].AsDouble();
        return border;
    }

private:
    ZKSmartTool::SZKTLUtmPos m_centre;
};

// A text parsed as JSON; null for a value that is no text or no JSON.
Json parsedText(const Json& value)
{
    Json parsed;
    if (value.IsString())
        Json::Parse(value.AsStr(), parsed);
    return parsed;
}

// The row's own version decides which parts run, not the project's. A row at 1 keeps its footprint
// and only has its properties converted, and a row already at 2 passes through both tests
// unchanged.
void upgradeComp(Json& row, const LocalFrame& frame)
{
    const int version = row[L"dataVersion"].AsInt();
    if (version < 1) {
        // The footprint has to be read before "geometry" is removed, and the new border is written
        // only after both old keys are gone.
        const SZKTLBorderInfo border = frame.Footprint(row);
        row.RemoveByObjKey(L"geometry");
        row.RemoveByObjKey(L"vectorGeo");
        CZKTLGeoTool::CvtBorderInfoToJson(border, row);
    }
    if (version < 2) {
        Json properties = parsedText(static_cast<const Json&>(row)[L"properties"]);
        // A missing or unreadable text becomes an empty object, so the moves below work on an
        // object in every case and the row is stored with one.
        if (!properties.IsObject())
            Json::Parse(L"{}", properties);
        const std::pair<const wchar_t*, const wchar_t*> moves[] = {{L"Param_DaLeiName", L"mainType"},
                                                                   {L"Param_XiaoLeiName", L"subType"},
                                                                   {L"Param_FloorName", L"floor"},
                                                                   {L"Param_ZhuanYeName", L"specialty"},
                                                                   {L"Param_GroupRoot", L"groupId"}};
        for (const auto& [from, to] : moves) {
            // Copied to the row first, then dropped from the properties, so the value lives in one
            // place. A "Param_FloorName" of "F3" ends up as "floor": "F3" in the row.
            row[to] = static_cast<const Json&>(properties)[from];
            properties.RemoveByObjKey(from);
        }
        row[L"properties"] = properties;
    }
    row[L"dataVersion"] = 2;
}

// Works by the row's own version like upgradeComp, but the footprint also changes its frame, from
// the project's to the assembly's.
void upgradeAss(Json& row, const LocalFrame& frame)
{
    const int version = row[L"dataVersion"].AsInt();
    if (version < 1) {
        CZKIMTransf local;
        CZKIMMatrix4 matrix;
        // The stored matrix is transposed to bring the translation into the fourth column, where
        // LocalOf replaces it. If it does not read, the placement stays the identity and the
        // footprint keeps its project coordinates.
        if (CZKTLGeoTool::CvtJsonToMatrix(row[L"matrix"], matrix))
            local = frame.LocalOf(matrix.Transpose().ToTransf());
        SZKTLBorderInfo border = frame.Footprint(row);
        // The inverse placement takes the outline into the assembly's own frame: with an unrotated
        // assembly at x 100, a corner at x 120 becomes 20. An outline that did not read has no
        // points to move.
        if (!border.border.empty())
            CZKTLGeoTool::TransfBorderInfo(local.inverse(), border);
        row.RemoveByObjKey(L"geometry");
        CZKTLGeoTool::CvtBorderInfoToJson(border, row);
    }
    // Unlike in upgradeComp, a text that does not parse leaves null here, not an empty object.
    if (version < 2)
        row[L"properties"] = parsedText(static_cast<const Json&>(row)[L"properties"]);
    row[L"dataVersion"] = 2;
}

}  // namespace

bool CZKDBUpgradeVersion_0::Upgrade(const ZKSmartFormat::SZKFTGuid& guid, const std::wstring& rootDir)
{
    Json projRow;
    std::shared_ptr<CZKDBProj> proj = Open(guid, rootDir, projRow);
    if (!proj)
        return false;
    CZKIMPosition centre;
    CZKTLGeoTool::CvtJsonToPt(projRow[L"center"][L"coordinates"], centre);
    // Every row is measured from this one centre, so it must be read before the rows are
    // converted.
    const LocalFrame frame(centre);
    if (projRow.HasObjKey(L"properties"))
        projRow[L"properties"] = parsedText(static_cast<const Json&>(projRow)[L"properties"]);
    // Only 1, although the rows go to 2: binding the BIM projects is still to be done, and that
    // step is the one that raises the project to 2.
    projRow[L"dataVersion"] = 1;

    // Project, component and assembly rows are gathered in one change, and nothing is written
    // until all of them are converted.
    SZKDBChangeSet change;
    change.projRows[ROW_CHANGED].push_back(projRow);
    CZKDBDataStore* store = proj->GetDataStore();
    std::vector<Json> rows;
    store->ReadRowAry(KIND_COMP, rows);
    for (Json& row : rows) {
        upgradeComp(row, frame);
        change.compRows[ROW_CHANGED].push_back(row);
    }
    // Emptied so that no component row can end up among the assemblies.
    rows.clear();
    store->ReadRowAry(KIND_ASS, rows);
    for (Json& row : rows) {
        upgradeAss(row, frame);
        change.assRows[ROW_CHANGED].push_back(row);
    }
    return store->WriteChange(change);
}

}  // namespace ZKSmartDB
