/*
 * Serves configuration values that Load has put in memory; before the first Load they are all
 * empty.
 */
#pragma once

#include <QJsonObject>

#include "framework/kernel/IAppConfig.h"

namespace QORA {

// appConfig.json: "version", "plugDll", "quickRes" and any other top-level key.
class CAppConfig : public IAppConfig {
public:
    bool Load(const QString& path) override;
    QString GetVersion() override { return m_version; }
    QStringList GetQuickRes() override { return m_quickRes; }
    QStringList GetPlugDlls() override { return m_plugDlls; }
    QVariant Value(const QString& key) override;

private:
    QString m_version;
    QStringList m_quickRes;
    QStringList m_plugDlls;
    // Kept whole so that Value can look up keys that have no getter of their own.
    QJsonObject m_document;
};

}  // namespace QORA
