#pragma once

#include <QObject>
#include <QString>

#include "plugins/editor/core/IController.h"

namespace Terrix {

// `projectController`: enters the sub-project of a component, creating it
// first when the component has none, and leaves it with a save question.
class CEditProjectController : public QObject, public IController {
    Q_OBJECT

public:
    void InitContext(QQmlContext* context) override;
    void Init() override {}

    Q_INVOKABLE void enterSubProject(const QString& strGuid);
    Q_INVOKABLE void leaveSubProject();
    // A save of the main project keeps the sub-project created last.
    void clearCreatedSubProject() { m_createdSubProject = false; }
    bool createdSubProject() const { return m_createdSubProject; }

private:
    // The sub-project entered last was created by that entry.
    bool m_createdSubProject = false;
};

}  // namespace Terrix
