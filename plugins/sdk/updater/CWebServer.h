#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

// The update service's client, on a network manager of its own (without the
// login's cookies).
class CWebServer : public QObject {
public:
    explicit CWebServer(QObject* parent = nullptr) : QObject(parent) {}

    void setAddress(const QString& address) { m_address = address; }
    // The latest version of the product. Waits at most the time-out; an empty
    // answer gets a "message": "request timeout", the reply's error text, or
    // "unknown fatal".
    QJsonObject FindLatestVersion(const QString& token, const QString& productId);

    // 30000 ms unless a test says otherwise.
    static void SetTimeout(int milliseconds);

private:
    QNetworkAccessManager m_manager;
    QString m_address;
};
