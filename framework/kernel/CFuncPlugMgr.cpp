#include "framework/kernel/CFuncPlugMgr.h"

#include <QDebug>
#include <QLibrary>

#include <algorithm>
#include <memory>

namespace QORA {

// Deleting a QLibrary handle leaves its library loaded: at process end the
// plug-ins are neither shut down nor unloaded.
CFuncPlugMgr::~CFuncPlugMgr() {
    for (const LoadedPlug& entry : m_plugs) delete entry.library;
}

template <class Call>
void CFuncPlugMgr::notify(Call call) {
    // Copies, so that observers added or removed by a callback do not disturb the walk.
    const auto observers = m_observers;
    for (const auto& priority : observers)
        for (IPlugObserver* observer : priority.second) call(observer);
}

QString CFuncPlugMgr::Refuse(const QString& fileName, const QString& reason) {
    m_lastError = QStringLiteral("cannot load plug-in %1: %2").arg(fileName, reason);
    return {};
}

QString CFuncPlugMgr::LoadPlug(const QString& fileName) {
    m_lastError.clear();
    for (const LoadedPlug& entry : m_plugs)
        if (entry.fileName == fileName) return entry.plug->GetGuid();

    auto library = std::make_unique<QLibrary>(fileName);
    if (!library->load()) {
        qDebug() << "加载dll失败 名称：" << fileName << library->errorString();
        return Refuse(fileName, library->errorString());
    }
    const auto entry = reinterpret_cast<GetFuncPlugFunc>(library->resolve("GetFuncPlug"));
    if (!entry) {
        qDebug() << "插件并未导出 GetFuncPlug dll名称" << fileName;
        library->unload();
        return Refuse(fileName, QStringLiteral("no GetFuncPlug"));
    }
    IFuncPlug* plug = entry();
    if (!plug) {
        library->unload();
        return Refuse(fileName, QStringLiteral("GetFuncPlug gave no plug-in"));
    }
    if (!plug->Init()) {
        // The plug-in's text may be a literal inside its library: it is copied,
        // and its own string let go, before the library goes.
        const QString reason = [plug]() -> QString {
            const QString why = plug->LastError();
            const QString notStarted = QStringLiteral("the plug-in did not start");
            return why.isEmpty() ? notStarted : notStarted + QStringLiteral(": ") + why;
        }();
        qDebug() << "插件初始化失败 dll名称" << fileName << reason;
        // A plug-in that did not start is not kept: it takes back what it registered.
        plug->UnInit();
        plug->Release();
        library->unload();
        return Refuse(fileName, reason);
    }
    const QString id = plug->GetGuid();
    m_plugs.push_back({fileName, library.release(), plug});
    notify([&id](IPlugObserver* observer) { observer->OnPlugLoaded(id); });
    return id;
}

void CFuncPlugMgr::UnloadPlug(const QString& plugId) {
    const auto found = std::find_if(m_plugs.begin(), m_plugs.end(),
                                    [&plugId](const LoadedPlug& entry) { return entry.plug->GetGuid() == plugId; });
    if (found == m_plugs.end()) return;
    const LoadedPlug entry = *found;
    m_plugs.erase(found);
    notify([&plugId](IPlugObserver* observer) { observer->OnPlugUnloaded(plugId); });
    entry.plug->UnInit();
    entry.plug->Release();
    entry.library->unload();
    delete entry.library;
}

void CFuncPlugMgr::UnloadAll() {
    // Taken first, so that a plug-in's UnInit cannot change the list being walked.
    const auto plugs = std::move(m_plugs);
    m_plugs.clear();
    for (auto entry = plugs.rbegin(); entry != plugs.rend(); ++entry) {
        qDebug() << "卸载插件" << entry->fileName;
        const QString id = entry->plug->GetGuid();
        notify([&id](IPlugObserver* observer) { observer->OnPlugUnloaded(id); });
        entry->plug->UnInit();
        entry->plug->Release();
        // The library stays loaded: code of it may still be referenced until the process ends.
        delete entry->library;
    }
}

void CFuncPlugMgr::AddObserver(IPlugObserver* observer) {
    if (observer) m_observers[observer->GetPriority()].insert(observer);
}

void CFuncPlugMgr::RemoveObserver(IPlugObserver* observer) {
    if (!observer) return;
    const auto found = m_observers.find(observer->GetPriority());
    if (found != m_observers.end()) found->second.erase(observer);
}

}  // namespace QORA
