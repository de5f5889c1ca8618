#pragma once

// Published to the SDK's web pages as "propObject": reads and replaces the
// attribute-template text of the project the home page's info card shows.
#include <QObject>
#include <QString>

namespace HalvoEditor {

class Prop : public QObject {
    Q_OBJECT
public slots:
    // Empty while no project information is shown.
    QString getProp();
    // An equal text changes nothing.
    void setProp(QString prop);
};

}  // namespace HalvoEditor
