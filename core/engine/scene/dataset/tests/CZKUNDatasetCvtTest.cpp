/*
 * Runs whole imports through a headless engine context and judges them by the files they leave.
 * The first test writes three footprints, imports them and loads the result into a second context
 * whose data folder is the import's target. The second passes input that must be refused and
 * compares the folders with their earlier state. Both work below one temporary folder that holds
 * the dataset file, Data and Project side by side.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine/scene/dataset/tests/VectorFileWriter.h"
#include "testing/TempDir.h"
#include "testing/engine/LogCapture.h"
#include "testing/engine/context/HeadlessContext.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/World.h"

using namespace ZKSmartUnigine;
namespace fs = std::filesystem;

namespace {

// rfind with position 0 matches at the start of the name only. An empty prefix matches every file,
// so the ".node" count covers the subfolders too.
size_t CountWithPrefix(const std::vector<std::string>& files, const std::string& prefix, const std::string& extension) {
    return size_t(std::count_if(files.begin(), files.end(), [&](const std::string& file) {
        return file.rfind(prefix, 0) == 0 && fs::path(file).extension() == extension;
    }));
}

// Looks at direct children only. cast gives an empty pointer for a node of another type, so the
// loop stops at the first child that is a T.
template <typename T>
Unigine::Ptr<T> ChildOfKind(const Unigine::Ptr<Unigine::Node>& node) {
    for (int i = 0; i < node->getNumChildren(); ++i)
        if (const Unigine::Ptr<T> child = T::cast(node->getChild(i))) return child;
    return {};
}

class DatasetImport : public ::testing::Test {
protected:
    std::string DataFolder() const { return (m_temp.path() / "Data").string() + "/"; }
    std::wstring Target() const { return m_temp.wide("Project"); }
    fs::path TargetPath() const { return m_temp.path() / "Project"; }

    // Three polygons, the third standing at height 5 with an out-of-range red.
    void WriteBlocks() const {
        // The writer is local to this helper, so it is destroyed before an import opens the file.
        VectorFileWriter writer(m_temp.file("Blocks.shp"), "ESRI Shapefile");
        ASSERT_TRUE(writer.AddLayer("Blocks"));
        ASSERT_TRUE(writer.Add({"house", "A1", 5, 6, 10, 20, 30, Square(0, 0, 10)}));
        // The label's x is 0 here, which counts as no position, so this block gets no label. Its
        // colour equals that of the first one, so the two must share a material.
        ASSERT_TRUE(writer.Add({"shop", "B2", 0, 7, 10, 20, 30, Square(20, 0, 10)}));
        ASSERT_TRUE(writer.Add({"tower", "C3", 45, 5, 300.7, 20, 31, Square(40, 0, 10, 5)}));
    }

    TempDir m_temp{"zkun-dataset"};
};

TEST_F(DatasetImport, PolygonsBecomeLabelledBlocksWithSharedColourMaterials) {
    WriteBlocks();
    {
        // The enclosing block ends this context before the second one starts, so the checks that
        // follow depend on the files and not on what the import left in memory.
        HeadlessContext context(DataFolder());
        ASSERT_TRUE(context.IsStarted());
        ASSERT_TRUE(context->ImportVectorDataset(m_temp.wide("Blocks.shp"), Target(), L"Gis\\City"));
        // The finished folder must be found below the target and not stay behind in the engine's
        // data folder.
        EXPECT_FALSE(fs::exists(fs::path(DataFolder()) / "Gis" / "City"));
    }
    const std::vector<std::string> files = m_temp.files("Project/Gis/City");
    EXPECT_EQ(CountWithPrefix(files, "meshes/", ".mesh"), 3u);
    EXPECT_EQ(CountWithPrefix(files, "materials/", ".mat"), 2u);
    EXPECT_EQ(CountWithPrefix(files, "", ".node"), 1u);

    HeadlessContext reloaded(TargetPath().string() + "/");
    ASSERT_TRUE(reloaded.IsStarted());
    std::string nodeFile;
    // The node file is only noted in this loop and loaded after it, because its surfaces refer to
    // the materials by name and those must all be loaded first.
    for (const std::string& file : files) {
        if (fs::path(file).extension() == ".mat") {
            ASSERT_TRUE(Unigine::Materials::get()->loadMaterial(("Gis/City/" + file).c_str()));
        }
        if (fs::path(file).extension() == ".node") nodeFile = "Gis/City/" + file;
    }
    // Starts after the materials are loaded, so the warnings checked below are those of loadNode.
    LogCapture log;
    const Unigine::Ptr<Unigine::Node> root = Unigine::World::get()->loadNode(nodeFile.c_str());
    ASSERT_TRUE(root);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    ASSERT_EQ(root->getNumChildren(), 3);

    struct Expected {
        const char* name;
        const char* label;  // "" for none
        Unigine::Math::dvec3 labelPosition;
        float bottom;
        Unigine::Math::vec4 colour;
    };
    // The rows follow the order in which the features were written. The third label is at z 20
    // like the first, although its block stands on 5 and reaches 25.
    const Expected expected[] = {
        {"A1", "house\nA1", {5, 6, 20}, 0.0f, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}},
        {"B2", "", {}, 0.0f, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}},
        {"C3", "tower\nC3", {45, 5, 20}, 5.0f, {44 / 255.0f, 20 / 255.0f, 31 / 255.0f, 1}},
    };
    std::vector<std::string> materials;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const Unigine::Ptr<Unigine::Node> feature = root->getChild(i);
        EXPECT_STREQ(feature->getName(), expected[i].name);
        const Unigine::Ptr<Unigine::ObjectMeshStatic> block = ChildOfKind<Unigine::ObjectMeshStatic>(feature);
        ASSERT_TRUE(block);
        const Unigine::Math::WorldBoundBox box = block->getWorldBoundBox();
        EXPECT_NEAR(box.getMin().z, expected[i].bottom, 1e-4);
        EXPECT_NEAR(box.getMax().z, expected[i].bottom + 20.0, 1e-4);
        EXPECT_NEAR(box.getMax().x - box.getMin().x, 10.0, 1e-4);
        const Unigine::Ptr<Unigine::Material> material = block->getMaterial(0);
        ASSERT_TRUE(material);
        materials.push_back(material->getName());
        EXPECT_EQ(material->getTwoSided(), 1);
        const Unigine::Math::vec4 colour = material->getParameterFloat4(material->findParameter("albedo_color"));
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(colour[c], expected[i].colour[c], 1e-6) << c;
        EXPECT_STREQ(block->getPropertyName(0), "surface_base");

        const Unigine::Ptr<Unigine::ObjectText> label = ChildOfKind<Unigine::ObjectText>(feature);
        // Checks both directions: a label where a text is expected, and none where the text is
        // empty.
        ASSERT_EQ(bool(label), *expected[i].label != '\0');
        if (!label) continue;
        EXPECT_STREQ(label->getText(), expected[i].label);
        EXPECT_STREQ(label->getFontName(), "font.ttf");
        EXPECT_EQ(label->getFontResolution(), 2000);
        EXPECT_EQ(label->getTextColor(), Unigine::Math::vec4(0, 0, 0, 1));
        EXPECT_STREQ(label->getMaterialName(0), "text_base");
        const Unigine::Math::dvec3 position = label->getWorldPosition();
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(position[c], expected[i].labelPosition[c], 1e-6) << c;
    }
    EXPECT_EQ(materials[0], materials[1]);
    EXPECT_NE(materials[0], materials[2]);
}

TEST_F(DatasetImport, RefusesFoldersAndUnreadableDatasetsBeforeWritingAnything) {
    WriteBlocks();
    HeadlessContext context(DataFolder());
    ASSERT_TRUE(context.IsStarted());
    // Taken after the context has started, so files it makes while starting do not count as
    // written by an import.
    const std::vector<std::string> dataBefore = m_temp.files("Data");
    struct Case {
        std::wstring dataset;
        std::wstring target;
        std::wstring folder;
    };
    const std::wstring blocks = m_temp.wide("Blocks.shp");
    // The folders climb out of the target, are absolute, are empty or name the target itself; one
    // hides the climb behind backslashes, and one case has an empty target. The last case has a
    // usable target and folder, so it is refused for its missing dataset and shows that the
    // dataset is read before any folder is made.
    const Case cases[] = {
        {blocks, Target(), L"../x"},  {blocks, Target(), L"/tmp/x"},         {blocks, Target(), L""},
        {blocks, Target(), L"."},     {blocks, Target(), L"gis\\..\\..\\x"}, {blocks, L"", L"gis"},
        {m_temp.wide("missing.shp"), Target(), L"gis"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so an error logged by an earlier case can't satisfy the
        // check.
        LogCapture log;
        EXPECT_FALSE(context->ImportVectorDataset(c.dataset, c.target, c.folder));
        EXPECT_FALSE(log.errors.empty());
    }
    EXPECT_EQ(m_temp.files("Data"), dataBefore);
    EXPECT_FALSE(m_temp.exists("Data/gis"));
    EXPECT_FALSE(fs::exists(TargetPath()));
    // Both "../x" and "gis\..\..\x" would end up here, whether resolved from Data or from Project,
    // since the two lie side by side.
    EXPECT_FALSE(fs::exists(m_temp.path() / "x"));
}

}  // namespace
