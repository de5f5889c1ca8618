/*
 * Drives the import from dataset to finished folder. Cvt checks its input, loads the features,
 * opens the export folder and then calls CvtFeature for each feature, which relies on the root and
 * folder paths that Cvt has set. Mesh and material files are written while the features are
 * converted; the node tree is handed to ExportFolder::Finish at the end. A mesh that fails costs
 * one feature its block and label, while a material that fails is remembered and reported after
 * the loop.
 */
#include "core/engine/scene/dataset/CZKUNDatasetCvt.h"

#include <algorithm>
#include <cmath>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/dataset/CZKUNDatasetReader.h"
#include "core/engine/wrap/mesh/MeshSurfaces.h"
#include "core/engine/wrap/util/MaterialUtils.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Objects.h"
#include "platform/geomodel/CZKIMPolyline.h"

namespace ZKSmartUnigine {

using Unigine::Ptr;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartZkg::SZKLGZkgClr;

namespace {

// Serves both as the height of the blocks and as the world z of the labels, so changing it moves
// both.
constexpr double kBlockHeight = 20.0;
constexpr int kLabelFontResolution = 2000;
const char* const LabelFont = "font.ttf";
const char* const LabelMaterial = "text_base";
const char* const SurfaceProperty = "surface_base";

std::string Utf8(const std::wstring& text) { return CZKTLStrTool::CvtWStrToUtf8(text); }

// A field of another kind, or a missing one, reads as "" or 0.
std::wstring TextField(const SZKUNDatasetFeature& feature, const wchar_t* name) {
    const auto found = feature.fields.find(name);
    return found != feature.fields.end() && found->second.kind == SZKUNDatasetValue::KindText ? found->second.text
                                                                                               : std::wstring();
}

double NumberField(const SZKUNDatasetFeature& feature, const wchar_t* name) {
    const auto found = feature.fields.find(name);
    return found != feature.fields.end() && found->second.kind == SZKUNDatasetValue::KindNumber ? found->second.number
                                                                                                 : 0.0;
}

// Truncated toward zero, then its low byte (300.7 gives 44, -1 gives 255); 0 for a value that is not finite.
std::uint8_t ColourByte(double value) {
    // NaN and infinity have no remainder to take, and casting the resulting NaN to an integer
    // would be undefined.
    if (!std::isfinite(value)) return 0;
    // The value is reduced before the cast because casting a double outside the byte's range is
    // undefined. fmod keeps the sign of its first operand, so -1 stays -1 and needs the 256 added
    // to become 255.
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0.0) low += 256.0;
    return std::uint8_t(low);
}

void AddLabel(const Ptr<Unigine::Node>& parent, const std::string& text, double x, double y) {
    const Ptr<Unigine::ObjectText> label = Unigine::ObjectText::create();
    HandOverNode(label);
    // Parented before it is placed, so the world position set below holds whatever transform the
    // parent has.
    parent->addChild(label);
    label->setText(text.c_str());
    label->setFontName(LabelFont);
    label->setWorldPosition(Unigine::Math::dvec3(x, y, kBlockHeight));
    label->setFontResolution(kLabelFontResolution);
    label->setTextColor(Unigine::Math::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    label->setFontOutline(0);
    label->setMaterial(LabelMaterial, "*");
    label->setProperty(SurfaceProperty, "*");
    label->setHandled(0);
}

// Returns false so that a caller can log and leave in one statement. The reason is passed as an
// argument to "%s", so a percent sign in a path is not taken for a format directive.
bool Refuse(const std::string& reason) {
    Unigine::Log::error("CZKUNDatasetCvt::Cvt(): %s\n", reason.c_str());
    return false;
}

}  // namespace

CZKUNDatasetCvt::CZKUNDatasetCvt(IZKUNContext* context) : m_context(context) {}

bool CZKUNDatasetCvt::Cvt(const std::wstring& datasetPath, const std::wstring& target, const std::wstring& folder) {
    if (!m_context) return Refuse("no engine context");
    // The texts are checked before the dataset is read, and the dataset is
    // read before anything is written.
    const std::wstring dataPath = m_context->GetEngineMgr()->GetDataPath();
    const ZKSmartTool::Status usable = ExportFolder::CheckTexts(dataPath, target, folder);
    if (!usable) return Refuse(usable.reason());
    CZKUNDatasetReader reader;
    if (!reader.Load(datasetPath))
        return Refuse("\"" + Utf8(datasetPath) + "\" gives no feature with points");

    // Each step runs only if the ones before it succeeded, so opened ends up holding the first
    // failure and a single check reports it before any feature is converted.
    ZKSmartTool::Status opened = m_folder.Open(dataPath, target, folder);
    m_meshesFolder = m_folder.GetFolder() + L"meshes/";
    m_materialsFolder = m_folder.GetFolder() + L"materials/";
    if (opened) opened = m_folder.MakeSubFolder(L"meshes/");
    if (opened) opened = m_folder.MakeSubFolder(L"materials/");
    if (!opened) return Refuse(opened.reason());

    m_nodeFile = m_folder.GetFolder() + CZKTLStrTool::GetNewWGuid() + L".node";
    m_root = CreateExportRoot();
    for (const SZKUNDatasetFeature& feature : reader.GetFeatures()) CvtFeature(feature);
    // The member is cleared before Finish, so the converter keeps no handle to the tree and a
    // CvtFeature call outside a running import returns at once.
    const Ptr<Unigine::Node> root = m_root;
    m_root = Ptr<Unigine::Node>();
    // A failed material does not stop the loop above; it reaches the result here, through the
    // status that Finish gives back.
    const ZKSmartTool::Status finished = m_folder.Finish(root, m_nodeFile, m_materialFailure);
    if (!finished) return Refuse(finished.reason());
    return true;
}

// The node is attached and named before the steps that can fail, so a feature without a usable
// mesh still has its place among the root's children.
void CZKUNDatasetCvt::CvtFeature(const SZKUNDatasetFeature& feature) {
    if (!m_root) return;
    const Ptr<Unigine::Node> node = Unigine::NodeDummy::create();
    HandOverNode(node);
    m_root->addChild(node);
    const std::string type = Utf8(TextField(feature, L"ZK_TYPE"));
    const std::string name = Utf8(TextField(feature, L"ZK_NAME"));
    node->setName(name.c_str());

    const Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
    if (!BuildPolygonMesh(mesh, feature.geometries, kBlockHeight)) return;
    const std::string meshFile = Utf8(m_meshesFolder + CZKTLStrTool::GetNewWGuid() + L".mesh");
    // The mesh has to be on disk first, because the block below is created from the file's path
    // and not from this mesh object.
    if (!mesh->save(meshFile.c_str())) return;

    const double x = NumberField(feature, L"ZK_POS_X");
    const double y = NumberField(feature, L"ZK_POS_Y");
    // A missing field reads as 0, so a zero in either coordinate means no label: x = 0 with y = 7
    // gives none.
    if (x != 0.0 && y != 0.0 && std::isfinite(x) && std::isfinite(y)) AddLabel(node, type + "\n" + name, x, y);

    const Ptr<Unigine::ObjectMeshStatic> block = Unigine::ObjectMeshStatic::create(meshFile.c_str(), 0);
    HandOverNode(block);
    node->addChild(block);
    // Missing colour fields read as 0, so a feature without any becomes black. Alpha is fixed at
    // 255.
    const SZKLGZkgClr colour(ColourByte(NumberField(feature, L"ZK_CLR_R")), ColourByte(NumberField(feature, L"ZK_CLR_G")),
                             ColourByte(NumberField(feature, L"ZK_CLR_B")), 255);
    block->setMaterial(GetColorMaterial(colour).c_str(), "*");
    block->setProperty(SurfaceProperty, "*");
}

bool CZKUNDatasetCvt::BuildPolygonMesh(const Ptr<Unigine::Mesh>& mesh,
                                       const std::vector<std::vector<CZKIMPosition>>& geometries, double height) {
    bool added = false;
    for (const std::vector<CZKIMPosition>& points : geometries) {
        if (points.empty()) continue;
        // The ring is swept flat, from its lowest point up.
        double bottom = points.front().GetZ();
        std::vector<CZKIMPosition> ring;
        for (const CZKIMPosition& point : points) {
            bottom = std::min(bottom, point.GetZ());
            ring.emplace_back(point.GetX(), point.GetY(), 0.0);
        }
        // Rings that repeat their first point close themselves as a closed polyline.
        if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
        const CZKIMPolyline section(ring, true);
        // The path carries the heights, which is why the section lies at z 0: a lowest point of 5
        // and a height of 20 sweep it from 5 to 25.
        CZKIMPolyline path;
        path.AddPoint(CZKIMPosition(0.0, 0.0, bottom));
        path.AddPoint(CZKIMPosition(0.0, 0.0, bottom + height));
        ZKSmartZkg::SZKLGZkgGeoTrangle block;
        if (!CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &path, block, true)) continue;
        if (AddTrangleSurface(mesh, block, true)) added = true;
    }
    if (!added) return false;
    // The -1 addresses all surfaces, so tangents and bounds are computed once, after the last
    // surface has been added.
    mesh->createTangents(-1, -1);
    mesh->createBounds(-1);
    return true;
}

