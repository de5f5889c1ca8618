#pragma once

#include <QList>
#include <QString>

namespace HalvoSDK {

// Libraries loaded by path under ids 1, 2, … (never reused).
class IPluginMgr {
public:
    // Forgets the libraries without unloading them.
    virtual ~IPluginMgr() = default;
    // Loads the library; false, with the loader's reason in the log, and id unchanged when it fails.
    virtual bool Load(const QString& path, int& id) = 0;
    // Calls the library's export of that name without arguments and returns
    // what it returns; null for an unknown id or a missing export.
    virtual void* Resolve(int id, const QString& entry) = 0;
    // The ids of the loaded libraries, ascending.
    virtual QList<int> GetIds() = 0;
    // Unloads one library; an unknown id does nothing.
    virtual void Unload(int id) = 0;
    virtual void UnloadAll() = 0;
};

}  // namespace HalvoSDK
