// Drawing elements to geometry: polylines with vertex widths, 3D polylines,
// hatches and texts, their triangulation into material batches and the clip
// by an element's spatial filter.
#include <cmath>
#include <cwchar>
#include <vector>

#include "core/db/import/CZKDBDwgImport.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/geomodel/CZKIMBoundArc.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMGeoModelConfig.h"
#include "platform/geomodel/CZKIMLineSegment.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

namespace {

using namespace ZKIM::GeometryPrimitiveResource;
using namespace ZKIM::GeometryModelResource;
using namespace ZKIM::ALGORITHM;
using ZKIM::CZKIMGeoModelConfig;
using ZKSmartPyramid::MatMap;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgGeo;

// Serves both as the width up to which a line counts as thin and as the tolerance for calling two
// widths equal.
constexpr double kNoWidth = 0.001;
constexpr double kFilterScale = 0.001;  // drawing millimetres to the batches' metres
// A fraction of the text size: the gap between the text's box and the line drawn under or over it.
constexpr double kOverlineOffset = 0.055;
constexpr double kSmallTextHeight = 10.0;
constexpr double kSmallTextEnlargement = 100.0;

// A missing attribute set and a missing key both give an empty string, so callers test for
// presence with empty().
std::wstring elementAttribute(CDwgElement* element, const wchar_t* key)
{
    const CDwgAttr* attrs = element->GetAttr();
    const wchar_t* value = attrs ? attrs->Get(key) : nullptr;
    return value ? std::wstring(value) : std::wstring();
}

// Leading decimal integer, 0 when there is none.
long leadingInteger(const std::wstring& text)
{
    return std::wcstol(text.c_str(), nullptr, 10);
}

double leadingNumber(const std::wstring& text)
{
    return std::wcstod(text.c_str(), nullptr);
}

// Reads "r,g,b" or "r,g,b,a"; "255,0,0" gives red and leaves alpha at its default. With fewer than
// three parts the colour flag is set but the default colour stays. Each number is cut to 8 bits,
// not clamped.
SZKLGZkgAttr colourAttr(const std::wstring& colour)
{
    SZKLGZkgAttr attr;
    if (colour.empty())
        return attr;
    attr.flags |= SZKLGZkgAttr::kColor;
    std::vector<std::wstring> parts;
    CZKTLStrTool::SplitStrToStrAry(colour, parts, L",");
    if (parts.size() < 3)
        return attr;
    attr.color.r = static_cast<std::uint8_t>(leadingInteger(parts[0]));
    attr.color.g = static_cast<std::uint8_t>(leadingInteger(parts[1]));
    attr.color.b = static_cast<std::uint8_t>(leadingInteger(parts[2]));
    if (parts.size() > 3)
        attr.color.a = static_cast<std::uint8_t>(leadingInteger(parts[3]));
    return attr;
}

// Takes over the array and releases it after copying, so the argument must be freshly fetched and
// not used again by the caller.
std::vector<CZKIMPosition> positionsOf(SDwgPointArray points)
{
    std::vector<CZKIMPosition> positions;
    for (std::int32_t i = 0; i < points.count; ++i)
        positions.emplace_back(points.data[i].x, points.data[i].y, points.data[i].z);
    CDWGDeleter::Delete(points);
    return positions;
}

// Releases the array like positionsOf does.
std::vector<double> valuesOf(SDwgDoubleArray values)
{
    std::vector<double> out(values.data, values.data + values.count);
    CDWGDeleter::Delete(values);
    return out;
}

// Carries points, closed flag and normal, but no bulges. convertPolyline adds those itself; the
// spatial filter goes without, so its border consists of straight edges.
CZKIMPolyline planePolyline(const CDwgPolyline& source)
{
    const CDwgVector normal = source.GetNormal();
    CZKIMPolyline polyline(positionsOf(source.GetPoints()), source.GetClosedFlag());
    polyline.SetNormal(CZKIMVector(normal.x, normal.y, normal.z));
    return polyline;
}

// 0 is a thin line, 1 a constant width, 2 a taper: widths 0 and 0 give 0, 0.2 and 0.2 give 1, 0
// and 0.5 give 2.
int widthMode(double start, double end)
{
    if (std::fabs(start) <= kNoWidth && std::fabs(end) <= kNoWidth)
        return 0;
    return std::fabs(start - end) <= kNoWidth ? 1 : 2;
}

// Groups neighbouring segments of the same mode into runs and emits each run when the mode
// changes. With modes 0, 0, 1, 1 the loop emits segments 0 to 1 on reaching index 2, and the call
// after the loop emits 2 to 3.
void convertPolyline(const CDwgPolyline& source, const CZKIMTransf& transf, SZKLGZkgGeo& geo)
{
    CZKIMPolyline polyline = planePolyline(source);
    const std::vector<double> bulges = valuesOf(source.GetBulges());
    for (std::size_t i = 0; i < bulges.size(); ++i) polyline.SetBulgeAt(static_cast<int>(i), bulges[i]);
    const std::vector<double> starts = valuesOf(source.GetStartPtWidths());
    const std::vector<double> ends = valuesOf(source.GetEndPtWidths());

    DwgWidthRun run;
    run.polyline = &polyline;
    run.transf = transf;
    run.target = &geo;
    const std::uint32_t count = static_cast<std::uint32_t>(polyline.CountOfPoint());
    for (std::uint32_t i = 0; i < count; ++i) {
        // The width arrays may be shorter than the point list; vertices beyond their end count as
        // having no width.
        const double start = i < starts.size() ? starts[i] : 0.0;
        const double end = i < ends.size() ? ends[i] : 0.0;
        const int mode = widthMode(start, end);
        // A taper is emitted segment by segment, because a run holds just one start and one end
        // width. The call must come before the assignments below, as it still needs the mode and
        // widths of the finished run.
        if (i > 0 && (mode != run.mode || mode == 2 || run.mode == 2))
            EmitWidthRun(run, i);
        run.mode = mode;
        run.startWidth = start;
        run.endWidth = end;
    }
    // The loop leaves the last run open. A polyline without points emits nothing.
    if (run.first < count)
        EmitWidthRun(run, count);
}

void convertHatch(const CPseudoPolyfaceMesh& model, const CZKIMTransf& transf, SZKLGZkgGeo& geo)
{
    CZKIMShell shell;
    shell.SetPts(positionsOf(model.GetPoints()));
    SDwgFaceArray faces = model.GetFacesIndex();
    for (std::int32_t f = 0; f < faces.count; ++f) {
        const SDwgFace& face = faces.data[f];
        // The index list is a flat stream in which each face starts with its vertex count: a quad
        // is written as 4 followed by its four indexes.
        shell.AddFaceIndex(face.count);
        for (std::int32_t e = 0; e < face.count; ++e) shell.AddFaceIndex(static_cast<int>(face.data[e].index));
    }
    CDWGDeleter::Delete(faces);
    shell.TransformBy(transf);
    geo.shells.push_back(std::move(shell));
}

// Drops the heights in place, for the triangles as well as for the line points, so both end up in
// the same plane.
void flattenZ(MatMap& map)
{
    for (auto& [mat, batch] : map) {
        for (auto& [layout, set] : batch.trangleMap)
            for (CZKIMPosition& p : set.positions) p.SetZ(0.0);
        for (CZKIMPosition& p : batch.stepLine.points) p.SetZ(0.0);
    }
}

// The band of a constant-width run swept along the run's path.
void emitSweptRun(const DwgWidthRun& run, std::uint32_t end)
{
    const CZKIMPolyline& source = *run.polyline;
    const std::uint32_t count = static_cast<std::uint32_t>(source.CountOfPoint());
    CZKIMPolyline path;
    path.SetNormal(source.GetNormal());
    // The run stops inside the polyline, so the vertex at end is added to close its last segment.
    // A bulge belongs to the segment that starts at its vertex, hence 0 there: a run from 1 to 3
    // copies points 1, 2 and 3 with the bulges of 1 and 2 only.
    if (end < count) {
        for (std::uint32_t i = run.first; i <= end; ++i)
            path.AddPoint(source.GetPointAt(static_cast<int>(i)), i == end ? 0.0 : source.GetBulgeAt(static_cast<int>(i)));
    } else if (run.first == 0) {
        for (std::uint32_t i = 0; i < count; ++i)
            path.AddPoint(source.GetPointAt(static_cast<int>(i)), source.GetBulgeAt(static_cast<int>(i)));
        // Only a run covering the whole polyline may keep the closed flag; on a partial run it
        // would add an edge back to the run's own start.
        path.SetClosedFlag(source.GetClosedFlag());
    } else {
        for (std::uint32_t i = run.first; i < count; ++i)
            path.AddPoint(source.GetPointAt(static_cast<int>(i)), source.GetBulgeAt(static_cast<int>(i)));
        // The last run of a closed polyline also owns the closing segment, so the path is led back
        // to point 0 explicitly.
        if (source.GetClosedFlag())
            path.AddPoint(source.GetPointAt(0), 0.0);
    }
    // The section is centred on the path: a width of 0.4 reaches from -0.2 to 0.2.
    const CZKIMPolyline section({CZKIMPosition(-run.startWidth / 2, 0, 0), CZKIMPosition(run.startWidth / 2, 0, 0)});
    SGeoMeshShellData swept;
    CZKIMMeshShellAlgorithm::ExSectAlongCurve(section, path, swept);
    for (CZKIMMesh& mesh : swept.meshes) {
        // The transform comes after the sweep, so the width is applied in the element's own
        // coordinates and is scaled along with the path.
        mesh.TransformBy(run.transf);
        run.target->meshes.push_back(std::move(mesh));
    }
    for (CZKIMShell& shell : swept.shells) {
        shell.TransformBy(run.transf);
        run.target->shells.push_back(std::move(shell));
    }
}

// Emits a plain line in mode 0 and otherwise a four-cornered face, which may be wider at one end
// than at the other.
void emitSegment(const DwgWidthRun& run, const CZKIMLineSegment& segment)
{
    if (run.mode == 0) {
        CZKIMLineSegment thin = segment;
        thin.TransformBy(run.transf);
        run.target->lineSegments.push_back(thin);
        return;
    }
    // The segment's direction turned by a quarter about the polyline's normal gives the sideways
    // direction in the polyline's plane. It is normalised because the half widths below are
    // lengths.
    CZKIMVector side = (segment.GetEndPoint() - segment.GetBeginPoint()) *
                       rotate_transf(M_PI / 2, run.polyline->GetNormal());
    side.Normalise();
    const CZKIMPosition& a = segment.GetBeginPoint();
    const CZKIMPosition& b = segment.GetEndPoint();
    CZKIMShell shell;
    // The corners run around the outline, two at the start and then two at the end in reverse
    // order, so that the edges do not cross. Widths 0.2 and 0.6 give offsets of 0.1 and 0.3.
    shell.AddFacePts({a + side * (run.startWidth / 2), a - side * (run.startWidth / 2), b - side * (run.endWidth / 2),
                      b + side * (run.endWidth / 2)});
    CZKIMMeshShellAlgorithm::OptGeoShell(shell, CZKIMGeoModelConfig::getabs());
    shell.TransformBy(run.transf);
    run.target->shells.push_back(std::move(shell));
}

}  // namespace

