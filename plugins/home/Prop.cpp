/*
 * Forwards both calls to the info card's project information, looked up afresh each time, so no
 * pointer to it is kept; without a card or information, setProp does nothing.
 */
#include "plugins/home/Prop.h"

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CInfoCardController.h"
#include "plugins/home/CProjectInfo.h"

namespace HalvoEditor {

namespace {

CProjectInfo* ProjectInformation() {
    CInfoCardController* card = CHomeApp::GetInstance().GetMgr<CInfoCardController>();
    return card ? card->GetInfo() : nullptr;
}

}  // namespace

QString Prop::getProp() {
    CProjectInfo* info = ProjectInformation();
    return info ? info->templateContent() : QString();
}

void Prop::setProp(QString prop) {
    if (CProjectInfo* info = ProjectInformation()) info->setTemplateContent(prop);
}

}  // namespace HalvoEditor
