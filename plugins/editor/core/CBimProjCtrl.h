#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "plugins/editor/core/IController.h"
#include "plugins/engine/api/ICompObserver.h"

namespace Terrix {

// Which BIM projects the open project binds, in the main scene and per
// sub-project, so that one BIM project is not imported twice. A component
// observer from project ready to project closed.
class CBimProjCtrl : public IController, public QORA::UNIGINE::ICompObserver {
public:
    void InitContext(QQmlContext*) override {}
    void Init() override {}
    void OnProjectReady() override;
    void OnProjectClosed() override;

    void OnBimProjBound(const QString& projGuid, const QStringList& bimProjGuids) override;
    void OnBimProjsUnbound(const QString& projGuid, const QStringList& bimProjGuids) override;

    // False when the BIM project is bound in the main scene or in any sub-project.
    bool checkInMainScene(const QString& bimProj) const;
    // Whether the current sub-project may take the BIM project.
    bool checkInSubProject(const QString& bimProj);
    // Rebuilds the bindings from the main project's components.
    void refresh();

    const QStringList& mainBindings() const { return m_mainBindings; }
    const QMap<QString, QStringList>& subProjectBindings() const { return m_subBindings; }

private:
    bool m_isMainProject = true;
    QStringList m_mainBindings;
    QMap<QString, QStringList> m_subBindings;
};

}  // namespace Terrix
