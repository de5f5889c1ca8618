/*
 * Runs whole model exports in a headless engine and inspects the files and the scene they reload
 * to. Small quads are gathered into surface maps by AddSet and exported through the context. A
 * second context, whose data path is the export target, then loads the materials and the node
 * file. Since ids, the root's counter and GUIDs differ between runs, scenes are compared as
 * normalised dumps. Other tests cover refused input, failed moves, objects without usable
 * triangles and the choice between given and computed normals.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"
#include "testing/engine/context/HeadlessContext.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/World.h"
#include "platform/engine/detail/SceneDump.h"

using namespace ZKSmartUnigine;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace fs = std::filesystem;

namespace {

using SurfaceMap = std::map<SZKTLSurfaceIndex, SZKTLTrangleGether>;

// A unit quad at height z, facing +z.
SZKLGZkgGeoTrangle Quad(double z) {
    SZKLGZkgGeoTrangle quad;
    quad.positions = {CZKIMPosition(0, 0, z), CZKIMPosition(1, 0, z), CZKIMPosition(1, 1, z), CZKIMPosition(0, 1, z)};
    quad.normals.assign(4, CZKIMVector(0, 0, 1));
    // Both triangles run counterclockwise seen from above, so normals computed from the winding
    // also point to +z.
    quad.indices = {0, 1, 2, 0, 2, 3};
    return quad;
}

SZKLGZkgGeoTrangle BrokenQuad() {
    SZKLGZkgGeoTrangle quad = Quad(0);
    // Index 7 lies outside the four positions, so the mesh refuses the set.
    quad.indices = {0, 1, 7};
    return quad;
}

SZKTLMat Material(std::uint8_t red, const std::wstring& albedoTexture = L"") {
    SZKTLMat mat;
    // Red and the albedo texture are the only parts that vary, which is enough to make two records
    // distinct.
    mat.albedoColor = {red, 10, 20, 255};
    mat.albedoTexture = albedoTexture;
    return mat;
}

// The default range stands for "visible at every distance". Flag A goes into code1, which the
// exporter turns into the collision state of the surface.
SZKTLSurfaceIndex Key(const SZKTLMat& mat, double minDistance = -1e9, double maxDistance = 1e9, bool flagA = true) {
    SZKTLSurfaceIndex key;
    key.mat = mat;
    key.minVisibleDistance = minDistance;
    key.maxVisibleDistance = maxDistance;
    key.code1 = flagA ? 1 : 0;
    return key;
}

void AddSet(SurfaceMap& object, const SZKTLSurfaceIndex& key, const SZKLGZkgGeoTrangle& set) {
    // Sets with the same key share a batch; a second set with the same attribute flag would
    // replace the first, so the tests vary the key instead.
    object[key].trangleMap[set.GetAttrFlag()] = set;
}

std::vector<std::string> WithExtension(const std::vector<std::string>& files, const std::string& extension) {
    std::vector<std::string> found;
    for (const std::string& file : files)
        if (fs::path(file).extension() == extension) found.push_back(file);
    return found;
}

bool IsGuidAt(const std::string& text, size_t at) {
    static const char* const shape = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    // Expects at to be no larger than the text size, as the subtraction is unsigned.
    if (text.size() - at < 36) return false;
    for (size_t i = 0; i < 36; ++i) {
        const char c = text[at + i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        // At a dash of the pattern the character must be a dash, elsewhere a lower-case hex digit.
        if (shape[i] == '-' ? c != '-' : !hex) return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The lines of the scene dump that show the export root and its subtree.
std::string ExportRootDump() {
    const std::string dump = Unigine::detail::dumpScene();
    const size_t name = dump.find("\"torve_");
    if (name == std::string::npos) return {};
    const size_t lineStart = dump.rfind('\n', name);
    // The root may stand on the very first line, where no line break precedes it.
    const size_t begin = lineStart == std::string::npos ? 0 : lineStart + 1;
    // Starts behind the root's own line; the loop then takes in each following line that begins
    // with a blank, which is how the dump indents children. The next unindented line ends the
    // subtree.
    size_t end = dump.find('\n', begin) + 1;
    while (end < dump.size() && dump[end] == ' ') end = dump.find('\n', end) + 1;
    return dump.substr(begin, end - begin);
}

// The export root's dump with node ids as "#", the root's counter as "N" and
// every GUID text as "M<n>" in the order the texts first appear.
std::string NormalisedDump() {
    const std::string dump = ExportRootDump();
    std::map<std::string, std::string> names;
    std::string out;
    bool lineStart = true;
    // Each branch moves at forward by what it consumed. The order matters: the id is replaced at a
    // line start before the remaining text is searched for the counter and GUIDs.
    for (size_t at = 0; at < dump.size();) {
        if (lineStart) {
            // Indent, type, then the id.
            size_t id = dump.find(' ', dump.find_first_not_of(' ', at)) + 1;
            size_t end = id;
            while (end < dump.size() && IsDigit(dump[end])) ++end;
            // Copies indentation and type up to the id: "  ObjectMeshStatic 12 ..." becomes "
            // ObjectMeshStatic # ...".
            out += dump.substr(at, id - at) + "#";
            at = end;
            lineStart = false;
        } else if (dump.compare(at, 6, "torve_") == 0) {
            out += "torve_N";
            at += 6;
            while (at < dump.size() && IsDigit(dump[at])) ++at;
        } else if (IsGuidAt(dump, at)) {
            std::string& name = names[dump.substr(at, 36)];
            // The lookup has already inserted an empty entry, so size() counts the new text too:
            // the first GUID becomes M1, the second M2, and a repeated one keeps its number.
            if (name.empty()) name = "M" + std::to_string(names.size());
            out += name;
            at += 36;
        } else {
            // Set after copying a line break, so the next round handles an id again.
            lineStart = dump[at] == '\n';
            out += dump[at++];
        }
    }
    return out;
}

// Loads the exported materials and node file (files below the folder) with
// the target as data path.
Unigine::Ptr<Unigine::Node> LoadExport(const std::string& folder, const std::vector<std::string>& files) {
    // Materials come first so that they are known to the engine when the surfaces of the node ask
    // for them.
    for (const std::string& mat : WithExtension(files, ".mat"))
        Unigine::Materials::get()->loadMaterial((folder + "/" + mat).c_str());
    const std::vector<std::string> nodes = WithExtension(files, ".node");
    // An export writes exactly one node file; with none or several the null result fails the
    // caller's assertion.
    if (nodes.size() != 1) return {};
    return Unigine::World::get()->loadNode((folder + "/" + nodes.front()).c_str());
}

// Keeps data path and target side by side below one temporary folder, so files can be checked
// before and after the move and a path escaping the data folder would land where a test can see
// it.
class GeoModelExport : public ::testing::Test {
protected:
    std::string DataFolder() const { return (m_temp.path() / "Data").string() + "/"; }
    std::wstring Target() const { return m_temp.wide("Export Target"); }
    fs::path TargetPath() const { return m_temp.path() / "Export Target"; }
    std::vector<std::string> Exported(const std::string& folder) const {
        return m_temp.files("Export Target/" + folder);
    }

    TempDir m_temp{"zkun-export"};
};

TEST_F(GeoModelExport, WritesOneFilePerObjectAndMaterialThatReloadsAsTheSameScene) {
    const SZKTLMat brick = Material(200, L"tex/brick.png");
    const SZKTLMat slate = Material(40);
    // Brick and slate are shared between objects, so material files count distinct records, not
    // uses. The ghost has only a refused set and must leave neither mesh nor node.
    SurfaceMap wall, roof, unnamed, ghost;
    AddSet(wall, Key(brick), Quad(0));
    AddSet(wall, Key(brick, 0.0, 500.0), Quad(1));
    AddSet(roof, Key(slate), Quad(2));
    AddSet(roof, Key(brick, -1e9, 1e9, false), Quad(3));
    AddSet(unnamed, Key(slate), Quad(4));
    AddSet(ghost, Key(slate), BrokenQuad());
    {
        HeadlessContext context(DataFolder());
        ASSERT_TRUE(context.IsStarted());
        ASSERT_TRUE(context->ExportModel({wall, roof, unnamed, ghost}, {L"wall", L"roof", L"none", L"ghost"},
                                         Target(), L"Models\\House", false));
        // The folder has been moved, not copied, so nothing may remain below the data path.
        EXPECT_FALSE(fs::exists(fs::path(DataFolder()) / "Models" / "House"));
        EXPECT_EQ(Unigine::detail::dumpScene().find("torve_"), std::string::npos) << "the export tree stays behind";
    }
    const std::vector<std::string> files = Exported("Models/House");
    EXPECT_EQ(WithExtension(files, ".node").size(), 1u);
    // Wall, roof and the unnamed object; the ghost gets no mesh file.
    EXPECT_EQ(WithExtension(files, ".mesh").size(), 3u);
    EXPECT_EQ(WithExtension(files, ".mat").size(), 2u);
    // A GUID fills characters 0 to 35, so the dot of the extension stands at 36.
    for (const std::string& file : files) EXPECT_TRUE(IsGuidAt(file, 0) && file[36] == '.') << file;

    // The recorded paths begin with "Models/House/", so they resolve once the target serves as
    // data path. The first context has ended by then, and nothing can be found in its memory.
    HeadlessContext reloaded(TargetPath().string() + "/");
    ASSERT_TRUE(reloaded.IsStarted());
    LogCapture log;
    const Unigine::Ptr<Unigine::Node> root = LoadExport("Models/House", files);
    ASSERT_TRUE(root);
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    // Surfaces follow the key order: visible range first, then flag A.
    EXPECT_EQ(NormalisedDump(),
              "NodeDummy # \"torve_N\" on [1 0 0 0 0 1 0 0 0 0 1 0]\n"
              "  ObjectMeshStatic # \"wall\" on [1 0 0 0 0 1 0 0 0 0 1 0] Trangle-0:M1 Trangle-1:M1\n"
              "  ObjectMeshStatic # \"roof\" on [1 0 0 0 0 1 0 0 0 0 1 0] Trangle-0:M1 Trangle-1:M2\n"
              "  ObjectMeshStatic # \"\" on [1 0 0 0 0 1 0 0 0 0 1 0] Trangle-0:M2\n");

    const Unigine::Ptr<Unigine::Object> wallObject = Unigine::Object::cast(root->getChild(0));
    // The wide range begins at -1e9 and sorts before the one from 0, though both surfaces share
    // the brick material.
    EXPECT_FLOAT_EQ(wallObject->getMinVisibleDistance(0), -1e9f);
    EXPECT_FLOAT_EQ(wallObject->getMinVisibleDistance(1), 0.0f);
    EXPECT_FLOAT_EQ(wallObject->getMaxVisibleDistance(1), 500.0f);
    EXPECT_STREQ(wallObject->getPropertyName(0), "surface_base");
    const Unigine::Ptr<Unigine::Object> roofObject = Unigine::Object::cast(root->getChild(1));
    // The roof's brick quad has flag A off and sorts before the slate quad, so surface 0 does not
    // collide and surface 1 does.
    EXPECT_EQ(roofObject->getCollision(0), 0);
    EXPECT_EQ(roofObject->getCollision(1), 1);
    // The roof's quads lie at heights 2 and 3, so the upper one sets the bound.
    EXPECT_EQ(roofObject->getBoundBox().getMax().z, 3.0f);

    const Unigine::Ptr<Unigine::Material> brickMaterial = wallObject->getMaterial(0);
    ASSERT_TRUE(brickMaterial);
    EXPECT_STREQ(brickMaterial->getParent()->getName(), "mesh_base");
    // The record said "tex/brick.png"; the export folder was put in front of it.
    EXPECT_STREQ(brickMaterial->getTextureFilePath(brickMaterial->findTexture("albedo")),
                 "Models/House/tex/brick.png");
    const Unigine::Math::vec4 albedo = brickMaterial->getParameterFloat4(brickMaterial->findParameter("albedo_color"));
    // The colour byte 200 arrives as 200 / 255, about 0.784; the tolerance covers rounding on the
    // way through the file.
    EXPECT_NEAR(albedo.x, 200 / 255.0, 1e-3);
    const Unigine::Ptr<Unigine::Material> slateMaterial = roofObject->getMaterial(1);
    const Unigine::Ptr<Unigine::Material> base = Unigine::Materials::get()->findMaterial("mesh_base");
    // Slate has no texture, so the path must still be the one inherited from the base material.
    EXPECT_STREQ(slateMaterial->getTextureFilePath(slateMaterial->findTexture("albedo")),
                 base->getTextureFilePath(base->findTexture("albedo")));
}

TEST_F(GeoModelExport, RefusesFoldersAndListsBeforeWritingAnything) {
    SurfaceMap object;
    AddSet(object, Key(Material(1)), Quad(0));
    HeadlessContext context(DataFolder());
    ASSERT_TRUE(context.IsStarted());
    // Taken after the engine has started, so files that the start itself creates do not count as
    // written by an export.
    const std::vector<std::string> dataBefore = m_temp.files("Data");
    struct Case {
        std::vector<SurfaceMap> objects;
        std::vector<std::wstring> names;
        std::wstring target;
        std::wstring folder;
    };
    // Seven unusable folders, then an empty target, fewer names than objects, and no objects at
    // all. Backslashes and drive letters are included because they must be refused on every
    // platform.
    const Case cases[] = {
        {{object}, {L"a"}, Target(), L"../x"},
        {{object}, {L"a"}, Target(), L"models/../../x"},
        {{object}, {L"a"}, Target(), L"..\\x"},
        {{object}, {L"a"}, Target(), L"/tmp/x"},
        {{object}, {L"a"}, Target(), L"C:/x"},
        {{object}, {L"a"}, Target(), L""},
        {{object}, {L"a"}, Target(), L"./"},
        {{object}, {L"a"}, L"", L"models"},
        {{object, object}, {L"a"}, Target(), L"models"},
        {{}, {}, Target(), L"models"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(context->ExportModel(c.objects, c.names, c.target, c.folder, false)) << c.folder.size();
        EXPECT_FALSE(log.errors.empty());
    }
    EXPECT_EQ(m_temp.files("Data"), dataBefore);
    EXPECT_FALSE(m_temp.exists("Data/models"));
    EXPECT_FALSE(fs::exists(TargetPath()));
    // "../x" and "models/../../x" both lead from the data folder to this place.
    EXPECT_FALSE(fs::exists(m_temp.path() / "x"));
}

TEST_F(GeoModelExport, AFailedMoveIsReported) {
    SurfaceMap object;
    AddSet(object, Key(Material(1)), Quad(0));
    // A plain file takes the target's place, so the destination folder cannot be created below it.
    m_temp.write("occupied", "a file where the target folder should be");
    HeadlessContext context(DataFolder());
    ASSERT_TRUE(context.IsStarted());
    LogCapture log;
    EXPECT_FALSE(context->ExportModel({object}, {L"a"}, m_temp.wide("occupied"), L"models", false));
    EXPECT_FALSE(log.errors.empty());
    // The destination would be "Data/models/inner/models", inside the folder "Data/models" that is
    // to be moved, so the move is refused.
    EXPECT_FALSE(context->ExportModel({object}, {L"a"}, m_temp.wide("Data/models/inner"), L"models", false));
}

TEST_F(GeoModelExport, AnObjectWithoutAcceptedSetsLeavesTheRootAlone) {
    SurfaceMap ghost;
    AddSet(ghost, Key(Material(1)), BrokenQuad());
    {
        HeadlessContext context(DataFolder());
        ASSERT_TRUE(context.IsStarted());
        // Leaving out an object is not a failure; the export still succeeds with a node file that
        // holds the bare root.
        ASSERT_TRUE(context->ExportModel({ghost}, {L"ghost"}, Target(), L"only", true));
    }
    HeadlessContext reloaded(TargetPath().string() + "/");
    ASSERT_TRUE(reloaded.IsStarted());
    const Unigine::Ptr<Unigine::Node> root = LoadExport("only", Exported("only"));
    ASSERT_TRUE(root);
    EXPECT_EQ(NormalisedDump(), "NodeDummy # \"torve_N\" on [1 0 0 0 0 1 0 0 0 0 1 0]\n");
    EXPECT_TRUE(WithExtension(Exported("only"), ".mesh").empty());
}

TEST_F(GeoModelExport, TheNormalsFlagLetsTheEngineReplaceTheGivenNormals) {
    SZKLGZkgGeoTrangle downward = Quad(0);
    // Contradicts the winding, which faces up, so the sign of z tells given normals from computed
    // ones.
    downward.normals.assign(4, CZKIMVector(0, 0, -1));
    SurfaceMap object;
    AddSet(object, Key(Material(1)), downward);
    {
        HeadlessContext context(DataFolder());
        ASSERT_TRUE(context.IsStarted());
        ASSERT_TRUE(context->ExportModel({object}, {L"given"}, Target(), L"given", false));
        ASSERT_TRUE(context->ExportModel({object}, {L"made"}, Target(), L"made", true));
    }
    HeadlessContext reloaded(TargetPath().string() + "/");
    ASSERT_TRUE(reloaded.IsStarted());
    // Given normals keep z = -1; with the flag set the engine derives +1 from the winding.
    for (const auto& [folder, z] : {std::pair<std::string, float>{"given", -1.0f}, {"made", 1.0f}}) {
        const Unigine::Ptr<Unigine::Node> root = LoadExport(folder, Exported(folder));
        ASSERT_TRUE(root);
        const Unigine::Ptr<Unigine::ObjectMeshStatic> quad = Unigine::ObjectMeshStatic::cast(root->getChild(0));
        ASSERT_TRUE(quad);
        const Unigine::Ptr<Unigine::Mesh> mesh = Unigine::Mesh::create();
        ASSERT_TRUE(quad->getMesh(mesh));
        // One normal per corner of the quad, so reading normal 0 below is valid.
        ASSERT_EQ(mesh->getNumNormals(0), 4);
        EXPECT_FLOAT_EQ(mesh->getNormal(0, 0).z, z) << folder;
    }
}

}  // namespace
