/*
 * Looks the message box manager up anew on every call, so a notice raised while the lookup gives
 * null is dropped silently.
 */
#include "plugins/editor/core/EditorLookup.h"

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IMessageBoxMgr.h"

namespace Terrix {

BIZHUB::IMessageBoxMgr* MessageBoxes() {
    return BIZHUB::FindMgr<BIZHUB::IMessageBoxMgr>(BIZHUB::kMessageBoxMgrName);
}

void Notice(const QString& text) {
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes())
        boxes->Question(QStringLiteral("提示"), text, QStringLiteral("是"), QString());
}

}  // namespace Terrix
