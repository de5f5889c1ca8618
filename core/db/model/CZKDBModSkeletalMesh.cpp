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
    if (IZKUNVirAnimation* animation = held())
        m_animationMgr->DeleteVirObj(animation);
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

IZKUNVirAnimation* CZKDBModSkeletalMesh::held() const
{
    IZKUNVirObj* object = detail::HeldVirObj(m_animationMgr, m_animation, IZKUNVirObj::Animation, m_animationOwner);
    return object ? m_animation : nullptr;
}

IZKUNVirAnimation* CZKDBModSkeletalMesh::GetUNVirAnimation()
{
    if (IZKUNVirAnimation* animation = held())
        return animation;
    m_animation = nullptr;
    m_animationMgr = nullptr;
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNEngineMgr* mgr = context ? context->GetEngineMgr() : nullptr;
    auto* animation = mgr ? dynamic_cast<IZKUNVirAnimation*>(mgr->CreateVirObj(IZKUNVirObj::Animation)) : nullptr;
    if (!animation)
        return nullptr;
    m_animationOwner = GetGuid();
    animation->ownerGuid = m_animationOwner;
    m_animationMgr = mgr;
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
    if (error != 0.0 && error != 1e9)
        spec.key.maxVisibleDistance = error;
    if (IsTileMod())
        spec.onClasses = [this](const std::vector<SZKFTGuid>& classes) {
            SetCompGuidSet({classes.begin(), classes.end()});
        };
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    spec.sceneMgr = context ? context->GetSceneManager() : nullptr;
    return detail::PrepareMeshShow(source, spec, info);
}

}  // namespace ZKSmartDB