// Emits the segments from run.first up to but not including end, then moves run.first to end so
// that the next run starts where this one stopped. Mode 1 is swept as one path; the other modes
// are handled curve by curve.
void EmitWidthRun(DwgWidthRun& run, std::uint32_t end)
{
    if (run.mode == 1) {
        emitSweptRun(run, end);
        run.first = end;
        return;
    }
    for (std::uint32_t i = run.first; i < end; ++i) {
        const std::unique_ptr<CZKIMCurve> curve = run.polyline->GetCurveByIndex(static_cast<int>(i));
        // An index that has no curve is skipped, and the rest of the run is still emitted.
        if (!curve)
            continue;
        if (const CZKIMLineSegment* segment = CZKIMLineSegment::cast(curve.get())) {
            emitSegment(run, *segment);
        } else if (const CZKIMBoundArc* arc = CZKIMBoundArc::cast(curve.get())) {
            std::vector<CZKIMPosition> points;
            CZKIMCurveAlgorithm::BreakArcToPtVec(*arc, points);
            CZKIMPolyline3D broken(points);
            broken.TransformBy(run.transf);
            run.target->polylines.push_back(std::move(broken));
        }
    }
    run.first = end;
}

// Adds one sub-geometry with the element's own colour to the component's first entry and fills it
// by element type. An element that yields nothing still leaves its empty sub-geometry there.
void CZKDBDwgImport::ConvertElement(CDwgElement* element, DwgComp& comp)
{
    const int type = element->GetType();
    CZKIMTransf transf;
    transf.SetCADMatrixData(element->GetTransform(true));

    // The base attribute of the component is cached by the colour text, so an
    // element without colour never takes another element's colour.
    const std::wstring colour = elementAttribute(element, L"PSEUDO_COM_GeoColor");
    const SZKLGZkgAttr elementAttr = colourAttr(colour);
    // emplace keeps an entry that already exists, so equal colour texts share the first attribute
    // stored. The component's attribute is set again on each call, so the element converted last
    // decides it.
    comp.record.attr = m_attrCache.emplace(colour, elementAttr).first->second;

    if (comp.record.geos.empty()) {
        comp.record.geos.emplace_back();
        comp.record.geos.back().kind = 1;
    }
    SZKLGZkgGeo& entry = comp.record.geos.front().geo;
    entry.subGeos.push_back({elementAttr, SZKLGZkgGeo()});
    // This reference holds only until something else is appended to subGeos, so it is taken after
    // the push and used within this call.
    SZKLGZkgGeo& geo = entry.subGeos.back().geo;

    if (type == DwgGeoElementType) {
        const auto* geoElement = dynamic_cast<const CDwgGeoElement*>(element);
        const CDwgGeometry* geometry = geoElement ? geoElement->GetGeometry() : nullptr;
        if (!geometry)
            return;
        if (geometry->GetKind() == DwgPolylineKind) {
            convertPolyline(static_cast<const CDwgPolyline&>(*geometry), transf, geo);
        } else if (geometry->GetKind() == DwgPoly3DKind) {
            const auto& source = static_cast<const CDwgPoly3D&>(*geometry);
            CZKIMPolyline3D polyline(positionsOf(source.GetPoints()), source.GetClosedFlag());
            polyline.TransformBy(transf);
            geo.polylines.push_back(std::move(polyline));
        }
    } else if (type == DwgBlockElementType) {
        const auto* block = dynamic_cast<const CDwgBlockElement*>(element);
        // Blocks count only as hatches: without the hatch attribute a block adds no geometry.
        if (block && block->GetBlockModel() && !elementAttribute(element, L"PSEUDO_COM_HatchBlock").empty())
            convertHatch(*block->GetBlockModel(), transf, geo);
    } else if (type == DwgTextElementType) {
        convertText(element, geo, transf);
    }
}

