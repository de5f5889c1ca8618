#pragma once

#include <memory>

#include "plugins/biz/IBizVirObjMgr.h"

namespace ZKSmartDB {
class CZKDBModVirObj;
}

namespace BIZHUB {

// An engine point or line primitive with a scene-object identity; never part of a project.
class CBizVirPrimitive : public IBizVirPrimitive {
public:
    CBizVirPrimitive();
    ~CBizVirPrimitive() override;

    QString GetId() override;
    void SetVisible(bool visible) override;
    // False until shown, whatever the engine draws.
    bool IsVisible() override { return m_visible; }
    void SetPoints(const QList<CZKIMPosition>& points) override;
    void GetPoints(QList<CZKIMPosition>& out) override { out = m_points; }
    ZKSmartUnigine::IZKUNVirPrimitive* GetEngineVirPrimitive() override;

private:
    QList<CZKIMPosition> m_points;
    std::unique_ptr<ZKSmartDB::CZKDBModVirObj> m_mod;
    bool m_visible = false;
};

}  // namespace BIZHUB
