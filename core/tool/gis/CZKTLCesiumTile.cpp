/*
 * Holds one node of a 3D Tiles tree and converts it from and to JSON. Loading runs from the top
 * down: a tile settles its accumulated transform and its refinement first, then its children take
 * the transform as an argument and the refinement through the parent link. Saving walks the same
 * tree and omits a refinement that loading can inherit again. Each tile owns its sub-tiles through
 * raw pointers, so copying, assignment and destruction handle them by hand; the links to parent
 * and tileset own nothing.
 */
#include "core/tool/gis/CZKTLCesiumTile.h"

#include "core/tool/gis/CZKTLCesiumTileset.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKIM::GeometryPrimitiveResource::TSMatrixData;

struct CZKTLCesiumTile::Data
{
    CZKIMBoundingBox box;
    double geometricError = 0.0;
    bool replaceRefine = false;
    std::wstring contentUri;
    CZKTLCesiumTile* parent = nullptr;
    CZKTLCesiumTileset* ownTileset = nullptr;
    std::vector<CZKTLCesiumTile*> subTiles;
    CZKIMTransf transf;
    ZKSmartFormat::SZKFTGuid contentCompGuid;
};

namespace {

constexpr const wchar_t* kReplace = L"REPLACE";
constexpr const wchar_t* kAdd = L"ADD";

// A value that is not a string counts as empty text, so LoadTile needs no type checks of its own
// for these keys.
std::wstring stringOrEmpty(const CZKTLJson& value)
{
    return value.IsString() ? value.AsStr() : std::wstring();
}

// A 16-number column-major matrix: number k is row k mod 4, column k div 4.
bool readColumnMajor(const CZKTLJson& array, CZKIMTransf& transf)
{
    if (!array.IsArray() || array.GetArySize() != 16)
        return false;
    // Filled locally first, so a non-number part way leaves the caller's transform untouched.
    TSMatrixData matrix;
    for (int k = 0; k < 16; ++k) {
        const CZKTLJson element = array[k];
        if (!element.IsNumber())
            return false;
        // Number 13, for example, lands in row 1, column 3, the y part of a translation.
        matrix[k % 4][k / 4] = element.AsDouble();
    }
    transf.SetCADMatrixData(matrix);
    return true;
}

CZKTLJson writeColumnMajor(const CZKIMTransf& transf)
{
    const TSMatrixData matrix = transf.GetCADMatrixData();
    CZKTLJson array;
    for (int k = 0; k < 16; ++k)
        array.AryPushBack() = matrix[k % 4][k / 4];
    return array;
}

bool readNumbers(const CZKTLJson& array, unsigned long long count, std::vector<double>& numbers)
{
    if (!array.IsArray() || array.GetArySize() != count)
        return false;
    numbers.clear();
    for (unsigned long long i = 0; i < count; ++i)
        numbers.push_back(array[i].AsDouble());
    return true;
}

// The box of the eight points centre +- x +- y +- z.
CZKIMBoundingBox boxOfCorners(const CZKIMPosition& centre, const CZKIMVector& x, const CZKIMVector& y,
                              const CZKIMVector& z)
{
    CZKIMBoundingBox box;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number pick the signs of x, y and z: corner 5, binary 101,
        // gives +x, -y, +z.
        const double sx = (corner & 1) ? 1.0 : -1.0;
        const double sy = (corner & 2) ? 1.0 : -1.0;
        const double sz = (corner & 4) ? 1.0 : -1.0;
        box.AddPosition(centre + (x * sx + y * sy + z * sz));
    }
    return box;
}

// The tile's box from its bounding volume; the first present and non-empty of
// "region", "box" and "sphere" decides.
bool readBoundingVolume(const CZKTLJson& volume, const CZKIMTransf& worldTransf, CZKIMBoundingBox& box)
{
    if (volume.IsEmpty())
        return false;
    std::vector<double> v;
    const CZKTLJson region = volume[L"region"];
    if (!region.IsEmpty()) {
        // A region with the wrong count fails the tile; a "box" or "sphere" beside it is not
        // tried.
        if (!readNumbers(region, 6, v))
            return false;
        // The array holds west, south, east, north, lowest height, highest height, hence indices
        // 0, 1, 4 for the low corner and 2, 3, 5 for the high one.
        const CZKIMBoundingBox radians(CZKIMPosition(v[0], v[1], v[4]), CZKIMPosition(v[2], v[3], v[5]));
        // Tile transforms do not apply to a region, which is fixed to the earth, so the inverse of
        // the accumulated transform brings its box into the tile's own frame.
        box = GetCesiumEllipsoid()->CartographicBoxToCartesian(radians) * worldTransf.inverse();
        return true;
    }
    const CZKTLJson oriented = volume[L"box"];
    if (!oriented.IsEmpty()) {
        if (!readNumbers(oriented, 12, v))
            return false;
        // The half axes may be oblique; the result encloses them. Half axes (1,1,0), (-1,1,0) and
        // (0,0,1) about the origin reach from -2 to 2 in x and y.
        box = boxOfCorners(CZKIMPosition(v[0], v[1], v[2]), CZKIMVector(v[3], v[4], v[5]), CZKIMVector(v[6], v[7], v[8]),
                           CZKIMVector(v[9], v[10], v[11]));
        return true;
    }
    const CZKTLJson sphere = volume[L"sphere"];
    if (!sphere.IsEmpty()) {
        if (!readNumbers(sphere, 4, v))
            return false;
        const double r = v[3];
        // The sphere becomes its enclosing cube: radius 5 about the origin gives -5 to 5 on each
        // axis.
        box = boxOfCorners(CZKIMPosition(v[0], v[1], v[2]), CZKIMVector(r, 0, 0), CZKIMVector(0, r, 0),
                           CZKIMVector(0, 0, r));
        return true;
    }
    return false;
}

