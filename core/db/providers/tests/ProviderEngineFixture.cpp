/*
 * Keeps one engine and one service alive for the test program and gives each test a manager, a
 * project and the means to run frames. The global environment fills a shared holder, from which
 * Engine() and Server() hand out references. SetUp connects a new manager to both; Show then
 * queues a provider's assembly, and the settle and framesUntil loops run the frames that bring it
 * into the scene. Results are read back as the scene's objects or as entries of the service's
 * journal. TearDown empties the scene while the manager still exists, since the next test uses the
 * same engine.
 */
#include "core/db/providers/tests/ProviderEngineFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/object/IZKUNSceneObject.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/ServiceManager.h"
#include "testing/db/SettleUpdates.h"
#include "testing/db/TestValues.h"

namespace ProviderTest {

namespace {

// A map layer for the terrain and map tile layers; its tiles are not served.
constexpr const char* kSeed = R"({"wmts": [
    {"identifier": "city", "dir": "city", "set": "EPSG:4326", "format": "image/png", "maxLevel": 18,
     "bbox": [-1.0, -1.0, 1.0, 1.0]}]})";

// Members are destroyed in reverse order, so the temporary folder outlives the engine that was
// given a path inside it.
struct EngineHolder
{
    TempDir data{"zkdb-provider-engine"};
    std::unique_ptr<HeadlessContext> context;
    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
};

EngineHolder& holder()
{
    // Built on first use, which makes it independent of the order in which static objects are
    // initialised. Both pointers stay empty until the environment's SetUp, so Engine() and
    // Server() must not be called before that.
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
        // A fatal failure in a global environment keeps gtest from running the tests, which would
        // otherwise dereference an empty pointer in the holder.
        ASSERT_TRUE(holder().context->IsStarted());
        holder().server = std::make_unique<LocalCloud::testing::ServerProcess>(kSeed);
        ASSERT_TRUE(holder().server->Started()) << holder().server->Error();
    }
    void TearDown() override
    {
        // The service goes before the engine, the reverse of the order in which they were started.
        holder().server.reset();
        holder().context.reset();
    }
};

::testing::Environment* const engineEnvironment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

// Wall-clock limit shared by settle and framesUntil; a slow machine gets fewer frames, not more
// time.
constexpr auto kLongest = std::chrono::seconds(20);

// Compares position by position, so both lists have to be sorted by guid, as Shown returns them.
// Boxes are ignored: an object that only changes its box counts as the same. Lists of different
// length are unequal.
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

LocalCloud::testing::ServerProcess& Server()
{
    return *holder().server;
}

bool CoversXY(const CZKIMBoundingBox& box, double x, double y)
{
    // Height is ignored, and the box is widened by 1.0 on each side: one from x = 0 to 10 covers
    // 10.8 but not 11.2. This keeps points on the edge of a box from counting as uncovered.
    constexpr double slack = 1.0;
    return x >= box.LowPt().GetX() - slack && x <= box.HighPt().GetX() + slack && y >= box.LowPt().GetY() - slack &&
           y <= box.HighPt().GetY() + slack;
}

void SCoverWatch::operator()(const std::vector<SShown>& shown)
{
    // With two points, a frame covering one of them changes nothing yet. A frame covering both
    // sets complete, and a later frame that loses one or both adds a single gap. Without points
    // the first call already sets complete.
    int uncovered = 0;
    // The init-captures are needed because C++17 does not let a lambda capture structured bindings
    // directly.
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
    // The manager is connected to the service and given the engine context before it creates the
    // project.
    mgr = std::make_unique<CZKDBProjMgr>();
    fake::ConnectManager(*mgr, Server().Url());
    mgr->SetContext(Engine().Get());
    proj = static_cast<CZKDBProj*>(
        mgr->CreateProj(fake::TestGuid(9100), L"providers", L"CIM", CZKIMPosition(0, 0, 0), temp.wide()));
    ASSERT_NE(proj, nullptr) << mgr->GetLastError();
}

