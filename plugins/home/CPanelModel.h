#pragma once

// The project tree of the home page's left panel: server and local projects,
// flat or under the organisation's departments, with the counts of scene and
// BIM projects and a filter by project type.
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include "framework/sdk/SDKProjectRecords.h"

class QStandardItem;

namespace NWUTILITY {
class CSortTreeModel;
class CTreeModel;
}  // namespace NWUTILITY

namespace HalvoEditor {

class CPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int bimProjCount READ bimProjCount NOTIFY onBimProjCountChanged)
    Q_PROPERTY(int sceneProjCount READ sceneProjCount NOTIFY onSceneProjCountChanged)
    Q_PROPERTY(QVariant treeModel READ treeModel NOTIFY onTreeModelChanged)
public:
    explicit CPanelModel(QObject* parent = nullptr);

    int bimProjCount() const { return m_bimProjCount; }
    int sceneProjCount() const { return m_sceneProjCount; }
    QVariant treeModel() const;
    // "" all projects, "CIM" or "BIM".
    Q_INVOKABLE void filterTree(QString strType);

    // Grouped by departments when the session has an organisation; builds the tree.
    void InitTreeMode();
    void RebuildTree();
    void AddProject(const QString& guid);
    void AddUpgradeProject(const QString& guid, const QString& name);
    bool Contains(const QString& guid) const;
    // The row's name and upgrade mark; its state image comes with SetStateImage.
    void UpdateProject(const QString& guid);
    void RemoveProject(const QString& guid);
    void RenameProject(const QString& guid, const QString& name);
    void ClearStateImage(const QString& guid);
    // The state image of a state found without the panel asking the service.
    void SetStateImage(const QString& guid, int state);
    QStandardItem* GetRootItem() const;
    bool IsOrgMode() const { return m_orgMode; }
    const QString& FilterType() const { return m_filterType; }

signals:
    void onBimProjCountChanged();
    void onSceneProjCountChanged();
    void onTreeModelChanged();

private:
    void AddOrgNode(QStandardItem* parent, const HalvoSDK::TOrgNode& node);
    void AddServerProjects(QStandardItem* parent, const HalvoSDK::TOrgNode& node);
    void AddLocalProjects(QStandardItem* parent, const HalvoSDK::TOrgNode& node);
    void AddProjectToDept(const QString& guid);
    // Counts a project by its type text; with notify, the count's signal follows.
    void Count(const QString& type, int step, bool notify);
    QStandardItem* FindItem(const QString& guid) const;
    // The icon of the row's last shown state, "not matched" before the first.
    QString KnownStateIcon(const QString& guid) const;
    void SetItemValue(const QString& guid, const QString& key, const QVariant& value);

    QString m_filterType;
    // The last state each local project's row was shown with: a row made again
    // (a new filter, a new tree) shows it until the service is asked again.
    QMap<QString, int> m_knownStates;
    int m_bimProjCount = 0;
    int m_sceneProjCount = 0;
    NWUTILITY::CTreeModel* m_tree = nullptr;
    NWUTILITY::CSortTreeModel* m_proxy = nullptr;
    bool m_orgMode = false;
};

}  // namespace HalvoEditor
