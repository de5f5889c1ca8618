/*
 * Keeps the settings of one JSON file for lookup by key.
 */
#pragma once

#include <QVariantMap>

#include "framework/sdk/ISDKConfig.h"

namespace HalvoSDK {

class CSDKConfig : public ISDKConfig {
public:
    bool Load(const QString& path) override;
    QString GetDllName() override;
    QString GetValue(const QString& key) override;

private:
    // Empty until a Load succeeds, then replaced as a whole.
    QVariantMap m_config;
};

}  // namespace HalvoSDK
