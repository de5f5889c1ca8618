#include "plugins/home/CGridViewListModel.h"

#include <algorithm>
#include <iterator>

#include <QStringList>

#include "plugins/home/CGridViewData.h"

namespace HalvoEditor {

CGridViewListModel::CGridViewListModel(QObject* parent) : QAbstractListModel(parent) {}

CGridViewListModel::~CGridViewListModel() {
    for (CGridViewData* card : m_cards) delete card;
}

int CGridViewListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CGridViewListModel::data(const QModelIndex& index, int role) const {
    CGridViewData* card = role == ViewDataRole ? getProjectInfoData(index.row()) : nullptr;
    return card ? QVariant::fromValue<QObject*>(card) : QVariant();
}

QHash<int, QByteArray> CGridViewListModel::roleNames() const { return {{ViewDataRole, "viewData"}}; }

void CGridViewListModel::addProjectInfo(CGridViewData* proInfo) {
    if (!proInfo) return;
    const int row = int(m_cards.size());
    beginInsertRows(QModelIndex(), row, row);
    proInfo->setParent(nullptr);
    m_cards.push_back(proInfo);
    endInsertRows();
}

void CGridViewListModel::removeProjectInfo(QString strGuid) {
    if (strGuid.isEmpty()) return;
    const auto found =
        std::find_if(m_cards.begin(), m_cards.end(), [&](CGridViewData* card) { return card->guid() == strGuid; });
    if (found == m_cards.end()) return;
    const int row = int(found - m_cards.begin());
    beginRemoveRows(QModelIndex(), row, row);
    CGridViewData* card = *found;
    m_cards.erase(found);
    endRemoveRows();
    delete card;
}

CGridViewData* CGridViewListModel::getProjectInfoData(int index) const {
    return index >= 0 && index < int(m_cards.size()) ? m_cards[std::size_t(index)] : nullptr;
}

CGridViewData* CGridViewListModel::getDataByGuid(QString strGuid) const {
    for (CGridViewData* card : m_cards)
        if (card->guid() == strGuid) return card;
    return nullptr;
}

bool CGridViewListModel::isContain(QString strGuid) const { return getDataByGuid(strGuid) != nullptr; }

int CGridViewListModel::count() const { return int(m_cards.size()); }

void CGridViewListModel::clear() {
    if (m_cards.empty()) return;
    beginResetModel();
    for (CGridViewData* card : m_cards) delete card;
    m_cards.clear();
    endResetModel();
}

void CGridViewListModel::SetConvertTips(const QMap<QString, QList<int>>& tips) {
    for (CGridViewData* card : m_cards) {
        const QList<int> values = tips.value(card->guid());
        QList<int> active;
        std::copy_if(values.begin(), values.end(), std::back_inserter(active), [](int value) { return value >= 0; });
        const int failed = values.count(ConvertFailed);
        QStringList lines;
        if (!active.isEmpty()) {
            const int first = *std::min_element(active.begin(), active.end());
            lines << QStringLiteral("共有%1个文件转化中,\n").arg(active.size()) +
                         (first == 0 ? QStringLiteral("你的第一个文件转换中")
                                     : QStringLiteral("你的第一个文件排在第%1位.").arg(first));
        }
        if (failed > 0) lines << QStringLiteral("%1个文件转换失败").arg(failed);
        card->setTipText(lines.join('\n'));
    }
}

}  // namespace HalvoEditor
