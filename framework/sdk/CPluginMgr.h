/*
 * Keeps loaded libraries under number ids, by which callers resolve entries and unload them.
 */
#pragma once

#include <QMap>

#include "framework/sdk/IPluginMgr.h"

class QLibrary;

namespace HalvoSDK {

class CPluginMgr : public IPluginMgr {
public:
    CPluginMgr() = default;
    ~CPluginMgr() override;
    CPluginMgr(const CPluginMgr&) = delete;
    CPluginMgr& operator=(const CPluginMgr&) = delete;

    bool Load(const QString& path, int& id) override;
    void* Resolve(int id, const QString& entry) override;
    QList<int> GetIds() override;
    void Unload(int id) override;
    void UnloadAll() override;

private:
    // Grows by one with each successful load and never goes back, so an unloaded id is not reused.
    int m_lastId = 0;
    QMap<int, QLibrary*> m_libraries;  // owned
};

}  // namespace HalvoSDK
