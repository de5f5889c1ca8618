#pragma once

// One headless engine and one local cloud service for the whole test
// program and, per test, the real project manager logged in to the service
// with a project in a fresh folder, its update manager driven by engine
// frames, and a camera the test places. Layers are served as static folders
// below "gis/files/<name>/" and reach the project over HTTP.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/engine/context/HeadlessContext.h"

namespace ProviderTest {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartFormat::SZKFTGuid;

HeadlessContext& Engine();
LocalCloud::testing::ServerProcess& Server();

// A scene object of the engine scene with its box in scene coordinates.
struct SShown
{
    SZKFTGuid guid;
    CZKIMBoundingBox box;
};

// Counts the frames in which a point lost its cover by the shown objects
// (seen from above) after every point was covered once.
struct SCoverWatch
{
    std::vector<std::pair<double, double>> points;
    bool complete = false;
    int gaps = 0;

    void operator()(const std::vector<SShown>& shown);
};

bool CoversXY(const CZKIMBoundingBox& box, double x, double y);

// The service's answers after a journal mark, by status.
struct SServed
{
    int ok = 0;
    int missing = 0;
};

class ProviderEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    ZKSmartUnigine::IZKUNSceneManager* Scene() const { return Engine()->GetSceneManager(); }
    CZKDBUpdateMgr* Update() const { return static_cast<CZKDBUpdateMgr*>(mgr->GetUpdateMgr()); }
    // The folder the service serves as "gis/files/<name>", and its URL.
    static std::filesystem::path ServedFolder(const std::string& name);
    static std::wstring ServedUrl(const std::string& name);
    // The static files the service answered since the mark.
    SServed ServedSince(std::int64_t mark) const;
    static std::int64_t JournalMark();
    // The resource path of a folder below the project ("/proj_<guid>/<name>/").
    std::wstring ProjFolder(const std::string& name) const;
    std::filesystem::path ProjFolderPath(const std::string& name) const;
    // Hands the provider to the manager and into the scene; its assembly.
    CZKDBAss* Show(CZKDBMod* provider);
    // Looks straight down from the point.
    void LookDownFrom(const CZKIMPosition& eye);
    // The scene objects with a box.
    std::vector<SShown> Shown() const;
    // Engine frames until the update manager has nothing outstanding and the
    // shown set stays the same (testing/db/SettleUpdates.h), at most twenty
    // seconds; check sees every frame's shown set. On the time-out, what was left.
    template <class Check>
    ::testing::AssertionResult Settle(Check check)
    {
        return settle([&check](const std::vector<SShown>& shown) { check(shown); });
    }
    ::testing::AssertionResult Settle() { return settle([](const std::vector<SShown>&) {}); }
    // Frames until the condition holds, at most twenty seconds.
    template <class Pred>
    bool FramesUntil(Pred pred)
    {
        return framesUntil([&pred] { return pred(); });
    }
    // Takes the project out of the scene and waits for its assemblies to go.
    void HideAll();

    TempDir temp{"zkdb-providers"};
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;

private:
    ::testing::AssertionResult settle(const std::function<void(const std::vector<SShown>&)>& check);
    bool framesUntil(const std::function<bool()>& pred);
};

}  // namespace ProviderTest
