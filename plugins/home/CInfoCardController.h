#pragma once

// The project information card: the record of the project the user opened,
// from the local project or the server's list, in the information object
// "proInfoModel".
#include <QObject>
#include <QString>

#include "plugins/home/IMgrObj.h"
#include "plugins/home/SProjectInfoData.h"

namespace HalvoEditor {

class CProjectInfo;

class CInfoCardController : public QObject, public IMgrObj {
    Q_OBJECT
public:
    CInfoCardController();
    ~CInfoCardController() override;

    void Init() override {}
    void UnInit() override {}
    void RegisterContext(QQmlContext* context) override;

    // Fills the card for a local project (editable) or a server project.
    Q_INVOKABLE void showProjectInfo(QString projGuid);
    SProjectInfoData GetProjInfo() const;
    CProjectInfo* GetInfo() const { return m_info; }

private:
    CProjectInfo* m_info;
};

}  // namespace HalvoEditor