// Whatever form the volume was read from, it is saved as "box": the centre, then three half axes.
// A box from 0 to 10 in x has centre 5 and first half axis (5, 0, 0).
CZKTLJson writeBox(const CZKIMBoundingBox& box)
{
    const CZKIMPosition middle = box.MiddlePt();
    const CZKIMPosition high = box.HighPt();
    const double values[3] = {middle.GetX(), middle.GetY(), middle.GetZ()};
    const double half[3] = {high.GetX() - middle.GetX(), high.GetY() - middle.GetY(), high.GetZ() - middle.GetZ()};
    CZKTLJson array;
    for (double value : values)
        array.AryPushBack() = value;
    for (int axis = 0; axis < 3; ++axis)
        for (int component = 0; component < 3; ++component) {
            if (component == axis)
                array.AryPushBack() = half[axis];
            else
                array.AryPushBack() = 0;
        }
    CZKTLJson volume;
    volume[L"box"] = array;
    return volume;
}

}  // namespace

CZKTLCesiumTile::CZKTLCesiumTile() : m_data(std::make_unique<Data>()) {}

CZKTLCesiumTile::CZKTLCesiumTile(const CZKTLCesiumTile& other) : m_data(std::make_unique<Data>(*other.m_data))
{
    // The copied Data still lists the other tile's children; keeping them would give two owners
    // that both delete them.
    m_data->subTiles.clear();
    copySubTiles(other);
}

CZKTLCesiumTile::~CZKTLCesiumTile()
{
    releaseSubTiles();
}

CZKTLCesiumTile& CZKTLCesiumTile::operator=(const CZKTLCesiumTile& other)
{
    // Without this check releaseSubTiles would delete the very children that are to be copied
    // afterwards.
    if (this == &other)
        return *this;
    releaseSubTiles();
    *m_data = *other.m_data;
    m_data->subTiles.clear();
    copySubTiles(other);
    return *this;
}

void CZKTLCesiumTile::setOwnTileset(CZKTLCesiumTileset* tileset)
{
    m_data->ownTileset = tileset;
}

// Appends, so callers clear the list first. AddSubTile copy-constructs each child, which carries
// the recursion through the sub-tree.
void CZKTLCesiumTile::copySubTiles(const CZKTLCesiumTile& other)
{
    for (const CZKTLCesiumTile* sub : other.m_data->subTiles)
        AddSubTile(*sub);
}

void CZKTLCesiumTile::releaseSubTiles()
{
    for (CZKTLCesiumTile* sub : m_data->subTiles)
        delete sub;
    m_data->subTiles.clear();
}

bool CZKTLCesiumTile::LoadTile(const CZKTLJson& tile, const Transf& parentTransf)
{
    Transf world = parentTransf;
    // The tile's own transform comes first, then the parent's. This has to precede the bounding
    // volume, because a region needs the finished world transform.
    if (readColumnMajor(tile[L"transform"], m_data->transf))
        world = m_data->transf * parentTransf;

    if (!readBoundingVolume(tile[L"boundingVolume"], world, m_data->box))
        return false;

    if (!tile.HasObjKey(L"geometricError"))
        return false;
    m_data->geometricError = tile[L"geometricError"].AsDouble();

    // The comparison is case-sensitive, and any other text counts as not given: the tile then
    // takes its parent's mode, or without a parent keeps the one it has.
    const std::wstring refine = stringOrEmpty(tile[L"refine"]);
    if (refine == kReplace)
        m_data->replaceRefine = true;
    else if (refine == kAdd)
        m_data->replaceRefine = false;
    else if (m_data->parent != nullptr)
        m_data->replaceRefine = m_data->parent->IsReplaceRefine();

    const CZKTLJson content = tile[L"content"];
    if (!content.IsEmpty()) {
        m_data->contentUri = stringOrEmpty(content[L"uri"]);
        if (m_data->contentUri.empty())
            m_data->contentUri = stringOrEmpty(content[L"url"]);
        m_data->contentCompGuid.SetText(stringOrEmpty(content[L"compGuid"]));
    }

    const CZKTLJson children = tile[L"children"];
    if (children.IsArray()) {
        for (unsigned long long i = 0; i < children.GetArySize(); ++i) {
            auto child = std::make_unique<CZKTLCesiumTile>();
            // Set before loading, since the child reads its inherited refinement through this
            // link. A child that fails is freed by its unique_ptr together with whatever it had
            // loaded.
            child->m_data->parent = this;
            if (child->LoadTile(children[i], world))
                m_data->subTiles.push_back(child.release());
        }
    }
    return true;
}

