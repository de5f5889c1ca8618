#pragma once

#include <QObject>
#include <QString>

namespace HalvoPlugin {

// The login page's text helper (QML type PercentTools 1.0).
class CTools : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The UTF-8 percent-encoding of the text.
    Q_INVOKABLE QString toPercentString(const QString& text) const;
};

}  // namespace HalvoPlugin
