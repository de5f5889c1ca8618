#pragma once

// The floor-management dialog of a BIM project on the home page: the shared
// floor matching over the home floor-information manager, for the project
// the dialog was opened for. Saving also writes the project store.
#include <QString>

#include <memory>

#include "framework/bizshared/CFloorMatchedCtrl.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CFloorMatchedCtrl : public BIZSHARED::FLOORINFO::CFloorMatchedCtrl, public IMgrObj {
    Q_OBJECT

public:
    CFloorMatchedCtrl() = default;

    void Init() override {}
    void UnInit() override {}
    // "floorModel" and "floorMatchedCtrl".
    void RegisterContext(QQmlContext* context) override;
    void OnViewReady() override {}

    // Takes the project, then loads its stored matching, or every floor when none is stored.
    Q_INVOKABLE void refillFloorInfo(QString bimProj);

protected:
    std::unique_ptr<BIZSHARED::FLOORINFO::IFloorMatchSource> FloorSource() const override;
    void OnFloorsSaved() override;

private:
    QString m_bimProj;
};

}  // namespace HalvoEditor
