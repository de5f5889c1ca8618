#pragma once

// The open tabs as the home page's title bar shows them: project GUID texts in
// the order they were opened, and the current one ("main" is the home page).
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace HalvoEditor {

class CTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tabList READ tabList NOTIFY tabListChanged)
    Q_PROPERTY(QString currentTab READ currentTab NOTIFY currentTabChanged)
public:
    QStringList tabList() const { return m_tabList; }
    QString currentTab() const { return m_currentTab; }
    // The name of the project open in the model database under that GUID; the
    // name it had when last found once it is closed; the GUID itself when no
    // open project has had it.
    Q_INVOKABLE QString idConvertToName(QString id) const;

    void AddTab(const QString& name);
    void RemoveTab(const QString& name);
    void SetCurrentTab(const QString& name);

signals:
    void tabListChanged();
    void currentTabChanged();

private:
    QStringList m_tabList;
    mutable QHash<QString, QString> m_names;  // by GUID, the names found so far
    QString m_currentTab = QStringLiteral("main");
};

}  // namespace HalvoEditor
