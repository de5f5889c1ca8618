#include "framework/sdk/CPluginMgr.h"

#include <QDebug>
#include <QLibrary>

namespace HalvoSDK {

// Deleting a QLibrary leaves its library loaded.
CPluginMgr::~CPluginMgr() { qDeleteAll(m_libraries); }

bool CPluginMgr::Load(const QString& path, int& id) {
    auto* library = new QLibrary(path);
    if (!library->load()) {
        qWarning().noquote() << library->errorString();
        delete library;
        return false;
    }
    id = ++m_lastId;
    m_libraries.insert(id, library);
    return true;
}

// Exports hand out pointers of their own types (the plug-in's interface, a
// journal), all returned alike; clang's function-type check would refuse the
// call through the one generic type.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void* CPluginMgr::Resolve(int id, const QString& entry) {
    QLibrary* library = m_libraries.value(id);
    if (!library) return nullptr;
    using Entry = void* (*)();
    const auto function = reinterpret_cast<Entry>(library->resolve(entry.toLatin1().constData()));
    return function ? function() : nullptr;
}

QList<int> CPluginMgr::GetIds() { return m_libraries.keys(); }

void CPluginMgr::Unload(int id) {
    QLibrary* library = m_libraries.take(id);
    if (!library) return;
    library->unload();
    delete library;
}

void CPluginMgr::UnloadAll() {
    for (QLibrary* library : qAsConst(m_libraries)) {
        library->unload();
        delete library;
    }
    m_libraries.clear();
}

}  // namespace HalvoSDK
