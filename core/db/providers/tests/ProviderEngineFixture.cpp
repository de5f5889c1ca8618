#include "core/db/providers/tests/ProviderEngineFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "testing/db/TestValues.h"

namespace ProviderTest {

namespace {

struct EngineHolder
{
    TempDir data{"zkdb-provider-engine"};
    std::unique_ptr<HeadlessContext> context;
};

EngineHolder& holder()
{
    static EngineHolder instance;
    return instance;
}

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        holder().data.write("Data/readme.txt", "engine data of the provider tests");
        holder().context = std::make_unique<HeadlessContext>(holder().data.file("Data") + "/");
        ASSERT_TRUE(holder().context->IsStarted());
    }
    void TearDown() override { holder().context.reset(); }
};

::testing::Environment* const engineEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

constexpr auto kLongest = std::chrono::seconds(20);
// Frames without a change before the view counts as settled.
constexpr int kQuietFrames = 40;

bool sameShown(const std::vector<SShown>& a, const std::vector<SShown>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SShown& x, const SShown& y) { return x.guid == y.guid; });
}

}  // namespace

HeadlessContext& Engine()
{
    return *holder().context;
}

bool CoversXY(const CZKIMBoundingBox& box, double x, double y)
{
    constexpr double slack = 1.0;
    return x >= box.LowPt().GetX() - slack && x <= box.HighPt().GetX() + slack && y >= box.LowPt().GetY() - slack &&
           y <= box.HighPt().GetY() + slack;
}

void SCoverWatch::operator()(const std::vector<SShown>& shown)
{
    int uncovered = 0;
    for (const auto& [x, y] : points)
        if (std::none_of(shown.begin(), shown.end(), [x = x, y = y](const SShown& s) { return CoversXY(s.box, x, y); }))
            ++uncovered;
    if (uncovered == 0)
        complete = true;
    else if (complete)
        ++gaps;
}

void ProviderEngineFixture::SetUp()
{
    mgr = std::make_unique<fake::FakeProjMgr>();
    mgr->SetContext(Engine().Get());
    proj = mgr->AddProj(fake::TestGuid(9100), temp.path().wstring());
}

void ProviderEngineFixture::TearDown()
{
    mgr.reset();
    Engine().Frame();
}

std::wstring ProviderEngineFixture::ProjFolder(const std::string& name) const
{
    return L"/" + proj->GetFolderName() + L"/" + std::wstring(name.begin(), name.end()) + L"/";
}

std::filesystem::path ProviderEngineFixture::ProjFolderPath(const std::string& name) const
{
    return temp.path() / proj->GetFolderName() / name;
}

CZKDBAss* ProviderEngineFixture::Show(CZKDBMod* provider)
{
    mgr->AddMod(proj, provider);
    CZKDBAss* ass = provider->GetAss();
    Update()->QueueRebuild(ass);
    return ass;
}

void ProviderEngineFixture::LookDownFrom(const CZKIMPosition& eye)
{
    ZKSmartUnigine::IZKUNEngineMgr* engine = Engine()->GetEngineMgr();
    engine->SetCameraProjection(60.0f, 1.0f, 50000.0f);
    engine->SetCameraPosition(eye);
    engine->SetCameraDirection(ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 0, -1),
                               ZKIM::GeometryPrimitiveResource::CZKIMVector(0, 1, 0));
}

std::vector<SShown> ProviderEngineFixture::Shown() const
{
    std::vector<ZKSmartUnigine::IZKUNSceneObject*> objects;
    Scene()->GetSceneObjects(objects);
    std::vector<SShown> shown;
    for (ZKSmartUnigine::IZKUNSceneObject* object : objects) {
        SShown entry;
        entry.guid = object->GetGuid();
        if (object->GetWorldBoundBox(entry.box))
            shown.push_back(entry);
    }
    std::sort(shown.begin(), shown.end(), [](const SShown& a, const SShown& b) { return a.guid < b.guid; });
    return shown;
}

bool ProviderEngineFixture::settle(const std::function<void(const std::vector<SShown>&)>& check)
{
    const auto end = std::chrono::steady_clock::now() + kLongest;
    std::vector<SShown> last;
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end) {
        Engine().Frame();
        std::vector<SShown> shown = Shown();
        check(shown);
        if (Update()->GetOpCount() == 0 && sameShown(shown, last))
            ++quiet;
        else
            quiet = 0;
        if (quiet >= kQuietFrames)
            return true;
        last = std::move(shown);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool ProviderEngineFixture::framesUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + kLongest;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ProviderTest