void ProviderEngineFixture::TearDown()
{
    // Either pointer can be null when SetUp failed early. Hiding has to come before the reset,
    // because the update manager is reached through mgr.
    if (mgr && proj)
        HideAll();
    mgr.reset();
    Engine().Frame();
}

void ProviderEngineFixture::HideAll()
{
    // A related project shown by a provider closes when the provider leaves.
    Update()->HideProj(proj);
    Update()->WaitAllDeleted();
}

std::filesystem::path ProviderEngineFixture::ServedFolder(const std::string& name)
{
    // The folder mirrors the URL path of ServedUrl, so a file written here is found under the same
    // name over HTTP.
    return std::filesystem::path(Server().DataFolder()) / "gis" / "files" / name;
}

std::wstring ProviderEngineFixture::ServedUrl(const std::string& name)
{
    return fake::Wide(Server().Url() + "/gis/files/" + name);
}

std::int64_t ProviderEngineFixture::JournalMark()
{
    // The highest sequence number so far, or 0 for an empty journal. Pass it to ServedSince to
    // leave out what came before.
    std::int64_t seq = 0;
    const web::json::value entries = Server().Journal(0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        seq = std::max<std::int64_t>(seq, entries.at(i).at("seq").as_number().to_int64());
    return seq;
}

SServed ProviderEngineFixture::ServedSince(std::int64_t mark) const
{
    SServed served;
    const web::json::value entries = Server().Journal(mark);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // rfind with position 0 can match only at the start, so this is a prefix test. Requests on
        // other routes, such as the map tiles, are skipped, and statuses other than 200 and 404 go
        // uncounted.
        if (entries.at(i).at("route").as_string().rfind("/gis/files/", 0) != 0)
            continue;
        const int status = entries.at(i).at("status").as_integer();
        if (status == 200)
            ++served.ok;
        else if (status == 404)
            ++served.missing;
    }
    return served;
}

std::wstring ProviderEngineFixture::ProjFolder(const std::string& name) const
{
    // The name is widened character by character, which is right for ASCII names only.
    return L"/" + proj->GetFolderName() + L"/" + std::wstring(name.begin(), name.end()) + L"/";
}

std::filesystem::path ProviderEngineFixture::ProjFolderPath(const std::string& name) const
{
    return temp.path() / proj->GetFolderName() / name;
}

CZKDBAss* ProviderEngineFixture::Show(CZKDBMod* provider)
{
    // AddMod comes first, as the assembly is read from the provider afterwards. The rebuild is
    // merely queued, so frames have to run before anything is shown.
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
    // The view runs along -Z, so the up vector has to lie across it; +Y puts north at the top of
    // the picture.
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
    // Sorting makes two frames comparable whatever order the scene lists its objects in.
    std::sort(shown.begin(), shown.end(), [](const SShown& a, const SShown& b) { return a.guid < b.guid; });
    return shown;
}

::testing::AssertionResult ProviderEngineFixture::settle(const std::function<void(const std::vector<SShown>&)>& check)
{
    // Starts empty, so a first look that finds no objects already counts as unchanged. The lambda
    // hands the shown set to check before comparing it.
    std::vector<SShown> last;
    const auto unchanged = [&] {
        std::vector<SShown> shown = Shown();
        check(shown);
        const bool same = sameShown(shown, last);
        last = std::move(shown);
        return same;
    };
    fake::SSettleLeft left;
    if (fake::SettleUpdates(*Update(), [] { Engine().Frame(); }, unchanged, kLongest, left))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the view did not settle within " << kLongest.count() << " s: " << left.Text()
                                         << ", " << last.size() << " objects shown";
}

bool ProviderEngineFixture::framesUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + kLongest;
    // The condition is tested before the clock, so one that already holds costs no frame and one
    // met by the last frame still counts.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Engine().Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace ProviderTest
