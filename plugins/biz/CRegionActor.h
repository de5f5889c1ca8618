#pragma once

#include <QList>

#include <memory>

#include "framework/kernel/IJobHandler.h"
#include "framework/utility/ISubject.h"
#include "plugins/biz/IRegionActor.h"

namespace BIZHUB {

class IRegionAction;

// Runs one region action at a time on the render widget's events; the scene
// selector selects nothing meanwhile.
class CRegionActor : public IRegionActor, public NWUTILITY::ISubject<IRegionObserver>, public QORA::IJobHandler {
public:
    CRegionActor();
    ~CRegionActor() override;

    void AddObserver(IRegionObserver* observer) override;
    void RemoveObserver(IRegionObserver* observer) override;
    void StartRegion(int kind) override;
    void StopRegion(bool notify) override;
    void ResetRegion() override;
    bool HasRegionPoints() override;
    int GetRegionKind() override;

    void HandleEvent(QObject* watched, QEvent* event) override;
    // Tells every observer.
    void NotifyPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points);

private:
    std::unique_ptr<IRegionAction> m_action;
    int m_kind = NoRegion;
    int m_savedSelectMode = 0;
};

}  // namespace BIZHUB
