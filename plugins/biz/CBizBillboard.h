/*
 * Declares a billboard that owns its engine-side object and keeps its own copy of the position.
 */
#pragma once

#include <memory>

#include "plugins/biz/IBizVirObjMgr.h"

namespace ZKSmartDB {
// Declared but not defined here, so the destructor must be written where the type is complete, or
// unique_ptr could not delete it.
class CZKDBModVirObj;
}

namespace BIZHUB {

// An engine billboard with a scene-object identity; never part of a project.
class CBizBillboard : public IBizBillboard {
public:
    CBizBillboard();
    ~CBizBillboard() override;

    QString GetId() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;
    void SetCompId(const QString& id) override;
    QString GetCompId() override;
    void SetImage(const QString& imagePath, float height) override;
    void SetLabel(const SBizBillboardLabel& label) override;
    void SetPosition(const CZKIMPosition& position) override;
    void AttachToComp(QORA::UNIGINE::IComp* comp) override;
    const CZKIMPosition& GetPosition() override;
    ZKSmartUnigine::IZKUNBillboard* GetEngineBillboard() override;

private:
    // Null when no engine context existed at construction; each use has to test it.
    std::unique_ptr<ZKSmartDB::CZKDBModVirObj> m_mod;
    CZKIMPosition m_position;
};

}  // namespace BIZHUB