// The cache is not emptied by Cvt, so its names belong to the folder of one import. This is why a
// converter must not be used for a second one.
std::string CZKUNDatasetCvt::GetColorMaterial(const SZKLGZkgClr& colour) {
    const auto cached = m_colourMaterials.find(colour);
    if (cached != m_colourMaterials.end()) return cached->second;
    const std::string name = CZKTLStrTool::GetNewGuid();
    // Cached before the material exists, so a colour that fails is tried once; later features of
    // that colour get the same name back without a new attempt.
    m_colourMaterials.emplace(colour, name);
    const Ptr<Unigine::Material> material = CreateMaterialByKind(name, MaterialKindMesh);
    const std::string file = Utf8(m_materialsFolder) + name + ".mat";
    if (!material) {
        if (m_materialFailure.empty()) m_materialFailure = "can't make the material of \"" + file + "\"";
        return name;
    }
    // save() below takes no path, so the file path must be set before it.
    material->setFilePath(file.c_str(), 0);
    const int albedo = material->findParameter("albedo_color");
    // findParameter gives a negative index when there is no such parameter; the material is then
    // saved without the colour. Bytes are scaled to 0..1, so 51 becomes 0.2.
    if (albedo >= 0)
        material->setParameterFloat4(albedo, Unigine::Math::vec4(colour.r / 255.0f, colour.g / 255.0f,
                                                                 colour.b / 255.0f, colour.a / 255.0f));
    material->setTwoSided(1);
    if (!material->save() && m_materialFailure.empty())
        m_materialFailure = "can't save the material file \"" + file + "\"";
    return name;
}

}  // namespace ZKSmartUnigine
