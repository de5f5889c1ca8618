// A plug-in that does with the business main window what the editor plug-in
// does: it sets a title-bar frame on it and shows it. The window closes the
// tab that no home page holds.
#include <QPointer>
#include <QWidget>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IFuncPlug.h"
#include "plugins/biz/IBizHub.h"

namespace {

class BizFramePlug : public QORA::IFuncPlug {
public:
    QString GetGuid() override { return QStringLiteral("biz_frame_test_plug"); }
    bool Init() override {
        auto* biz = dynamic_cast<BIZHUB::IBizMgr*>(QORA::GetFramework()->GetMgrObject("BIZHOST_MGR"));
        if (!biz || !biz->GetViewContext()->GetMainWindow()) return false;
        BIZHUB::IBizHub* frame = biz->CreateVistrelFrame();
        m_frame = frame->GetWidget();
        biz->GetViewContext()->SetFrame(frame);
        biz->GetViewContext()->GetMainWindow()->show();
        return true;
    }
    bool UnInit() override { return true; }
    void Release() override {
        delete m_frame.data();
        delete this;
    }

private:
    // A child of the main window, so gone with it when the window was closed first.
    QPointer<QWidget> m_frame;
};

}  // namespace

extern "C" QORA::IFuncPlug* GetFuncPlug() {
    return new BizFramePlug;
}