// Turns the text into line segments or triangles around its own origin, then places them with one
// combined transform. A leading control code is cut off first and may add an underline or overline
// at the end, measured from the untransformed glyphs.
void CZKDBDwgImport::convertText(CDwgElement* element, SZKLGZkgGeo& geo, const CZKIMTransf& elementTransf)
{
    const auto* text = dynamic_cast<const CDwgTextElement*>(element);
    if (!text)
        return;
    CZKIMTransf rotation;
    const std::wstring angle = elementAttribute(element, L"PSEUDO_COM_RotationAngle");
    // The number goes unchanged to rotate_transf, which emitSegment calls with radians, so the
    // attribute is taken as radians too.
    if (!angle.empty())
        rotation = rotate_transf(leadingNumber(angle), CZKIMVector::ZAxis);

    std::wstring content = text->GetText() ? text->GetText() : L"";
    // Must come before the control code is looked for: "%%%50" becomes "%50", which no longer
    // starts with two percent signs.
    CZKTLStrTool::ReplaceStr(content, L"%%%", L"%");
    std::wstring code;
    // Only a code at the very start is recognised, and at least one character must follow the
    // signs. "%%Uabc" gives the code "u" and the content "abc". The three characters are removed
    // whatever the letter is, though only u and o have an effect later.
    if (content.size() > 2 && content.compare(0, 2, L"%%") == 0) {
        code = content.substr(2, 1);
        CZKTLStrTool::MakeLower(code);
        content = content.substr(3);
    }

    CZKIMTransf mirror;
    // The presence of the attribute is what counts; its value is not read.
    if (!elementAttribute(element, L"PSEUDO_COM_MirrorX").empty())
        mirror = mirror * reflect_transf(CZKIMVector::XAxis);
    if (!elementAttribute(element, L"PSEUDO_COM_MirrorY").empty())
        mirror = mirror * reflect_transf(CZKIMVector::YAxis);
    double insert[3] = {0, 0, 0};
    text->GetInsertPoint(insert);
    // Transforms apply from left to right. Mirroring and rotation come before the move to the
    // insertion point, so they act about the text's own origin; the element's transform comes
    // last.
    CZKIMTransf transf = mirror * rotation * translate_transf(CZKIMVector(insert[0], insert[1], insert[2])) *
                         elementTransf;

    const double height = text->GetHeight();
    double size = height;
    if (height < kSmallTextHeight) {
        // The TrueType path works with integer sizes: small texts are made large and scaled back.
        size = height * kSmallTextEnlargement;
        // The scale is put in front so that it shrinks only the glyphs and not the insertion
        // point. A height of 2.5 is drawn at size 250 and multiplied by 0.01 again.
        transf = scale_transf(1.0 / kSmallTextEnlargement) * transf;
    }
    const double widthFactor = leadingNumber(elementAttribute(element, L"PSEUDO_COM_TextWidthFactor"));

    // Gathers the extent before any transform, because the line drawn at the end is built in the
    // same coordinates and transformed by itself.
    CZKIMBoundingBox box;
    if (elementAttribute(element, L"PSEUDO_COM_TextFont").empty()) {
        std::vector<CZKIMLineSegment> segments;
        m_textDeal.CvtTextToLines(content, size, segments);
        for (CZKIMLineSegment& segment : segments) {
            // Both ends must enter the box before TransformBy changes the segment in place.
            box.AddPosition(segment.GetBeginPoint());
            box.AddPosition(segment.GetEndPoint());
            segment.TransformBy(transf);
            geo.lineSegments.push_back(segment);
        }
    } else {
        ZKSmartZkg::SZKLGZkgGeoTrangle triangles;
        m_textDeal.CvtTextToTriangles(content, widthFactor * size, size, triangles);
        // Has to run before the triangles are transformed and moved away below.
        for (const CZKIMPosition& p : triangles.positions) box.AddPosition(p);
        if (!triangles.IsEmpty()) {
            triangles.Transform(transf);
            geo.trangles.push_back(std::move(triangles));
        }
    }
    if (code.empty() || box.IsEmpty() || (code != L"u" && code != L"o"))
        return;
    // Uses the enlarged size, since the box is enlarged as well: at size 250 the gap is 13.75,
    // which the scale brings back to 0.1375 for a height of 2.5.
    const double offset = kOverlineOffset * size;
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    const double y = code == L"u" ? low.GetY() - offset : high.GetY() + offset;
    CZKIMLineSegment line(CZKIMPosition(low.GetX(), y, low.GetZ()), CZKIMPosition(high.GetX(), y, low.GetZ()));
    line.TransformBy(transf);
    geo.lineSegments.push_back(line);
}

