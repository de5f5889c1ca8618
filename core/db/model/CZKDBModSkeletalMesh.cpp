/*
 * Prepares a skinned glTF model for drawing and controls its playback through one engine animation
 * object. GetUNVirAnimation is the one place that creates that object. Loop, speed and play calls
 * act only on an existing one, so a caller has to fetch it first. The raw pointer is used only
 * after held() has checked it with the engine manager, because a world load deletes the object
 * behind it.
 */
#include "core/db/model/CZKDBModSkeletalMesh.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/detail/HeldVirObj.h"
#include "core/db/model/detail/MeshShow.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/interaction/virtual/IZKUNVirAnimation.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKSmartUnigine::IZKUNVirAnimation;
using ZKSmartUnigine::IZKUNVirObj;

CZKDBModSkeletalMesh::CZKDBModSkeletalMesh() = default;

CZKDBModSkeletalMesh::~CZKDBModSkeletalMesh()
{
    // One manager serves both the check and the deletion. An animation that is no longer listed as
    // ours is already gone and must not be deleted again.
    ZKSmartUnigine::IZKUNEngineMgr* mgr = engineMgr();
    if (IZKUNVirAnimation* animation = held(mgr))
        mgr->DeleteVirObj(animation);
}

std::wstring CZKDBModSkeletalMesh::GetType() const
{
    return ModType::kSkeletalMesh;
}

bool CZKDBModSkeletalMesh::LoadForwardInfo(const Json& /*root*/, const Json& /*properties*/)
{
    return true;
}

bool CZKDBModSkeletalMesh::SaveForwardInfo(Json& /*root*/, Json& /*properties*/) const
{
    return true;
}

ZKSmartUnigine::IZKUNEngineMgr* CZKDBModSkeletalMesh::engineMgr() const
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    return context ? context->GetEngineMgr() : nullptr;
}

IZKUNVirAnimation* CZKDBModSkeletalMesh::held(ZKSmartUnigine::IZKUNEngineMgr* mgr) const
{
    IZKUNVirObj* object = detail::HeldVirObj(mgr, m_animation, IZKUNVirObj::Animation, m_animationOwner);
    // The check yields a base-class pointer; m_animation is the same object with its derived type,
    // so no cast is needed.
    return object ? m_animation : nullptr;
}

IZKUNVirAnimation* CZKDBModSkeletalMesh::held() const
{
    return held(engineMgr());
}

IZKUNVirAnimation* CZKDBModSkeletalMesh::GetUNVirAnimation()
{
    ZKSmartUnigine::IZKUNEngineMgr* mgr = engineMgr();
    if (IZKUNVirAnimation* animation = held(mgr))
        return animation;
    // The old pointer is cleared first, so a failed creation leaves null and not a pointer to a
    // deleted object.
    m_animation = nullptr;
    auto* animation = mgr ? dynamic_cast<IZKUNVirAnimation*>(mgr->CreateVirObj(IZKUNVirObj::Animation)) : nullptr;
    if (!animation)
        return nullptr;
    // The same GUID goes into the member and into the animation, since held() later looks the
    // animation up by this member and not by the current GetGuid().
    m_animationOwner = GetGuid();
    animation->ownerGuid = m_animationOwner;
    m_animation = animation;
    return animation;
}

void CZKDBModSkeletalMesh::SetLoop(bool loop)
{
    if (IZKUNVirAnimation* animation = held())
        animation->SetLoop(loop);
}

void CZKDBModSkeletalMesh::SetSpeed(float speed)
{
    if (IZKUNVirAnimation* animation = held())
        animation->SetSpeed(speed);
}

void CZKDBModSkeletalMesh::PlayAnimation(const std::wstring& name)
{
    if (IZKUNVirAnimation* animation = held())
        animation->Play(CZKTLStrTool::CvtWStrToAnsi(name).c_str());
}

void CZKDBModSkeletalMesh::OnBuilt()
{
    // Does nothing if GetUNVirAnimation has not made an animation yet, so a first build alone
    // starts no playback.
    PlayAnimation(std::wstring());
}

pplx::task<std::wstring> CZKDBModSkeletalMesh::GetShowInfo(std::shared_ptr<SZKDBShowInfo> info)
{
    if (GetPath().empty())
        return pplx::task_from_result(std::wstring(L"path empty"));
    detail::GltfSource source;
    if (!detail::GltfSourceOf(GetProj(), false, true, source))
        return pplx::task_from_result(std::wstring(L"no resource manager"));
    detail::MeshShowSpec spec;
    spec.path = GetPath();
    spec.pbr = false;
    spec.skinned = true;
    const double error = GetGeometricError();
    // Errors of 0 and 1e9 leave the default visible distance in place; an error of 250, for
    // example, becomes a distance of 250.
    if (error != 0.0 && error != 1e9)
        spec.key.maxVisibleDistance = error;
    // Only tile objects take their component GUIDs from the classes passed here. The callback
    // holds a bare this, so the object must live until the preparation is done with it.
    if (IsTileMod())
        spec.onClasses = [this](const std::vector<SZKFTGuid>& classes) {
            SetCompGuidSet({classes.begin(), classes.end()});
        };
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    spec.sceneMgr = context ? context->GetSceneManager() : nullptr;
    return detail::PrepareMeshShow(source, spec, info);
}

}  // namespace ZKSmartDB
