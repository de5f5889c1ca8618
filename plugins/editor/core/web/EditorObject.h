#pragma once

#include <QObject>
#include <QString>

namespace Terrix {

// The tab's session values for the SDK web pages and the editor's QML
// ("editorObject"). The slots read the application properties at each call.
class EditorObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString loginName READ loginName CONSTANT)
    Q_PROPERTY(QString epId READ epId CONSTANT)

public:
    explicit EditorObject(QObject* parent = nullptr) : QObject(parent) {}

    QString loginName() const { return m_loginName; }
    QString epId() const { return m_epId; }
    // Takes the login name, and the enterprise id when the application has one.
    void initLoginData();

public slots:
    QString serverAddr();
    QString sdkAddr();
    QString iotUrl();
    QString cookie();
    QString iotToken();

private:
    QString m_loginName;
    QString m_epId;
};

}  // namespace Terrix
