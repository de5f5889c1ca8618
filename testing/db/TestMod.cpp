/*
 * Scene objects whose answers a test sets through public fields and whose calls they count. The
 * show data can succeed at once, fail with a text, throw, or wait for a gate; the cluster adds an
 * in-memory placement list.
 */
#include "testing/db/TestMod.h"

#include "core/db/model/ModFactory.h"
#include "platform/engine/Image.h"

namespace ZKSmartDB::testing {

void TestMod::Register(const std::wstring& type)
{
    SZKDBModKind kind;
    // The maker captures the type by value because it is kept in the kind after this call returns.
    kind.make = [type](ProjInternal*) { return std::make_unique<TestMod>(type); };
    ModFactory::Register(type, kind);
}

pplx::task<std::wstring> TestMod::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    ++showCalls;
    // The hook runs before any answer field is read, so it can still change the outcome of this
    // very call.
    if (onShow)
        onShow(*this);
    if (!failText.empty())
        return pplx::task_from_result(failText);
    // The exception surfaces when the task's result is fetched, not from this call.
    if (throwInTask)
        return pplx::create_task([]() -> std::wstring { throw std::runtime_error("show data broke"); });
    if (!gate.valid()) {
        *info = show;
        return pplx::task_from_result(std::wstring());
    }
    // The worker gets copies and never touches the object, so later changes to the record or the
    // object's end cannot disturb it.
    const SZKDBShowInfo copy = show;
    const std::shared_future<void> wait = gate;
    return pplx::create_task([info, copy, wait] {
        wait.wait();
        *info = copy;
        return std::wstring();
    });
}

bool TestMod::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    testValue = properties[L"testValue"].AsStr();
    return true;
}

bool TestMod::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    // An empty value leaves the property out of the saved row altogether.
    if (!testValue.empty())
        properties[L"testValue"] = testValue;
    return true;
}

void TestMod::OnCamera(const ZKSmartPyramid::SZKTLCamera&, const ZKSmartTool::SZKTLFrustum&, double viewWidth,
                       double)
{
    lastViewWidth = viewWidth;
    ++cameras;
}

void TestMod::AddImage(const std::wstring& key, int width, int height)
{
    Unigine::Ptr<Unigine::Image> pixels = Unigine::Image::create();
    pixels->create2D(width, height, Unigine::Image::FORMAT_RGBA8, 1, 1, 1);
    AddOwnImage(key, std::make_unique<ZKSmartUnigine::CZKUNImage>(pixels));
}

void TestCluster::GetPlacements(std::vector<ZKSmartPyramid::SZKTLRelInclude>& out) const
{
    out = placements;
}

bool TestCluster::GetGuidTransf(const SZKFTGuid& guid, CZKIMTransf& transf) const
{
    for (const auto& placement : placements)
        if (placement.guid == guid) {
            transf = placement.transf;
            return true;
        }
    return false;
}

void TestCluster::SetGuidTransf(const SZKFTGuid& guid, const CZKIMTransf& transf)
{
    // Every placement with the GUID is changed, whereas reading stops at the first match. The
    // notification follows even when none matched.
    for (auto& placement : placements)
        if (placement.guid == guid)
            placement.transf = transf;
    NotifyModChanged();
}

}  // namespace ZKSmartDB::testing
