#pragma once

#include <QString>

namespace HalvoSDK {

// The SDK configuration, SDKConfig.json.
class ISDKConfig {
public:
    // Replaces the configuration with the file's top-level object; false (the
    // configuration kept) when it cannot be read.
    virtual bool Load(const QString& path) = 0;
    // "dllName": the SDK plug-in library, relative to the application folder.
    virtual QString GetDllName() = 0;
    // A key's value as text; "" when absent.
    virtual QString GetValue(const QString& key) = 0;
    virtual ~ISDKConfig() = default;
};

}  // namespace HalvoSDK
