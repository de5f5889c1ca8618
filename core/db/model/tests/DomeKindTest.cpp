/*
 * Tests of the dome object, which measures how much of the sky is visible from a point and shows
 * the result as a map on a translucent sphere. The main test places an obstacle, lets IniteDome
 * measure, then builds the dome and reads the map back from the sphere's material to check single
 * pixels. The obstacle has to be in the scene before the measurement. The material test needs only
 * the show record, so its dome is never added to a project.
 */
#include "core/db/model/CZKDBModDomeScreen.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "core/db/model/tests/KindFixture.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/engine/Image.h"
#include "platform/engine/Materials.h"
#include "platform/engine/Objects.h"
#include "platform/engine/Render.h"
#include "testing/engine/LogCapture.h"

namespace KindTest {
namespace {

using Unigine::Image;

// The dome draws: these run on the OpenGL backend.
class DomeKind : public KindFixture
{
protected:
    void SetUp() override
    {
        KindFixture::SetUp();
        ASSERT_EQ(std::string(Unigine::Render::get()->getBackendName()), "opengl")
            << "OpenGL 4.3 through EGL is missing (scripts/setup installs Mesa)";
    }
    void TearDown() override
    {
        // Each error logged during the test becomes a failure of its own, so a faulty draw fails
        // the test even when the checked pixels look right.
        for (const std::string& error : m_log.errors)
            ADD_FAILURE() << error;
        KindFixture::TearDown();
    }

    LogCapture m_log;
};

// Open sky is white with alpha 100 and an obstacle is opaque red. Both tests compare exact bytes,
// so a pixel that was never written, or was blended, counts as neither.
bool open(const Image::Pixel& p)
{
    return p.i[0] == 255 && p.i[1] == 255 && p.i[2] == 255 && p.i[3] == 100;
}

bool blocked(const Image::Pixel& p)
{
    return p.i[0] == 255 && p.i[1] == 0 && p.i[2] == 0 && p.i[3] == 255;
}

}  // namespace

TEST_F(DomeKind, LightMapSeesTheSkyFromTwoAboveTheCentre)
{
    // A box north of the camera from its height to 1 above it.
    auto* box = new CZKDBModPrimitives;
    // The box is 2 deep around y 24, so its near face is at y 23, 3 units from the camera at (10,
    // 20, 7).
    box->SetBoxModel(ZKIM::GeometryPrimitiveResource::CZKIMVector(4, 2, 1));
    box->SetTransf(fake::Translation(10, 24, 7));
    Build(Add(box));
    SharedEngine().Frame();

    auto* dome = new CZKDBModDomeScreen;
    Add(dome);
    EXPECT_EQ(dome->GetDaylightingRate(), 0.0);
    dome->IniteDome(CZKIMPosition(10, 20, 5), 50);
    const double rate = dome->GetDaylightingRate();
    EXPECT_GT(rate, 0.8);
    EXPECT_LT(rate, 1.0);

    ZKSmartPyramid::SZKTLBorderInfo border;
    ASSERT_TRUE(dome->GetBorderInfo(border));
    ASSERT_EQ(border.border.size(), 4u);
    // The border is the square around the centre (10, 20) with half side 50: x from -40 to 60 and
    // y from -30 to 70.
    const double corners[4][2] = {{-40, 70}, {-40, -30}, {60, -30}, {60, 70}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(border.border[i].GetX(), corners[i][0]);
        EXPECT_EQ(border.border[i].GetY(), corners[i][1]);
    }
    EXPECT_EQ(border.bottom, 0);
    EXPECT_EQ(border.height, 100);

    // The sphere takes the map as its diffuse and light-map texture.
    Build(dome->GetAss());
    ZKSmartUnigine::IZKUNSceneObject* object = Scene()->GetSceneObject(dome->GetGuid(), false);
    ASSERT_NE(object, nullptr);
    std::vector<Unigine::Ptr<Unigine::Node>> nodes;
    object->GetNodes(nodes);
    ASSERT_FALSE(nodes.empty()) << "the sphere, split into meshes of 20000 triangles";
    const auto sphere = Unigine::Object::cast(nodes[0]);
    ASSERT_TRUE(sphere);
    const auto material = sphere->getMaterial(0);
    ASSERT_TRUE(material);
    const auto map = material->getTextureImage(material->findTexture("diffuse"));
    ASSERT_TRUE(map);
    // Both slots must hold the very same image, not two equal ones.
    EXPECT_EQ(material->getTextureImage(material->findTexture("lightmap")), map);
    ASSERT_EQ(map->getWidth(), 512);
    ASSERT_EQ(map->getHeight(), 512);

    // 64 pixels over the whole map, the last column and row among them: every
    // one written, red where the box stands (azimuth 90 degrees, 80.5 from +z).
    int written = 0;
    // Steps of 73 reach 7 * 73 = 511, the last index, and 8 columns by 8 rows give the 64 samples.
    for (int y : {0, 73, 146, 219, 292, 365, 438, 511})
        for (int x : {0, 73, 146, 219, 292, 365, 438, 511})
            written += open(map->get2D(x, y)) || blocked(map->get2D(x, y)) ? 1 : 0;
    EXPECT_EQ(written, 64);
    // Column 128 of 512 is a quarter turn, 90 degrees, and row 229 is 229 / 512 * 180 = 80.5
    // degrees from the zenith, about 0.5 above the camera at the box's face. Column 384 looks the
    // opposite way, and row 10 almost straight up.
    EXPECT_TRUE(blocked(map->get2D(128, 229)));
    EXPECT_TRUE(open(map->get2D(384, 229)));
    EXPECT_TRUE(open(map->get2D(128, 10)));

    // A second measurement renders into the same image.
    dome->IniteDome(CZKIMPosition(10, 20, 5), 50);
    // The dome's own sphere is in the scene by now, so an equal rate also shows that it does not
    // count as an obstacle.
    EXPECT_EQ(dome->GetDaylightingRate(), rate);
}

TEST_F(DomeKind, SphereMaterialIsTranslucentAndNeverStored)
{
    CZKDBModDomeScreen dome;
    SZKDBShowInfo info;
    ASSERT_EQ(Show(dome, info), L"");
    ASSERT_EQ(info.surfaces.size(), 1u);
    const SZKTLMat& mat = info.surfaces.begin()->first.mat;
    EXPECT_EQ(mat.type, 0);
    EXPECT_EQ(mat.albedoColor.a, 112);
    EXPECT_DOUBLE_EQ(mat.normalScale, 0.843);
    EXPECT_TRUE(mat.twoSidedFace && mat.lightmap && mat.comTransparent && mat.wokeflow);
    EXPECT_FALSE(mat.castShadow || mat.castWorldShadow);
    EXPECT_FLOAT_EQ(mat.transparent, 0.45f);
    EXPECT_FLOAT_EQ(mat.transparentPow, 1.5f);
    EXPECT_FLOAT_EQ(mat.lightmapScale, 0.625f);
    EXPECT_EQ(mat.diffuseTexture, L"lightMap");
    EXPECT_EQ(mat.lightmapTexture, L"lightMap");
    ZKSmartTool::CZKTLJson json;
    EXPECT_FALSE(dome.SaveInfo(json));
}

}  // namespace KindTest
