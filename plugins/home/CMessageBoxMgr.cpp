/*
 * Passes messages on to whichever page the user has in front. EditorTabInFront makes the choice at
 * each message: with a tab manager in hand the text goes to its current tab, and with null it goes
 * out as sigShowTip for the home page. Questions take another path, in which ShowCheckBox emits
 * the question and waits until the page calls callResultCallBack.
 */
#include "plugins/home/CMessageBoxMgr.h"

#include <QQmlContext>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/HomeKeys.h"

namespace HalvoEditor {

namespace {

HalvoSDK::IMessageMgr* SdkMessages() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    return sdk ? sdk->GetMessageMgr() : nullptr;
}

// The tab manager while an editor tab, not the home page, is in front.
CTabMgr* EditorTabInFront() {
    CTabMgr* tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();
    // Null stands both for the home page in front and for no tab manager, so messages then fall
    // back to the home page.
    return tabs && tabs->GetCurrentTab() != MAIN_TAB ? tabs : nullptr;
}

}  // namespace

void CMessageBoxMgr::Init() {
    // The SDK plug-in has to be set in CHomeApp before this, or nothing is observed.
    if (HalvoSDK::IMessageMgr* messages = SdkMessages()) messages->AddObserver(this);
}

// The SDK plug-in outlives the home plug-in: it must not call a manager gone.
void CMessageBoxMgr::UnInit() {
    if (HalvoSDK::IMessageMgr* messages = SdkMessages()) messages->RemoveObserver(this);
}

void CMessageBoxMgr::RegisterContext(QQmlContext* context) { context->setContextProperty("messageBoxMgr", this); }

void CMessageBoxMgr::OnInfo(const QString& text) {
    if (CTabMgr* tabs = EditorTabInFront()) return tabs->SendInfo(text, tabs->GetCurrentTab());
    emit sigShowTip(QStringLiteral("提示"), text);
}

void CMessageBoxMgr::OnWarn(const QString& text) {
    if (CTabMgr* tabs = EditorTabInFront()) return tabs->SendWarn(text, tabs->GetCurrentTab());
    emit sigShowTip(QStringLiteral("警告"), text);
}

void CMessageBoxMgr::OnError(const QString& text) {
    if (CTabMgr* tabs = EditorTabInFront()) return tabs->SendError(text, tabs->GetCurrentTab());
    emit sigShowTip(QStringLiteral("出错"), text);
}

void CMessageBoxMgr::ShowTip(const QString& title, const QString& text) { emit sigShowTip(title, text); }

bool CMessageBoxMgr::ShowCheckBox(const QString& title, const QString& text) {
    // The lambda sends the question from within Ask, which returns the answer as a number, nonzero
    // for yes.
    return m_questions.Ask([&] { emit sigCheckBox(title, text); }, false) != 0;
}

void CMessageBoxMgr::callResultCallBack(bool bResult) {
    m_questions.Answer(bResult);
}

}  // namespace HalvoEditor
