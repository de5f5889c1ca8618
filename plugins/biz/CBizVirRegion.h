#pragma once

#include "plugins/biz/IBizVirObjMgr.h"

namespace ZKSmartDB {
class CZKDBModRegion;
class IZKDBComp;
}  // namespace ZKSmartDB

namespace BIZHUB {

// A region scene object on a component of the current project; without an
// open project it holds none and does nothing.
class CBizVirRegion : public IBizVirRegion {
public:
    CBizVirRegion();
    // Takes the region and its component out of the project.
    ~CBizVirRegion() override;

    QString GetId() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override;
    void SetWorldPolygon(const CZKIMPolyline& polygon) override;
    CZKIMPolyline GetRegionBorder() override;
    void SetColor(const QColor& color) override;
    void SetImage(const QString& imagePath) override;
    void SetZOrder(int order) override;
    void Clear() override;

private:
    ZKSmartDB::CZKDBModRegion* m_region = nullptr;
    ZKSmartDB::IZKDBComp* m_comp = nullptr;
};

}  // namespace BIZHUB
