/*
 * Converts matrices, points, vector shapes and borders to JSON and back. The writers append to the
 * JSON value they are given, building shapes from the point and point array methods. The readers
 * check array sizes before they take numbers out and report unusable input by returning false.
 * Some readers have already changed their output by then, so callers should use it after a true
 * result.
 */
#include "core/tool/geometry/CZKTLGeoTool.h"

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLVectorInfo;
using ZKSmartTool::CZKTLJson;

namespace {

const wchar_t* const kType = L"type";
const wchar_t* const kCoordinates = L"coordinates";
const wchar_t* const kLineString = L"LineString";
const wchar_t* const kPoint = L"Point";
const wchar_t* const kPolygon = L"Polygon";
const wchar_t* const kHeight = L"height";
const wchar_t* const kBottom = L"bottom";
const wchar_t* const kBorder = L"border";

constexpr unsigned long long kMatrixSize = 16;
constexpr unsigned long long kPointSize = 3;

// Appends a null element (turning a null into an array) and returns its handle.
CZKTLJson appendElement(CZKTLJson& json)
{
    return json[json.GetArySize()];
}

}  // namespace

void CZKTLGeoTool::CvtMatrixToJson(const CZKIMMatrix4& matrix, CZKTLJson& json)
{
    // Elements are appended row by row, and since existing ones stay in place, json should be
    // empty on entry for CvtJsonToMatrix to accept the result.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            appendElement(json) = matrix[row][column];
}

bool CZKTLGeoTool::CvtJsonToMatrix(const CZKTLJson& json, CZKIMMatrix4& matrix)
{
    if (!json.IsArray() || json.GetArySize() != kMatrixSize)
        return false;
    // Undoes the row order of the writer: element 6 lands in row 1, column 2.
    for (unsigned long long k = 0; k < kMatrixSize; ++k)
        matrix[static_cast<int>(k / 4)][static_cast<int>(k % 4)] = json[k].AsDouble();
    return true;
}

void CZKTLGeoTool::CvtPtToJson(const CZKIMPosition& point, CZKTLJson& json)
{
    appendElement(json) = point.GetX();
    appendElement(json) = point.GetY();
    appendElement(json) = point.GetZ();
}

bool CZKTLGeoTool::CvtJsonToPt(const CZKTLJson& json, CZKIMPosition& point)
{
    // Exactly three elements are required; a pair without height is refused and point stays
    // unchanged.
    if (!json.IsArray() || json.GetArySize() != kPointSize)
        return false;
    point.SetXYZ(json[0].AsDouble(), json[1].AsDouble(), json[2].AsDouble());
    return true;
}

void CZKTLGeoTool::CvtPtAryToJson(const std::vector<CZKIMPosition>& points, CZKTLJson& json)
{
    for (const CZKIMPosition& point : points) {
        // The element handle needs a name because CvtPtToJson takes a non-const reference, which
        // cannot bind to a temporary.
        CZKTLJson element = appendElement(json);
        CvtPtToJson(point, element);
    }
}

bool CZKTLGeoTool::CvtJsonToPtAry(const CZKTLJson& json, std::vector<CZKIMPosition>& points)
{
    // Anything that is not an array counts as empty and gives true with no points added.
    const unsigned long long count = json.IsArray() ? json.GetArySize() : 0;
    for (unsigned long long i = 0; i < count; ++i) {
        CZKIMPosition point;
        // Stops at the first bad element. Points read before it stay in the vector, which is
        // appended to and not cleared here.
        if (!CvtJsonToPt(json[i], point))
            return false;
        points.push_back(point);
    }
    return true;
}

void CZKTLGeoTool::CvtVectorInfoToJson(const SZKTLVectorInfo& shape, CZKTLJson& json)
{
    // An invalid shape leaves json untouched.
    if (!shape.IsValid())
        return;
    switch (shape.type) {
    case SZKTLVectorInfo::kLine: {
        json[kType] = kLineString;
        CZKTLJson coordinates = json[kCoordinates];
        CvtPtAryToJson(shape.points, coordinates);
        break;
    }
    case SZKTLVectorInfo::kPoint: {
        json[kType] = kPoint;
        CZKTLJson coordinates = json[kCoordinates];
        CvtPtToJson(shape.points.front(), coordinates);
        break;
    }
    default: {
        json[kType] = kPolygon;
        CZKTLJson coordinates = json[kCoordinates];
        // A polygon is nested one level deeper than a line: coordinates holds one ring, and the
        // ring holds the points, as in [[[x,y,z],...]].
        CZKTLJson ring = appendElement(coordinates);
        CvtPtAryToJson(shape.points, ring);
        break;
    }
    }
}

bool CZKTLGeoTool::CvtJsonToVectorInfo(const CZKTLJson& json, SZKTLVectorInfo& shape)
{
    // The type stays 0 unless the text is LineString or Point. A missing or unknown type therefore
    // goes through the default branch and is read as a polygon.
    shape.type = 0;
    shape.points.clear();
    const CZKTLJson type = json[kType];
    const std::wstring typeText = type.IsString() ? type.AsStr() : std::wstring();
    if (typeText == kLineString)
        shape.type = SZKTLVectorInfo::kLine;
    else if (typeText == kPoint)
        shape.type = SZKTLVectorInfo::kPoint;

    const CZKTLJson coordinates = json[kCoordinates];
    if (coordinates.IsEmpty())
        return false;
    switch (shape.type) {
    case SZKTLVectorInfo::kLine:
        CvtJsonToPtAry(coordinates, shape.points);
        return shape.IsValid();
    case SZKTLVectorInfo::kPoint: {
        CZKIMPosition point;
        CvtJsonToPt(coordinates, point);
        shape.points.push_back(point);
        return shape.IsValid();
    }
    default:
        if (!coordinates.IsArray() || coordinates.GetArySize() == 0)
            return false;
        // Reads the first ring; further rings are ignored.
        CvtJsonToPtAry(coordinates[0], shape.points);
        return shape.IsValid();
    }
}

void CZKTLGeoTool::CvtBorderInfoToJson(const SZKTLBorderInfo& border, CZKTLJson& json)
{
    // The negated comparison also rejects a NaN height, which a plain height < 0.0 would let
    // through.
    if (border.border.size() < 3 || !(border.height >= 0.0))
        return;
    json[kHeight] = border.height;
    json[kBottom] = border.bottom;
    CZKTLJson flat = json[kBorder];
    // The border is stored flat as x0, y0, x1, y1 and so on. Z is left out, so CvtJsonToBorderInfo
    // fills in the z of a default position.
    for (const CZKIMPosition& p : border.border) {
        appendElement(flat) = p.GetX();
        appendElement(flat) = p.GetY();
    }
}

bool CZKTLGeoTool::CvtJsonToBorderInfo(const CZKTLJson& json, SZKTLBorderInfo& border)
{
    border = SZKTLBorderInfo();
    const CZKTLJson flat = json[kBorder];
    const unsigned long long count = flat.IsArray() ? flat.GetArySize() : 0;
    if (count < 2)
        return false;
    // Halving the count drops an unpaired last number: 7 numbers give 3 points.
    for (unsigned long long i = 0; i < count / 2; ++i)
        border.border.emplace_back(flat[2 * i].AsDouble(), flat[2 * i + 1].AsDouble(), CZKIMPosition().GetZ());
    border.height = json[kHeight].AsDouble();
    border.bottom = json[kBottom].AsDouble();
    // The border has been filled even when this is false, for example with two points or a
    // negative height.
    return border.border.size() >= 3 && border.height >= 0.0;
}
