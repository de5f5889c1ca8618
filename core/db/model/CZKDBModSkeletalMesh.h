#pragma once

// An animated (skinned) glTF model of the project's resources, drawn like a
// mesh object plus its skinned meshes, and played through one engine
// animation object made on first use.
#include <memory>
#include <string>

#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModKindParts.h"

namespace ZKSmartUnigine {
class IZKUNEngineMgr;
}

namespace ZKSmartDB {

// The animation calls run on the engine thread. The engine manager deletes
// every virtual object at a world load; the object then holds no animation,
// makes a new one at the next GetUNVirAnimation and deletes the one it holds
// when it goes. The engine manager is asked of the project's context at each
// use, never kept, so that the object does not outlive it holding a pointer.
class CZKDBModSkeletalMesh : public CZKDBMod, public BuildFollowUp
{
public:
    CZKDBModSkeletalMesh();
    ~CZKDBModSkeletalMesh() override;

    // Null while the project manager has no draw manager.
    ZKSmartUnigine::IZKUNVirAnimation* GetUNVirAnimation() override;
    std::wstring GetType() const override;
    pplx::task<std::wstring> GetShowInfo(std::shared_ptr<SZKDBShowInfo> info) override;
    // No keys of its own.
    bool LoadForwardInfo(const Json& root, const Json& properties) override;
    bool SaveForwardInfo(Json& root, Json& properties) const override;

    // Without an animation object these do nothing.
    void SetLoop(bool loop);
    void SetSpeed(float speed);
    // "" plays the first animation.
    void PlayAnimation(const std::wstring& name);

    // Starts the default animation after every engine build.
    void OnBuilt() override;

private:
    // Null without a context.
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr() const;
    // The animation while the manager lists it as this object's.
    ZKSmartUnigine::IZKUNVirAnimation* held(ZKSmartUnigine::IZKUNEngineMgr* mgr) const;
    ZKSmartUnigine::IZKUNVirAnimation* held() const;

    ZKSmartUnigine::IZKUNVirAnimation* m_animation = nullptr;
    // The owner GUID the animation got; the object's GUID may change later.
    SZKFTGuid m_animationOwner;
};

}  // namespace ZKSmartDB
