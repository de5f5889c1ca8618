#pragma once

// The project cards of the home page: built and refreshed from the project
// manager and the local project registry, published as "gridViewModel" and
// "gridViewCtrl".
#include <QObject>
#include <QString>
#include <QStringList>

#include "plugins/home/IMgrObj.h"

class QSortFilterProxyModel;

namespace HalvoEditor {

class CGridViewData;
class CGridViewListModel;

class CGridViewController : public QObject, public IMgrObj {
    Q_OBJECT
public:
    CGridViewController();
    ~CGridViewController() override;

    void Init() override {}
    void UnInit() override {}
    void RegisterContext(QQmlContext* context) override;

    CGridViewListModel* GetModel() const { return m_model; }

    // A card for a local project, or for a server project while it downloads;
    // a local project shows as local only until its state is refreshed.
    void AddProjectCard(const QString& guid);
    void AddUpgradeCard(const QString& guid, const QString& name);
    // Recomputes the card but for a local project's state, which the caller
    // asks the service for, or removes it when the project is neither local
    // nor waiting for an upgrade.
    void RefreshCard(const QString& guid);
    void RefreshConvertTips();
    void GetAllGuids(QStringList& out) const;
    bool IsContain(const QString& guid) const;
    void RemoveCard(const QString& guid);
    void SetCardDealState(const QString& guid, int state);
    void SetCardGuid(const QString& guid, const QString& newGuid);
    void SetCardUpgrading(const QString& guid, bool upgrading);
    void SetCardName(const QString& guid, const QString& name);
    void SetCardStateType(const QString& guid, int state);
    // The state the card shows; local only when there is no card.
    int CardStateType(const QString& guid) const;
    // The page shows the cards of the projects of this type ("CIM", "BIM"), all for "".
    Q_INVOKABLE void filterCards(const QString& type);

private:
    CGridViewData* Card(const QString& guid) const;

    CGridViewListModel* m_model;
    // What the page's grid shows: the cards of the chosen project type.
    QSortFilterProxyModel* m_shown;
};

}  // namespace HalvoEditor
