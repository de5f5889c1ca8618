#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace QORA {

// The application configuration read from appConfig.json.
class IAppConfig {
public:
    virtual ~IAppConfig() = default;
    // Replaces the configuration with the file's; false only when it cannot be opened.
    virtual bool Load(const QString& path) = 0;
    virtual QString GetVersion() = 0;
    virtual QStringList GetQuickRes() = 0;
    virtual QStringList GetPlugDlls() = 0;
    // A top-level key as a variant; invalid when absent.
    virtual QVariant Value(const QString& key) = 0;
};

}  // namespace QORA
