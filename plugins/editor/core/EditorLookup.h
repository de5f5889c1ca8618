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

}  // namespace Terrix