// Extracts each entry by attribute, converts it to triangles and lines by material, and adds the
// result to what out already holds.
void CZKDBDwgImport::TriangulateComp(DwgComp& comp, MatMap& out)
{
    for (const ZKSmartZkg::SZKLGZkgCompGeo& entry : comp.record.geos) {
        ZKSmartPyramid::AttrGeoMap attrGeo;
        // An identity transform is enough here, because ConvertElement has already applied the
        // element's transform to the geometry.
        CZKTLGeoTool::HandleGeoExtract(comp.record.attr, entry.geo, attrGeo, CZKIMTransf());
        MatMap flattened;
        // When flattening, the entry goes to a map of its own first: out may already contain other
        // batches, and flattenZ would change their heights too.
        MatMap& target = m_options.flattenZ == 0 ? out : flattened;
        ZKSmartPyramid::InstanceMap instances;
        ZKSmartPyramid::SZKTLSaveIncludeCache includeCache;
        ZKSmartPyramid::IncludeGeoMap includeGeos;
        CZKTLGeoTool::CvtAttrMapToMatMap(SZKLGZkgAttr(), attrGeo, target, instances, nullptr, m_textureCache,
                                         includeCache, includeGeos, false);
        if (m_options.flattenZ == 0)
            continue;
        flattenZ(flattened);
        for (const auto& [mat, batch] : flattened) out[mat].Merge(batch);
    }
}