bool CZKTLCesiumTile::SaveTile(CZKTLJson& tile) const
{
    tile[L"boundingVolume"] = writeBox(m_data->box);
    tile[L"geometricError"] = m_data->geometricError;
    // Written at the top and where the mode changes: a REPLACE child of a REPLACE parent writes
    // nothing, an ADD child writes "ADD".
    if (m_data->parent == nullptr || m_data->parent->IsReplaceRefine() != m_data->replaceRefine)
        tile[L"refine"] = m_data->replaceRefine ? kReplace : kAdd;
    if (!m_data->contentUri.empty()) {
        CZKTLJson content;
        content[L"uri"] = m_data->contentUri;
        if (m_data->contentCompGuid.text != L"none")
            content[L"compGuid"] = m_data->contentCompGuid.GetText();
        tile[L"content"] = content;
    }
    if (!m_data->transf.identity())
        tile[L"transform"] = writeColumnMajor(m_data->transf);
    if (!m_data->subTiles.empty()) {
        CZKTLJson children;
        for (const CZKTLCesiumTile* sub : m_data->subTiles) {
            CZKTLJson child = children.AryPushBack();
            sub->SaveTile(child);
        }
        tile[L"children"] = children;
    }
    return true;
}

void CZKTLCesiumTile::SetBox(const Box& box)
{
    m_data->box = box;
}

CZKTLCesiumTile::Box CZKTLCesiumTile::GetBox() const
{
    return m_data->box;
}

void CZKTLCesiumTile::SetGeometricError(double error)
{
    m_data->geometricError = error;
}

double CZKTLCesiumTile::GetGeometricError() const
{
    return m_data->geometricError;
}

// Affects this tile alone; existing sub-tiles keep the mode they resolved when they were loaded.
void CZKTLCesiumTile::EnableReplaceRefine(bool replace)
{
    m_data->replaceRefine = replace;
}

bool CZKTLCesiumTile::IsReplaceRefine() const
{
    return m_data->replaceRefine;
}

void CZKTLCesiumTile::SetContentUri(const std::wstring& uri)
{
    m_data->contentUri = uri;
}

const std::wstring& CZKTLCesiumTile::GetContentUri() const
{
    return m_data->contentUri;
}

void CZKTLCesiumTile::SetTransf(const Transf& transf)
{
    m_data->transf = transf;
}

CZKTLCesiumTile::Transf CZKTLCesiumTile::GetTransf() const
{
    return m_data->transf;
}

void CZKTLCesiumTile::SetContentCompGuid(const ZKSmartFormat::SZKFTGuid& guid)
{
    m_data->contentCompGuid = guid;
}

ZKSmartFormat::SZKFTGuid CZKTLCesiumTile::GetContentCompGuid() const
{
    return m_data->contentCompGuid;
}

void CZKTLCesiumTile::AddSubTile(const CZKTLCesiumTile& tile)
{
    auto copy = std::make_unique<CZKTLCesiumTile>(tile);
    // The copy constructor took over the source's parent link, so it is redirected here.
    copy->m_data->parent = this;
    m_data->subTiles.push_back(copy.release());
}

// The pointers stay owned by this tile and dangle once it is assigned to or destroyed.
const std::vector<CZKTLCesiumTile*>& CZKTLCesiumTile::GetSubTileAry() const
{
    return m_data->subTiles;
}

CZKTLCesiumTile* CZKTLCesiumTile::GetParentTile() const
{
    return m_data->parent;
}

CZKTLCesiumTileset* CZKTLCesiumTile::GetOwnTileset() const
{
    for (const CZKTLCesiumTile* tile = this; tile != nullptr; tile = tile->m_data->parent)
        if (tile->m_data->ownTileset != nullptr)
            return tile->m_data->ownTileset;
    return nullptr;
}

}  // namespace ZKSmartTool
