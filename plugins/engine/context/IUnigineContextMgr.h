#pragma once

#include <QString>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {
class IZKUNContext;
}

namespace QORA {
namespace UNIGINE {

class CViewport;
class IUnigineWidget;

// The registry name of the engine context manager.
inline const char* const kContextMgrName = "{2E89718C-CED6-4B26-8539-B6604F7D8B9F}";

// Told once, after the engine has set up its first world.
class IUnigineContextCallBack {
public:
    virtual void OnContextReady() = 0;
    virtual ~IUnigineContextCallBack() = default;
};

// The engine of the editor tab as the plug-ins reach it: the render widget,
// the engine context made on it, and a few engine operations. Operations that
// need the context do nothing (or give their empty value) before it runs.
class IUnigineContextMgr {
public:
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    // View-parameter kinds.
    enum ViewParam { Cloud = 0, Rain = 1, DayTime = 2, Wind = 3, MoveSpeed = 4 };

    // Connects the model database to the engine context; false, with a debug
    // line and the reason as LastError, when the database refuses the address.
    virtual bool InitProjMgr(const QString& serverAddr) = 0;
    virtual IUnigineWidget* GetUnigineWidget() = 0;
    // The day time is a fraction of a day (0 to 1).
    virtual void SetViewParam(int kind, const QString& value) = 0;
    // 'g' format, 6 digits; "0" for an unknown kind.
    virtual QString GetViewParam(int kind) = 0;
    // 1 roaming, 2 walking, 3 driving "zk_car", 5 flying after "zk_plane",
    // anything else the spectator.
    virtual void SetRoamMode(int mode) = 0;
    virtual void SetOutlineEnable(bool enable) = 0;
    // Makes the viewport on the widget and starts the engine in it; the
    // callback (not owned) is told once the first world is set up. False,
    // with the viewport detached and the reason as LastError, without a
    // widget, with a viewport already made, when there is no "data" folder
    // beside the program (a warning says so) or the engine does not start.
    virtual bool CreateViewport(IUnigineContextCallBack* callback) = 0;
    virtual ZKSmartUnigine::IZKUNContext* GetEngineContext() = 0;
    virtual CViewport* GetViewport() = 0;
    virtual void SetSplashFlag(bool flag) = 0;
    // centre: the geographic centre of the project framing the target, which
    // is in that project's geographic coordinates; proj its PROJ definition.
    virtual void FlyToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading,
                               double pitch, const QString& proj) = 0;
    // As FlyToPosition, without the animated flight.
    virtual void MoveToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading,
                                double pitch, const QString& proj) = 0;
    virtual void SetGlobeSwitchHeight(double height) = 0;
    // The component under the widget point; text "none" when there is none.
    virtual SZKFTGuid PickByScreen(int x, int y) = 0;
    // The owner of the virtual object under the widget point; text "none" when there is none.
    virtual SZKFTGuid PickVirObj(int x, int y) = 0;
    // The reason of the last InitProjMgr or CreateViewport that answered
    // false; a later success leaves it as it was.
    virtual QString LastError() const = 0;
    virtual ~IUnigineContextMgr() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