// Cuts the batches to the inside of the element's filter polygon and removes whatever ends up
// empty. Without a filter the map is left as it is.
void CZKDBDwgImport::ClipBySpatialFilter(CDwgElement* element, MatMap& matMap)
{
    const CDwgPolyline* filter = element->GetSpatialFilterPoly();
    if (!filter)
        return;
    CZKIMPolyline polygon = planePolyline(*filter);
    // The border must be in the same unit as the batches before clipping: 5000 becomes 5.
    polygon.TransformBy(scale_transf(kFilterScale));
    // Fixes the winding, so the clip functions get a counterclockwise border whichever way the
    // filter was drawn.
    if (CZKIMPolyAlgorithm::IsClockWise(polygon))
        polygon = CZKIMPolyAlgorithm::ReversePoly(polygon);
    // Refers into polygon, so it is taken only after the possible reassignment above.
    const std::vector<CZKIMPosition>& points = polygon.GetPoints();

    std::vector<ZKSmartPyramid::SZKTLMat> emptied;
    for (auto& [mat, batch] : matMap) {
        for (auto set = batch.trangleMap.begin(); set != batch.trangleMap.end();) {
            CZKTLGeoTool::ClipGeoTrangleByBorderInfo(set->second, points);
            // erase returns the following entry, which keeps the loop valid while sets are being
            // removed.
            set = set->second.positions.empty() ? batch.trangleMap.erase(set) : std::next(set);
        }
        if (!batch.stepLine.points.empty())
            CZKTLGeoTool::ClipStepLineByBorderInfo(batch.stepLine, points);
        if (batch.trangleMap.empty() && batch.stepLine.points.empty())
            emptied.push_back(mat);
    }
    // The emptied materials are erased only now, because erasing the current entry inside the
    // range loop would invalidate its iterator.
    for (const ZKSmartPyramid::SZKTLMat& mat : emptied) matMap.erase(mat);
}

}  // namespace ZKSmartDB
