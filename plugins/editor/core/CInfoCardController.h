#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

#include "plugins/editor/core/CardData.h"
#include "plugins/editor/core/IController.h"
#include "plugins/engine/api/ICompObserver.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace ZKSmartDB {
class IZKDBProj;
}
namespace NWUTILITY {
class CTreeModel;
}
namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace Terrix {

// The property card of what is selected: chooses the card, fills its data
// objects, keeps the shown position and rotation up to date, and commits the
// card's edits (names, templates, camera binding, decals, moves and
// rotations). The view-controller manager's instance is the context property
// "infoCardContller"; QML may create others, which stay empty.
class CInfoCardController : public QObject, public IController, public QORA::UNIGINE::ICompObserver {
    Q_OBJECT
    Q_PROPERTY(int cardType READ cardType NOTIFY cardTypeChanged)
    Q_PROPERTY(QVariantMap bimComp READ bimComp NOTIFY bimCompChanged)
    Q_PROPERTY(QVariantMap vxmProj READ vxmProj NOTIFY vxmProjChanged)

public:
    enum EInfoCardType {
        ProjCard = 0,
        CompCard = 1,
        BimModeCompCard = 2,
        FolderCompCard = 3,
        MultCompCard = 4,
        TerCard = 5,
        BimComp = 6,
        VXMProj = 7,
    };
    Q_ENUM(EInfoCardType)

    explicit CInfoCardController(QObject* parent = nullptr);
    ~CInfoCardController() override;

    int cardType() const { return m_cardType; }
    QVariantMap bimComp() const { return m_bimComp; }
    QVariantMap vxmProj() const { return m_vxmProj; }

    CProjectCardData& projCardData() { return *m_projCard; }
    CGisCardData& gisCardData() { return *m_gisCard; }
    CCompCardData& compCardData() { return *m_compCard; }
    CBimProjRefCompData& bimRefCompData() { return *m_bimRefCard; }
    CCompTempData& compTempData() { return *m_compTemp; }
    NWUTILITY::CTreeModel& compTempDesModel() { return *m_tempDesModel; }

    void InitContext(QQmlContext* context) override;
    void Init() override {}
    void OnProjectReady() override;
    void OnTransfChanged(const QStringList& guids, bool before) override;

    // The card of a selection: none gives the project card, several the
    // multi-component card, one the card its kind asks for.
    void showSelectionCard(const QStringList& guids);
    void showProjCard();
    void showCompCard(const QString& compGuid);
    void showBimModeCompCard(const QString& compGuid);
    void showBimCompCard(const QString& compGuid);
    void showMultCompCard(const QStringList& compGuids);
    void showGisCard(const QString& compGuid);
    void showVxmProjCard(const QString& projGuid);
    void updateProjCenter();
    QString curBimModeCompGuid() const;
    QString curVxmProjGuid() const;

    Q_INVOKABLE void negateProjBind();
    Q_INVOKABLE void negateCompBind();
    Q_INVOKABLE void bindBimRefComp();
    Q_INVOKABLE void updateComp();
    Q_INVOKABLE void updateFolderComp();
    Q_INVOKABLE void updateMutiComp(QString strName);
    Q_INVOKABLE void updateBimModeComp();
    Q_INVOKABLE void updateGisComp();
    Q_INVOKABLE void updateTransf();
    Q_INVOKABLE void updateDWGDecalModel(bool bIsDecalModel);
    Q_INVOKABLE void setTempParam(QString strName);
    Q_INVOKABLE void rotateAdujust(int nState, double rotate);
    Q_INVOKABLE void clearRotate();
    Q_INVOKABLE bool startTranslate();
    Q_INVOKABLE bool moveByDatumPoint();
    Q_INVOKABLE bool rotateByDatumPoint();

signals:
    void cardTypeChanged();
    void bimCompChanged();
    void vxmProjChanged();

private:
    void SetCardType(EInfoCardType type);
    void FillProjCard(ZKSmartDB::IZKDBProj* project);
    void FillCompTemp(QORA::UNIGINE::IComp* comp);
    void refreshPosition();
    void refreshRotation();
    // The shown component of the component or BIM-reference card, the
    // components a rotation turns and its pivot; false for other cards.
    bool RotationTargets(QStringList& guids, ZKIM::GeometryPrimitiveResource::CZKIMPosition& pivot,
                         QORA::UNIGINE::IComp*& shown) const;
    void ApplyToAll(const QStringList& guids, const ZKIM::GeometryPrimitiveResource::CZKIMTransf& change);
    void ToggleCompBind(const QString& compGuid, bool bound, void (*store)(CInfoCardController&, bool));
    bool m_observing = false;
    int m_cardType = ProjCard;
    std::unique_ptr<CProjectCardData> m_projCard;
    std::unique_ptr<CGisCardData> m_gisCard;
    std::unique_ptr<CCompCardData> m_compCard;
    std::unique_ptr<CBimProjRefCompData> m_bimRefCard;
    std::unique_ptr<NWUTILITY::CTreeModel> m_tempDesModel;
    std::unique_ptr<CCompTempData> m_compTemp;
    QStringList m_selectedGuids;
    QVariantMap m_bimComp;
    QVariantMap m_vxmProj;
};

// T followed by the datum point's displacement under T.
ZKIM::GeometryPrimitiveResource::CZKIMTransf CardTransfAtPoint(
    const ZKIM::GeometryPrimitiveResource::CZKIMPosition& point,
    const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf);

}  // namespace Terrix
