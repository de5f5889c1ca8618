/*
 * Stores the project cards and finds them by GUID. Lookups go through rowOf, whose negative result
 * means no such card, and cards handed out are marked as C++ owned so that QML's collector leaves
 * them alone. SetConvertTips turns the queue places of running and failed conversions into each
 * card's tip text.
 */
#include "plugins/home/CGridViewListModel.h"

#include <algorithm>
#include <iterator>

#include <QQmlEngine>
#include <QStringList>

namespace HalvoEditor {

CGridViewListModel::CGridViewListModel(QObject* parent) : CObjectListModel("viewData", parent) {}

int CGridViewListModel::rowOf(const QString& guid) const {
    return findRow([&guid](const CGridViewData* card) { return card->guid() == guid; });
}

void CGridViewListModel::addProjectInfo(CGridViewData* proInfo) {
    if (!proInfo) return;
    // A QObject parent would delete the card along with itself while the model still lists it.
    proInfo->setParent(nullptr);
    appendEntry(proInfo);
}

void CGridViewListModel::removeProjectInfo(QString strGuid) {
    // An empty GUID removes nothing, even if a card without a GUID is in the list.
    if (strGuid.isEmpty()) return;
    const int row = rowOf(strGuid);
    if (row >= 0) removeEntry(row);
}

namespace {

// A card handed to QML stays the model's: without a parent the engine would take it and collect it.
CGridViewData* KeptByTheModel(CGridViewData* card) {
    if (card) QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    return card;
}

}  // namespace

CGridViewData* CGridViewListModel::getProjectInfoData(int index) const { return KeptByTheModel(entryAt(index)); }

CGridViewData* CGridViewListModel::getDataByGuid(QString strGuid) const { return KeptByTheModel(entryAt(rowOf(strGuid))); }

bool CGridViewListModel::isContain(QString strGuid) const { return rowOf(strGuid) >= 0; }

int CGridViewListModel::count() const { return entries().size(); }

void CGridViewListModel::clear() { clearEntries(); }

void CGridViewListModel::SetConvertTips(const QMap<QString, QList<int>>& tips) {
    for (CGridViewData* card : entries()) {
        // A project missing from the map yields an empty list, hence an empty text, which clears
        // an old tip.
        const QList<int> values = tips.value(card->guid());
        QList<int> active;
        std::copy_if(values.begin(), values.end(), std::back_inserter(active), [](int value) { return value >= 0; });
        const int failed = values.count(ConvertFailed);
        QStringList lines;
        if (!active.isEmpty()) {
            // The smallest place is the conversion that is furthest on. Places 2, 5 and -1 give
            // two active files with the first at place 2, and one failed; with a 0 among them the
            // text says the first file is being converted.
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
