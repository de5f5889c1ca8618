#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModKindParts.h"
#include "core/db/model/ShowRecords.h"

namespace ZKSmartDB::testing {

// A scene-object kind for tests: it loads and saves one property of its own
// ("testValue"), shows a copy of the show record the test gives it (decals
// and skinned meshes included), and counts the provider calls it receives.
class TestMod : public CZKDBMod
{
public:
    explicit TestMod(std::wstring type = L"TESTMOD") : type_(std::move(type)) {}

    // Makes the factory build the kind from rows of that type.
    static void Register(const std::wstring& type);

    std::wstring GetType() const override { return type_; }
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;
    void OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum,
                  double viewWidth, double viewHeight) override;
    bool IsLoading() const override { return loading; }
    void OnAddInScene() override { ++added; }
    void OnRemoveInScene() override { ++removed; }

    // An image of its own under the key, as tile contents decode them.
    void AddImage(const std::wstring& key, int width, int height);
    using CZKDBMod::NotifyModChanged;

    SZKDBShowInfo show;
    // A non-empty text fails the show data with it.
    std::wstring failText;
    // The show data's task ends by an exception.
    bool throwInTask = false;
    // When valid, the show data waits for it on a worker thread.
    std::shared_future<void> gate;
    // Called with the object whenever its show data is asked for.
    std::function<void(TestMod&)> onShow;
    std::wstring testValue;
    std::atomic<int> added{0};
    std::atomic<int> removed{0};
    std::atomic<int> cameras{0};
    std::atomic<int> showCalls{0};
    // What the object answers after each camera pass.
    std::atomic<bool> loading{false};
    double lastViewWidth = 0.0;

private:
    std::wstring type_;
};

// An instanced kind ("CLUSTER") with its placements kept in memory.
class TestCluster : public TestMod, public ClusterPlacements
{
public:
    TestCluster() : TestMod(L"CLUSTER") {}

    void GetPlacements(std::vector<ZKSmartPyramid::SZKTLRelInclude>& placements) const override;
    bool GetGuidTransf(const SZKFTGuid& guid, CZKIMTransf& transf) const override;
    void SetGuidTransf(const SZKFTGuid& guid, const CZKIMTransf& transf) override;
    bool IsSelectable() const override { return selectable; }

    std::vector<ZKSmartPyramid::SZKTLRelInclude> placements;
    bool selectable = true;
};

}  // namespace ZKSmartDB::testing
