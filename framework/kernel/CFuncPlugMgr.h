#pragma once

#include <map>
#include <set>
#include <utility>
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
    void UnloadPlug(const QString& plugId) override;
    void UnloadAll() override;

    // Observers are borrowed; one entry per observer under its priority.
    void AddObserver(IPlugObserver* observer);
    void RemoveObserver(IPlugObserver* observer);

private:
    template <class Call>
    void notify(Call call);

    std::vector<std::pair<QLibrary*, IFuncPlug*>> m_plugs;
    std::map<int, std::set<IPlugObserver*>> m_observers;
};

}  // namespace QORA
