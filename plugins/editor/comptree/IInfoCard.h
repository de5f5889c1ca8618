#pragma once

#include <QString>
#include <QStringList>

namespace Terrix {

// The cards of the info panel the selection chooses between; the card
// controller implements it and is found among the view controllers.
class IInfoCard {
public:
    virtual void showProjCard() = 0;
    virtual void showCompCard(const QString& guid) = 0;
    virtual void showMultCompCard(const QStringList& guids) = 0;
    virtual void showBimModeCompCard(const QString& guid) = 0;
    virtual void showVxmCompCard(const QString& guid) = 0;
    virtual void showVxmProjCard(const QString& guid) = 0;
    virtual ~IInfoCard() = default;
};

}  // namespace Terrix
