#pragma once

#include <QByteArray>
#include <QHash>
#include <QIdentityProxyModel>
#include <QModelIndex>
#include <QObject>

#include <memory>

class QQmlContext;
class QQmlEngine;

namespace BIZHUB {
class CWeatherSource;
class CRoamSource;
}  // namespace BIZHUB

namespace Terrix {

class CVisibleControll;

// The visibility controller's component types as the display panel's check-box
// tree reads them: the type's name as the text, its record's "visible" as the check.
class CTypeCheckModel : public QIdentityProxyModel {
    Q_OBJECT

public:
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The display panel's data source: a check shows or hides the components of that type.
class CDisplaySource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* treeModel READ TreeModel CONSTANT)

public:
    explicit CDisplaySource(CVisibleControll* visibility);
    QObject* TreeModel() { return &m_model; }
    // theIndex: a row of the tree model; chkState: Qt::CheckState.
    Q_INVOKABLE void TreeNodeCheck(const QModelIndex& theIndex, int chkState);
    // The types are one level, always expanded.
    Q_INVOKABLE void ExpandAll(QObject* tree);

signals:
    void expandAll();

private:
    CVisibleControll* m_visibility;
    CTypeCheckModel m_model;
};

// The business frame's weather, roaming and display panels hosted by the
// editor: their data sources as context properties "weatherSource",
// "roamSource" and "displaySource", and the panels' QML module on the engine.
class CBizPanelSources {
public:
    explicit CBizPanelSources(CVisibleControll* visibility);
    ~CBizPanelSources();
    void Publish(QQmlContext* context, QQmlEngine* engine);

private:
    std::unique_ptr<BIZHUB::CWeatherSource> m_weather;
    std::unique_ptr<BIZHUB::CRoamSource> m_roam;
    std::unique_ptr<CDisplaySource> m_display;
};

}  // namespace Terrix
