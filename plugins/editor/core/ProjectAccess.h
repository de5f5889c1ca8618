#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace Terrix {

class CEditorContextMgr;

// The editor's road to the tab's open projects. The business framework's
// project proxy forwards these calls to the engine scene plug-in's project
// manager ("NWUNIGINEPROJECT_MGR"); this class makes them there, keeps the
// proxy's selection mode and tells the editor context what the proxy tells
// its observers: a project opened by "OPENPROJECT", and a project whose
// components are loaded. Every call does nothing, or answers false or null,
// without the project manager.
class ProjectAccess : public QORA::UNIGINE::IProjectObserver {
public:
    explicit ProjectAccess(CEditorContextMgr& context);
    ~ProjectAccess() override;

    bool LoginByToken(const QString& token, const QString& cookies);
    bool DownloadProjects(const QStringList& guids, const QString& rootDir, bool bimMode);
    // Runs "OPENPROJECT" with the GUID; its result.
    bool OpenProject(const QString& guid);
    // The project being edited: the last one opened.
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> GetCurProject();
    // A "CIM" project, or any project while the tab is in the BIM mode.
    bool IsMainProject(const QString& guid);
    bool SaveProject(const QString& guid);
    int GetMode() const { return m_mode; }
    // Stores the mode and tells the context.
    void SetMode(int mode);

    void OnProjectLoaded(const QString& projGuid) override;

private:
    CEditorContextMgr& m_context;
    QString m_current;
    int m_mode = 0;
};

}  // namespace Terrix
