#pragma once

#include <map>
#include <set>
#include <vector>

#include "framework/kernel/IFuncPlug.h"
#include "framework/kernel/IFuncPlugMgr.h"
#include "framework/kernel/IPlugObserver.h"

class QLibrary;

namespace QORA {

class CFuncPlugMgr : public IFuncPlugMgr {
public:
    CFuncPlugMgr() = default;
    ~CFuncPlugMgr() override;
    CFuncPlugMgr(const CFuncPlugMgr&) = delete;
    CFuncPlugMgr& operator=(const CFuncPlugMgr&) = delete;

    QString LoadPlug(const QString& fileName) override;
    QString LastError() const override { return m_lastError; }
    void UnloadPlug(const QString& plugId) override;
    void UnloadAll() override;

    // Observers are borrowed; one entry per observer under its priority.
    void AddObserver(IPlugObserver* observer);
    void RemoveObserver(IPlugObserver* observer);

private:
    template <class Call>
    void notify(Call call);
    // Keeps the reason for a user; the empty id of a refused load.
    QString Refuse(const QString& fileName, const QString& reason);

    // A loaded plug-in under the file name it was asked for (QLibrary reports
    // the resolved path once loaded).
    struct LoadedPlug {
        QString fileName;
        QLibrary* library;
        IFuncPlug* plug;
    };
    std::vector<LoadedPlug> m_plugs;
    std::map<int, std::set<IPlugObserver*>> m_observers;
    QString m_lastError;
};

}  // namespace QORA
