/*
 * Opens an I3S scene layer from a local folder and answers queries from its parsed layer document.
 * SetPath must come before LoadLayer, because every file path is built from the two strings it
 * stores. LoadLayer discards the previous state, creates the root node without loading it and, on
 * request, prepares the conversion to WGS84. The layer owns the root node, so pointers from
 * GetRootNode end with the next load.
 */
#include "core/tool/formats/i3s/CZKTLI3sLayer.h"

#include "core/tool/formats/i3s/CZKTLI3sNode.h"
#include "core/tool/formats/i3s/detail/I3sHref.h"
#include "core/tool/gis/GdalLibrary.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartTool {
namespace {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

constexpr wchar_t kLayerFileName[] = L"/3dSceneLayer.json";
constexpr int kWgs84Epsg = 4326;

// A non-empty WKT decides alone, even if its import fails. Among the codes, latestWkid is the
// fallback for a wkid that GDAL cannot import.
std::unique_ptr<IZKTLGdalCrs> sourceReference(IZKTLGdal& gdal, const CZKTLJson& spatialReference)
{
    const std::wstring wkt = spatialReference[L"wkt"].AsStr();
    if (!wkt.empty())
        return gdal.ImportWkt(CZKTLStrTool::CvtWStrToUtf8(wkt));
    for (const wchar_t* key : {L"wkid", L"latestWkid"}) {
        const int code = spatialReference[key].AsInt();
        if (code == 0)
            return nullptr;
        if (std::unique_ptr<IZKTLGdalCrs> reference = gdal.ImportEpsg(code))
            return reference;
    }
    return nullptr;
}

}  // namespace

IZKTLI3sLayer* CreateI3sLayer()
{
    return new CZKTLI3sLayer();
}

CZKTLI3sLayer::CZKTLI3sLayer() = default;

CZKTLI3sLayer::~CZKTLI3sLayer() = default;

std::wstring CZKTLI3sLayer::GetLayerFileName() const
{
    return kLayerFileName;
}

void CZKTLI3sLayer::SetPath(const std::wstring& root, const std::wstring& layerPath)
{
    m_root = root;
    m_layerPath = layerPath;
}

bool CZKTLI3sLayer::LoadLayer(bool createTransf)
{
    reset();
    CZKTLJson::FileParse(GetFilePath(kLayerFileName), m_doc);
    const CZKTLJson& doc = m_doc;
    if (doc.IsEmpty())
        return false;

    std::wstring rootPath;
    if (!i3s::resolveHref(doc[L"store"][L"rootNode"].AsStr(), L"", L"", rootPath)) {
        // Cleared so that the getters do not answer from a layer whose load failed.
        m_doc.Clear();
        return false;
    }
    m_rootNode = std::make_unique<CZKTLI3sNode>(this, nullptr, rootPath);
    // The outcome does not affect the return value: without GDAL or a usable reference the layer
    // still loads and HasCoordTransf stays false.
    if (createTransf)
        makeTransf();

    const CZKTLJson extent = doc[L"store"][L"extent"];
    // The order is xmin, ymin, xmax, ymax, with both heights set to 0. Any other shape leaves the
    // default box from reset().
    if (extent.IsArray() && extent.GetArySize() == 4)
        m_extent = CZKIMBoundingBox(CZKIMPosition(extent[0].AsDouble(), extent[1].AsDouble(), 0.0),
                                    CZKIMPosition(extent[2].AsDouble(), extent[3].AsDouble(), 0.0));
    m_storeId = doc[L"store"][L"id"].AsStr();
    CZKTLStrTool::MakeLower(m_storeId);
    return true;
}

std::int32_t CZKTLI3sLayer::GetId() const
{
    return m_doc[L"id"].AsInt();
}

std::wstring CZKTLI3sLayer::GetName() const
{
    return m_doc[L"name"].AsStr();
}

std::wstring CZKTLI3sLayer::GetLayerType() const
{
    return m_doc[L"layerType"].AsStr();
}

std::wstring CZKTLI3sLayer::GetVersion() const
{
    return m_doc[L"store"][L"version"].AsStr();
}

// Returns the input unchanged when there is no transformation or it fails, so callers need
// HasCoordTransf to tell the first case apart. The mutex guards Transform alone; reset() replaces
// m_transf without it, so no load may run alongside conversions.
CZKIMPosition CZKTLI3sLayer::CvtToWgs84(const CZKIMPosition& position) const
{
    if (!m_transf)
        return position;
    double x = position.GetX();
    double y = position.GetY();
    double z = position.GetZ();
    std::lock_guard<std::mutex> lock(m_transfMutex);
    if (!m_transf->Transform(x, y, z))
        return position;
    return CZKIMPosition(x, y, z);
}

IZKTLI3sNode* CZKTLI3sLayer::GetRootNode() const
{
    return m_rootNode.get();
}

// Keeps m_root and m_layerPath, so the same layer can be loaded again without another SetPath.
void CZKTLI3sLayer::reset()
{
    m_doc.Clear();
    m_rootNode.reset();
    m_transf.reset();
    m_extent = CZKIMBoundingBox();
    m_storeId.clear();
}

void CZKTLI3sLayer::makeTransf()
{
    IZKTLGdal* gdal = GdalLibrary();
    if (gdal == nullptr)
        return;
    const CZKTLJson& doc = m_doc;
    const std::unique_ptr<IZKTLGdalCrs> source = sourceReference(*gdal, doc[L"spatialReference"]);
    if (!source)
        return;
    const std::unique_ptr<IZKTLGdalCrs> target = gdal->ImportEpsg(kWgs84Epsg);
    if (!target)
        return;
    m_transf = gdal->CreateTransform(*source, *target);
}

}  // namespace ZKSmartTool
