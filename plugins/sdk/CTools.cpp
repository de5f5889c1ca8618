/*
 * Percent-encodes a text's UTF-8 bytes: "a b" gives "a%20b".
 */
#include "plugins/sdk/CTools.h"

namespace HalvoPlugin {

QString CTools::toPercentString(const QString& text) const {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

}  // namespace HalvoPlugin
