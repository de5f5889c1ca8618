/*
 * Keeps the home page's project cards in step with the project manager. Cards live in the source
 * model m_model, while the page sees them through the filter proxy m_shown, so filterCards hides
 * rows without touching the cards. AddProjectCard, AddUpgradeCard and RefreshCard fill a card from
 * project data; the SetCard methods look one up by GUID, change a single property and do nothing
 * when there is no such card. The page follows through the cards' change signals.
 */
#include "plugins/home/CGridViewController.h"

#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSortFilterProxyModel>

#include "core/db/base/IZKDBProj.h"
#include "plugins/home/CGridViewData.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CServiceConvertMgr.h"

namespace HalvoEditor {

namespace {

const QString kDefaultPicture = QStringLiteral("qrc:/images/card_ic_default.png");
const QString kSceneBadge = QStringLiteral("qrc:/images/bar_ic_scene.png");
const QString kBimBadge = QStringLiteral("qrc:/images/bar_ic_bim.png");

// Looked up at each use and not kept: CHomeApp creates this controller before the project manager.
// The result can be null, and callers check it.
CProjectMgr* Projects() { return CHomeApp::GetInstance().GetMgr<CProjectMgr>(); }

QString LocalPicture(ZKSmartDB::IZKDBProj* project) {
    const QString path = QString::fromStdWString(project->GetImagePath());
    return path.isEmpty() ? kDefaultPicture : "file:///" + path;
}

// A path alone is not enough here: the picture file must also exist on disk, else the card gets
// the default picture.
QString ServerPicture(CProjectMgr* projects, const QString& guid) {
    const QString path = projects->GetProjImagePath(guid);
    return !path.isEmpty() && QFileInfo::exists(path) ? "file:///" + path : kDefaultPicture;
}

}  // namespace

namespace {

// The cards of one project type, or all of them while the type is empty.
class CCardTypeFilter : public QSortFilterProxyModel {
public:
    // Choosing the same type again returns early and spares the proxy a new pass over all rows.
    void SetType(const QString& type) {
        if (type == m_type) return;
        m_type = type;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (m_type.isEmpty()) return true;
        const QVariant data =
            sourceModel()->data(sourceModel()->index(row, 0, parent), CGridViewListModel::kEntryRole);
        const auto* card = qobject_cast<const CGridViewData*>(data.value<QObject*>());
        // A row whose data holds no card is let through. The type is compared exactly, so "CIM"
        // does not match "cim".
        return !card || card->projType() == m_type;
    }

private:
    QString m_type;
};

}  // namespace

// The source model is built first, in the order the members are declared, and then handed to the
// proxy.
CGridViewController::CGridViewController() : m_model(new CGridViewListModel), m_shown(new CCardTypeFilter) {
    m_shown->setSourceModel(m_model);
}

CGridViewController::~CGridViewController() {
    // The proxy goes first, so it never refers to a deleted source model.
    delete m_shown;
    delete m_model;
}

// The cast holds because the constructor puts nothing but a CCardTypeFilter in m_shown; that class
// is local to this file, so the header can name only its base.
void CGridViewController::filterCards(const QString& type) { static_cast<CCardTypeFilter*>(m_shown)->SetType(type); }

void CGridViewController::RegisterContext(QQmlContext* context) {
    // Registering the type lets QML name the card's enum values.
    qmlRegisterType<CGridViewData>("myData.CGridViewData", 1, 0, "CGridViewData");
    context->setContextProperty("gridViewModel", QVariant::fromValue(m_shown));
    context->setContextProperty("gridViewCtrl", QVariant::fromValue(this));
}

CGridViewData* CGridViewController::Card(const QString& guid) const { return m_model->getDataByGuid(guid); }

// A project the manager holds locally wins over the server's entry; a GUID known to neither adds
// no card. Nothing here looks for a card already present, so callers should ask IsContain first.
void CGridViewController::AddProjectCard(const QString& guid) {
    CProjectMgr* projects = Projects();
    if (!projects) return;
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    auto* card = new CGridViewData;
    if (!project) {
        const TServerProj server = projects->FindServerProject(guid);
        // An empty GUID in the returned entry means that the server list has no such project. The
        // card has no owner yet, so it must be deleted here.
        if (server.guid.empty()) {
            delete card;
            return;
        }
        card->setGuid(guid);
        card->setImag(ServerPicture(projects, guid));
        card->setTypeImag(kSceneBadge);
        card->setName(QString::fromStdWString(server.name));
        // Type 0 becomes "CIM" and any other number "BIM", the words filterCards compares with.
        // State and deal state keep the defaults of a new card, ST_SynchroState and DS_NonState.
        card->setProjType(server.type != 0 ? QStringLiteral("BIM") : QStringLiteral("CIM"));
    } else {
        const QString type = QString::fromStdWString(project->GetType());
        card->setGuid(QString::fromStdWString(project->GetGuid().GetText()));
        card->setImag(LocalPicture(project));
        card->setTypeImag(type == QLatin1String("CIM") ? kSceneBadge : kBimBadge);
        card->setName(QString::fromStdWString(project->GetName()));
        card->setProjType(type);
        card->setDealState(CGridViewData::DS_NonState);
        // Local only until the service's answer tells otherwise.
        card->setStateType(CGridViewData::ST_LocalState);
    }
    // Added only when filled in, so that the filter already finds the project type when the new
    // row reaches it.
    m_model->addProjectInfo(card);
}

void CGridViewController::AddUpgradeCard(const QString& guid, const QString& name) {
    CProjectMgr* projects = Projects();
    auto* card = new CGridViewData;
    card->setNeedUpgrade(true);
    card->setGuid(guid);
    // Without a project manager the card still appears, with the default picture.
    card->setImag(projects ? ServerPicture(projects, guid) : kDefaultPicture);
    card->setTypeImag(kSceneBadge);
    card->setName(name);
    m_model->addProjectInfo(card);
}

// Three outcomes: neither local nor waiting for an upgrade removes the card, waiting for an
// upgrade fills it from the server's entry, and otherwise it is filled from the local project. The
// upgrade case wins when both hold. A missing card is not created.
void CGridViewController::RefreshCard(const QString& guid) {
    CProjectMgr* projects = Projects();
    if (!projects) return;
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    const bool upgrade = projects->NeedUpgrade(guid);
    if (!project && !upgrade) {
        m_model->removeProjectInfo(guid);
        return;
    }
    CGridViewData* card = Card(guid);
    if (!card) return;
    if (upgrade) {
        const TServerProj server = projects->FindServerProject(guid);
        card->setNeedUpgrade(true);
        card->setGuid(guid);
        card->setDealState(CGridViewData::DS_NonState);
        card->setImag(ServerPicture(projects, guid));
        card->setTypeImag(kSceneBadge);
        card->setStateType(CGridViewData::ST_LocalState);
        card->setName(QString::fromStdWString(server.name));
        return;
    }
    // The project is not null here: without one, the method has returned above, either after
    // removing the card or through the upgrade branch.
    card->setNeedUpgrade(false);
    card->setDealState(CGridViewData::DS_NonState);
    // Setting an unchanged path still makes the page reload the picture, so a new thumbnail under
    // the old name shows up.
    card->setImag(LocalPicture(project));
    card->setName(QString::fromStdWString(project->GetName()));
}

void CGridViewController::RefreshConvertTips() {
    // The map stays empty when there is no conversion manager, and SetConvertTips then clears the
    // tip of each card.
    QMap<QString, QList<int>> tips;
    if (const CServiceConvertMgr* conversions = CHomeApp::GetInstance().GetMgr<CServiceConvertMgr>())
        conversions->GetConvertInfo(tips);
    m_model->SetConvertTips(tips);
}

// Appends to out without clearing it, and walks the source model, so cards hidden by the filter
// are included.
void CGridViewController::GetAllGuids(QStringList& out) const {
    for (int i = 0; i < m_model->count(); ++i) out.append(m_model->getProjectInfoData(i)->guid());
}

bool CGridViewController::IsContain(const QString& guid) const { return m_model->isContain(guid); }

void CGridViewController::RemoveCard(const QString& guid) { m_model->removeProjectInfo(guid); }

// The number is cast to DealStateEnum without a range check, so callers must pass one of its
// values.
void CGridViewController::SetCardDealState(const QString& guid, int state) {
    if (CGridViewData* card = Card(guid)) card->setDealState(state);
}

// From here on the card is found under newGuid, and later calls have to use that one.
void CGridViewController::SetCardGuid(const QString& guid, const QString& newGuid) {
    if (CGridViewData* card = Card(guid)) card->setGuid(newGuid);
}

void CGridViewController::SetCardUpgrading(const QString& guid, bool upgrading) {
    if (CGridViewData* card = Card(guid)) card->setIsUpgrade(upgrading);
}

void CGridViewController::SetCardName(const QString& guid, const QString& name) {
    if (CGridViewData* card = Card(guid)) card->setName(name);
}

// A missing card gives the same answer as a local one; IsContain tells them apart.
int CGridViewController::CardStateType(const QString& guid) const {
    const CGridViewData* card = Card(guid);
    return card ? card->stateType() : CGridViewData::ST_LocalState;
}

void CGridViewController::SetCardStateType(const QString& guid, int state) {
    if (CGridViewData* card = Card(guid)) card->setStateType(state);
}

}  // namespace HalvoEditor
