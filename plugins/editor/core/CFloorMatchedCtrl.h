#pragma once

#include <QString>

#include <memory>

#include "framework/bizshared/CFloorMatchedCtrl.h"
#include "plugins/editor/core/IController.h"

namespace Terrix {

// The editor's floor matching of the open BIM project over the business
// framework's "FloorInfoMgr"; saving also rebuilds the floor tree.
class CFloorMatchedCtrl : public BIZSHARED::FLOORINFO::CFloorMatchedCtrl, public IController {
    Q_OBJECT

public:
    CFloorMatchedCtrl() = default;

    // "floorModel" and "floorMatchedCtrl".
    void InitContext(QQmlContext* context) override;
    void Init() override {}

    // Loads the stored matching, or every floor when none is stored.
    Q_INVOKABLE void refillFloorInfo() { refill(); }

protected:
    std::unique_ptr<BIZSHARED::FLOORINFO::IFloorMatchSource> FloorSource() const override;
    void OnFloorsSaved() override;
};

}  // namespace Terrix
