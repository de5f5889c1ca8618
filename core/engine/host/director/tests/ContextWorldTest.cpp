/*
 * Checks world changes from the context's side: who is told and when, which names are accepted,
 * how paths relate to the data folder, and when scene state appears and vanishes. A test starts
 * the startup world through the HostFixture, writes further world files, calls LoadWorld and steps
 * frames. Two frames usually follow a load, because the console command runs inside an engine
 * update and the set-up waits for the new name. Observers are locals that the context refers to by
 * pointer, so they are removed before their scope ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/host/director/tests/HostFixture.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/World.h"
#include "testing/engine/LogCapture.h"

using namespace ZKSmartUnigine;

using ContextWorld = HostFixture;

TEST_F(ContextWorld, ObserversAreToldOnceAndRegisteredAtMostOnce) {
    StartAndSettle();
    WriteWorld("plain");
    RecordingObserver twice, never;
    m_context->AddObserver(&twice);
    m_context->AddObserver(&twice);
    // Null is ignored when added, and removing an observer that was never registered has no
    // effect.
    m_context->AddObserver(nullptr);
    m_context->RemoveObserver(&never);
    m_context->LoadWorld(L"plain");
    Frame();
    Frame();
    EXPECT_EQ(twice.worldsLoaded, 1);
    // Two frames give two updates; a double registration would give four.
    EXPECT_EQ(twice.updates, 2);

    m_context->RemoveObserver(&twice);
    Frame();
    EXPECT_EQ(twice.updates, 2);
}

// Observers live in one array, so the set tells them in array order.
struct ChangingObserver : IZKUNContextObserver {
    // Only the element whose flag is set edits the set, and only once. It must be the first of
    // three, since it reaches for its two successors.
    void OnUpdate() override {
        ++updates;
        if (!changes) return;
        changes = false;
        context->RemoveObserver(this + 1);
        context->AddObserver(this + 2);
        context->RemoveObserver(this);
    }
    IZKUNContext* context = nullptr;
    bool changes = false;
    int updates = 0;
};

// In the first frame the context's copy holds elements 0 and 1. Element 0 removes 1, adds 2 and
// removes itself: 1 is skipped because it has left the set, and 2 is not in the copy. The second
// frame therefore reaches element 2 alone.
TEST_F(ContextWorld, ObserversMayChangeTheSetWhileBeingTold) {
    StartAndSettle();
    ChangingObserver observers[3];
    for (ChangingObserver& observer : observers) observer.context = m_context.get();
    observers[0].changes = true;
    m_context->AddObserver(&observers[0]);
    m_context->AddObserver(&observers[1]);
    Frame();
    EXPECT_EQ(observers[0].updates, 1);
    EXPECT_EQ(observers[1].updates, 0);
    EXPECT_EQ(observers[2].updates, 0);
    Frame();
    EXPECT_EQ(observers[0].updates, 1);
    EXPECT_EQ(observers[2].updates, 1);
    // The context outlives this array and tells its observers when destroyed, so the remaining
    // pointer must go first.
    m_context->RemoveObserver(&observers[2]);
}

TEST_F(ContextWorld, SecondLoadWhileOneIsPendingSetsUpOnlyTheSecondWorld) {
    StartAndSettle();
    WriteWorld("first");
    WriteWorld("second");
    RecordingObserver observer;
    m_context->AddObserver(&observer);
    m_context->LoadWorld(L"first");
    m_context->Update();  // the engine has not loaded it yet
    EXPECT_EQ(observer.worldsLoaded, 0);
    // Both loads are now queued, but the context waits for "second"; seeing "first" on the way
    // must not trigger a set-up.
    m_context->LoadWorld(L"second");
    Frame();
    Frame();
    EXPECT_EQ(observer.worldsLoaded, 1);
    EXPECT_STREQ(Unigine::World::get()->getName(), "second");
    m_context->RemoveObserver(&observer);
}

TEST_F(ContextWorld, HostileOrMissingWorldNamesLoadNothing) {
    StartAndSettle();
    // The first two names try to close the quoted argument and add a quit command; the next two
    // break the rules on blanks and control characters. The last is well formed but has no file.
    const std::vector<std::string> names = {"x\" ; quit", "x\"\nquit", " padded", "tab\tname", "missing"};
    const LogCapture log;
    for (const std::string& name : names) {
        // The refused names get real world files, so a missing file cannot be what stops them.
        if (name != "missing") WriteWorld(name);
        RecordingObserver observer;
        m_context->AddObserver(&observer);
        m_context->LoadWorld(std::wstring(name.begin(), name.end()));
        Frame();
        EXPECT_EQ(observer.worldsLoaded, 0) << name;
        EXPECT_STREQ(Unigine::World::get()->getName(), "default") << name;
        EXPECT_FALSE(Unigine::Engine::get()->isDone()) << name;
        m_context->RemoveObserver(&observer);
    }
    // A missing world returns silently, which leaves four errors from five names.
    EXPECT_EQ(log.errors.size(), 4u) << "every name but the missing one is refused";
}

TEST_F(ContextWorld, DataRelativePathsKeepTheirCase) {
    StartAndSettle();
    const std::wstring data = m_context->GetEngineMgr()->GetDataPath();
    // The cases below are built on this path, including its final slash.
    ASSERT_EQ(data, m_temp.wide("Data") + L"/");
    std::wstring lower = data;
    for (wchar_t& c : lower) c = wchar_t(towlower(wint_t(c)));
    std::wstring backslashed = data;
    for (wchar_t& c : backslashed)
        if (c == L'/') c = L'\\';
    // The data folder is matched whatever its case or slash style, while the remainder keeps the
    // caller's case and gets forward slashes. It has to be a prefix: in the last case it appears
    // further inside the path, and the result is empty.
    const struct {
        std::wstring path;
        std::wstring relative;
    } cases[] = {
        {data + L"Models/A.mesh", L"Models/A.mesh"},
        {lower + L"Models/A.mesh", L"Models/A.mesh"},
        {backslashed + L"Models\\A.mesh", L"Models/A.mesh"},
        {L"/elsewhere/Models/A.mesh", L""},
        {L"/elsewhere" + data + L"A.mesh", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_context->GetEngineMgr()->GetDataRelativePath(c.path), c.relative);
}

TEST_F(ContextWorld, SceneManagerIsSetUpWithEachWorldAndResetBeforeTheNext) {
    IZKUNSceneManager* scene = m_context->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetSpatialMgr(), nullptr);
    StartAndSettle();
    EXPECT_NE(scene->GetSpatialMgr(), nullptr);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(L"building");
    // Passing true creates the object; the lookup with false after the load must then find
    // nothing.
    scene->GetSceneObject(guid, true);

    WriteWorld("next");
    m_context->LoadWorld(L"next");
    // Checked before any frame runs, because LoadWorld resets the scene within the call and does
    // not wait for the engine.
    EXPECT_EQ(scene->GetSceneObject(guid, false), nullptr);
    EXPECT_EQ(scene->GetSpatialMgr(), nullptr);
    Frame();
    Frame();
    EXPECT_NE(scene->GetSpatialMgr(), nullptr);
}
