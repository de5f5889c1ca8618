#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/engine/api/IZKUNContext.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace QORA {
namespace UNIGINE {

class CUnigineWidge;

// The engine context manager: it makes the render widget when it starts,
// the viewport and the engine context on request, and hands the context to
// the model database. UI thread only.
class CUnigineContextMgr : public IUnigineContextMgr, public IMgrObject, public ZKSmartUnigine::IZKUNContextObserver {
public:
    CUnigineContextMgr();
    ~CUnigineContextMgr() override;

    // IMgrObject
    QString GetName() const override { return QString::fromLatin1(kContextMgrName); }
    // Makes the render widget, without a parent: the caller that places it owns it.
    bool PostInit() override;
    // Stops the frames, then the model database, the engine and the viewport go.
    bool UnInit() override;

    // IZKUNContextObserver
    void OnWorldLoaded() override;

    // IUnigineContextMgr
    bool InitProjMgr(const QString& serverAddr) override;
    IUnigineWidget* GetUnigineWidget() override;
    void SetViewParam(int kind, const QString& value) override;
    QString GetViewParam(int kind) override;
    void SetRoamMode(int mode) override;
    void SetOutlineEnable(bool enable) override;
    bool CreateViewport(IUnigineContextCallBack* callback) override;
    ZKSmartUnigine::IZKUNContext* GetEngineContext() override { return m_context.get(); }
    CViewport* GetViewport() override { return m_viewport.get(); }
    void SetSplashFlag(bool flag) override;
    void FlyToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading, double pitch,
                       const QString& proj) override;
    void MoveToPosition(const CZKIMPosition& centre, const CZKIMPosition& target, double heading, double pitch,
                        const QString& proj) override;
    void SetGlobeSwitchHeight(double height) override;
    SZKFTGuid PickByScreen(int x, int y) override;
    SZKFTGuid PickVirObj(int x, int y) override;
    QString LastError() const override { return m_lastError; }

private:
    void Redraw();
    // Keeps the reason and answers false.
    bool refuse(const QString& reason);

    std::unique_ptr<ZKSmartUnigine::IZKUNContext> m_context;
    std::unique_ptr<CViewport> m_viewport;
    // Owned by the Qt parent it is placed in; deleted here only when nobody placed it.
    QPointer<CUnigineWidge> m_widget;
    IUnigineContextCallBack* m_callback = nullptr;
    QString m_lastError;
};

}  // namespace UNIGINE
}  // namespace QORA
