#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "framework/utility/CTreeModel.h"
#include "plugins/editor/core/IController.h"

namespace Terrix {

// `visibleControll` with its model `typeModel`: shows and hides the current
// project's components by type, all of them, its BIM projects or one
// component; each type item's record keeps "visible".
class CVisibleControll : public QObject, public IController {
    Q_OBJECT

public:
    CVisibleControll();
    ~CVisibleControll() override;

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    // Refills the type model, every type visible.
    void OnProjectReady() override;

    NWUTILITY::CTreeModel* typeModel() const { return m_typeModel.get(); }

    Q_INVOKABLE void updateAllVisible(bool isVisible);
    Q_INVOKABLE void updateAllBimProjVisible(bool isVisible);
    Q_INVOKABLE void updateVisible(const QString& compType, bool isVisible);
    Q_INVOKABLE void updateCompVisible(const QString& compID);

signals:
    void resetVisible();
    void partVisibleCountChanged(int count);

private:
    void SetAllItemsVisible(bool visible);

    std::unique_ptr<NWUTILITY::CTreeModel> m_typeModel;
};

}  // namespace Terrix
