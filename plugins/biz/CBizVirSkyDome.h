#pragma once

#include "plugins/biz/IBizVirObjMgr.h"

namespace ZKSmartDB {
class CZKDBModDomeScreen;
class CZKDBModPrimitives;
class IZKDBComp;
}  // namespace ZKSmartDB

namespace BIZHUB {

// A dome screen and its centre sphere, each on a hidden component of the
// current project; without an open project it holds none and does nothing.
class CBizVirSkyDome : public IBizVirSkyDome {
public:
    CBizVirSkyDome();
    // Takes dome and sphere with their components out of the project.
    ~CBizVirSkyDome() override;

    QString GetId() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;
    void SetCenter(const CZKIMPosition& centre) override;
    const CZKIMPosition& GetCenter() override { return m_centre; }
    void SetColor(const QColor& color) override;
    void SetRadius(float radius) override;
    double GetDaylightingRate() override;

private:
    void RebuildDome();

    ZKSmartDB::CZKDBModDomeScreen* m_dome = nullptr;
    ZKSmartDB::IZKDBComp* m_domeComp = nullptr;
    ZKSmartDB::CZKDBModPrimitives* m_sphere = nullptr;
    ZKSmartDB::IZKDBComp* m_sphereComp = nullptr;
    CZKIMPosition m_centre;
    float m_radius = 0;
};

}  // namespace BIZHUB
