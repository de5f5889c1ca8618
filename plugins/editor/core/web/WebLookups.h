#pragma once

#include <QSharedPointer>
#include <QString>

#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace Terrix {

// The manager registered under the name as T, looked up at every call; null without one.
template <class T>
T* FindMgr(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

inline QORA::UNIGINE::ICompMgr* FindCompMgr() {
    return FindMgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

inline QORA::UNIGINE::IUnigineProjectMgr* FindProjectMgr() {
    return FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

// The project's model as the project manager holds it, without opening it; empty when none.
inline QSharedPointer<QORA::UNIGINE::IServerProjectModel> FindProjectModel(const QString& projGuid) {
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> model;
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr())
        projects->GetProjectRecord(model, projGuid, false);
    return model;
}

}  // namespace Terrix
