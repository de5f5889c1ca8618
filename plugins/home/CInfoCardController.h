#pragma once

// The project information card: the record of the project the user opened,
// from the local project or the server's list, in the information object
// "proInfoModel", and the organisation model of the department picker.
#include <QObject>
#include <QString>

#include "plugins/home/IMgrObj.h"
#include "plugins/home/SProjectInfoData.h"

namespace NWUTILITY {
class CTreeModel;
}

namespace HalvoEditor {

class CProjectInfo;

class CInfoCardController : public QObject, public IMgrObj {
    Q_OBJECT
public:
    CInfoCardController();
    ~CInfoCardController() override;

    // Loads the expand attributes of ProjectExpandAttr.json beside the
    // program and fills the organisation model from the project manager's
    // organisation.
    void Init() override;
    void UnInit() override {}
    void RegisterContext(QQmlContext* context) override;

    // Fills the card for a local project (editable) or a server project.
    Q_INVOKABLE void showProjectInfo(QString projGuid);
    SProjectInfoData GetProjInfo() const;
    CProjectInfo* GetInfo() const { return m_info; }
    // The departments a new project may belong to: {"id", "name", "canSelect"}.
    NWUTILITY::CTreeModel* GetOrgModel() const { return m_orgModel; }

private:
    QString m_expandAttrPath;
    CProjectInfo* m_info;
    NWUTILITY::CTreeModel* m_orgModel;
};

}  // namespace HalvoEditor
