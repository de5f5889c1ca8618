#pragma once

#include <QString>

namespace BIZHUB {
class IMessageBoxMgr;
}

namespace Terrix {

// "MessageBoxMgr", or null.
BIZHUB::IMessageBoxMgr* MessageBoxes();
// A notice: the question box with title "提示", the text and only the yes button "是".
void Notice(const QString& text);
// The GUID of the tab's main project, the scope of the tasks that work for it; "" without one.
QString MainProjectGuid();

}  // namespace Terrix
