/*
 * Turns stored project and component values into the texts and flags of the cards. The functions
 * are independent of each other and keep no state except one constant table.
 */
#include "plugins/editor/core/CardTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace Terrix {

QString ProjectTypeText(const QString& type) {
    static const QMap<QString, QString> texts{{"CIM", QStringLiteral("场景工程")},
                                              {"BIM", QStringLiteral("BIM工程")},
                                              {"SUBCIM", QStringLiteral("子工程")},
                                              {"MODEL", QStringLiteral("VXM工程")},
                                              {"3DTILES", QStringLiteral("VXM工程")}};
    return texts.value(type);
}

QString RegionText(const QString& belongsRegion) {
    const QJsonDocument document = QJsonDocument::fromJson(belongsRegion.toUtf8());
    if (document.isNull()) return QString();
    const QJsonObject region = document.object();
    QString text = region.value(QStringLiteral("provinceName")).toString();
    // 北京市 contains 市, so the city is skipped and the text becomes 北京市海淀区; 浙江省 does not, which
    // gives 浙江省杭州市西湖区.
    if (!text.contains(QStringLiteral("市"))) text += region.value(QStringLiteral("cityName")).toString();
    return text + region.value(QStringLiteral("regionName")).toString();
}

bool IsCameraBound(const QString& station) {
    // "1,2,3,4,5" passes and "1,2,3,4" does not; the parts are not checked for being numbers.
    return !station.isEmpty() && station.split(QLatin1Char(',')).size() == 5;
}

QString ConvertTypeText(int minLevel) {
    if (minLevel == 0) return QStringLiteral("效果");
    if (minLevel == 1) return QStringLiteral("平衡");
    return QStringLiteral("极速");
}

double TwoDecimals(double value) {
    // Rounds by way of text: 12.3456 becomes "12.35" and then the double nearest to 12.35.
    return QString::number(value, 'f', 2).toDouble();
}

QString GeoText(double value) {
    // The fixed form avoids exponents: 0.000001 gives 0.000001000000.
    return QString::number(value, 'f', 12);
}

}  // namespace Terrix
