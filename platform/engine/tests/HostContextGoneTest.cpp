#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/tests/HostApp.h"

using namespace Unigine;
using Unigine::Math::vec4;

namespace {

// Its own process, in which the first context the engine draws with is the
// host's: the renderer is not asked for before the engine starts.
class HostContextGone : public HostAppTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        prepareHost();
    }
};

}  // namespace

TEST_F(HostContextGone, TheEngineDrawsWithAContextOfItsOwnOnceTheHostsIsGone) {
    HostApp host;
    EnginePtr engine(ENGINE_VERSION, &host, argc(), argv());
    ASSERT_TRUE(engine->isInitialized());
    const Ptr<Material> material = child("vir_base");
    material->setParameterFloat4(material->findParameter("albedo_color"), vec4(1, 0, 1, 1));
    quad(material, 0);
    const auto centre = [] { return rgba(pixel(render(cameraFromZ()), SIZE / 2, SIZE / 2)); };
    EXPECT_EQ(centre(), "255,0,255,255") << "on the host's context";
    host.destroyContext();
    EXPECT_EQ(centre(), "255,0,255,255") << "on the engine's own";
}
