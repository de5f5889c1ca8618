/*
 * Gives two orders for names. FloorStringCompare goes by the floor number that floorNumber finds
 * in each name, written in Chinese numerals or in digits, with zero floors ahead of everything,
 * basements included, and names without a number last. StringCompare works apart from it,
 * character by character, but weighs runs of digits as numbers. Both return a negative, zero or
 * positive result.
 */
#include "framework/utility/FloorNameCompare.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace NWUTILITY {

namespace {

// Goes into the patterns of floorNumber, so a character added to digitValues or unitValues must be
// added here too, or names will not be searched for it.
const QString numerals = QStringLiteral("零一二三四五六七八九十百千万亿壹贰叁肆伍陆柒捌玖拾佰仟萬");

const QHash<QChar, int>& digitValues() {
    static const QHash<QChar, int> values{
        {u'零', 0}, {u'一', 1}, {u'二', 2}, {u'三', 3}, {u'四', 4}, {u'五', 5}, {u'六', 6},
        {u'七', 7}, {u'八', 8}, {u'九', 9}, {u'壹', 1}, {u'贰', 2}, {u'叁', 3}, {u'肆', 4},
        {u'伍', 5}, {u'陆', 6}, {u'柒', 7}, {u'捌', 8}, {u'玖', 9},
    };
    return values;
}

const QHash<QChar, qint64>& unitValues() {
    static const QHash<QChar, qint64> values{
        {u'十', 10},   {u'百', 100}, {u'千', 1000}, {u'万', 10000}, {u'亿', 100000000},
        {u'拾', 10},   {u'佰', 100}, {u'仟', 1000}, {u'萬', 10000},
    };
    return values;
}

bool isZeroFloor(const QString& name) {
    return name == QLatin1String("0") || name == QStringLiteral("0层") || name == QStringLiteral("基础层");
}

std::optional<double> floorNumber(const QString& name) {
    static const QRegularExpression basement(
        QStringLiteral("负(?<floorNum1>\\d+)|负(?<floorChinese1>[%1]+)|地下(?<floorNum2>\\d+)|地下(?<floorChinese2>[%1]+)")
            .arg(numerals));
    static const QRegularExpression chinese(QStringLiteral("(?<floorChinese>[%1]+)").arg(numerals));
    static const QRegularExpression decimal(QStringLiteral("-?[0-9]+([.]{1}[0-9]+){0,1}"));

    // Basements come first, because the plain numeral pattern would also find the 二 in 负二层 and
    // lose the sign: 负二层 and 地下2 both give -2.
    const QRegularExpressionMatch below = basement.match(name);
    if (below.hasMatch()) {
        if (!below.captured(QStringLiteral("floorNum1")).isEmpty())
            return -below.captured(QStringLiteral("floorNum1")).toDouble();
        if (!below.captured(QStringLiteral("floorNum2")).isEmpty())
            return -below.captured(QStringLiteral("floorNum2")).toDouble();
        if (!below.captured(QStringLiteral("floorChinese1")).isEmpty())
            return -double(ChineseNumeralValue(below.captured(QStringLiteral("floorChinese1"))));
        return -double(ChineseNumeralValue(below.captured(QStringLiteral("floorChinese2"))));
    }
    const QRegularExpressionMatch written = chinese.match(name);
    // Chinese numerals win over digits wherever they stand: 3号楼二层 gives 2, not 3.
    if (written.hasMatch()) return double(ChineseNumeralValue(written.captured(QStringLiteral("floorChinese"))));
    const QRegularExpressionMatch digits = decimal.match(name);
    if (digits.hasMatch()) return digits.captured(0).toDouble();
    return std::nullopt;
}

// The run of ASCII digits at `at` as an int; 0 when empty or too large.
int numberAt(const QString& text, int at) {
    int end = at;
    while (end < text.size() && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9')) ++end;
    bool ok = false;
    const int value = text.mid(at, end - at).toInt(&ok, 10);
    return ok ? value : 0;
}

bool isNumberChar(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' '); }

}  // namespace

qint64 ChineseNumeralValue(const QString& text) {
    const auto& digits = digitValues();
    const auto& units = unitValues();
    if (text.isEmpty()) return 0;
    if (text.size() == 1) return units.value(text[0], digits.value(text[0], 0));
    qint64 result = 0;
    qint64 section = 1;
    qint64 unit = 1;
    // Read from the right: section is the largest unit so far, and unit a smaller one that
    // multiplies it. For 二十三万五千, 千 makes section 1000 and 五 adds 5000; 万 makes it 10000 and 三 adds
    // 30000; 十 is below 万, so unit becomes 10 and 二 adds 200000, in all 235000.
    for (int i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        const qint64 u = units.value(c, 1);
        if (u > section) {
            section = u;
            unit = 1;
        } else if (u > unit) {
            unit = u;
        } else {
            result += digits.value(c, -1) * unit * section;
        }
    }
    // A leading unit counts once: 十二 is 12, 十万 is 100000.
    if (units.contains(text[0])) result += unit * section;
    return result;
}

int FloorStringCompare(const QString& a, const QString& b) {
    const bool zeroA = isZeroFloor(a);
    const bool zeroB = isZeroFloor(b);
    if (zeroA && zeroB) return QString::compare(a, b, Qt::CaseSensitive);
    if (zeroA) return -1;
    if (zeroB) return 1;
    const std::optional<double> numberA = floorNumber(a);
    const std::optional<double> numberB = floorNumber(b);
    if (!numberA) return numberB ? 1 : QString::compare(a, b, Qt::CaseSensitive);
    if (!numberB) return -1;
    const double d = *numberA - *numberB;
    // Doubles count as equal within a small tolerance. Names with the same number, such as 3层 and
    // 三层, are then ordered by text, so different names do not compare as equal.
    if (d > -0.000001 && d < 0.000001) return QString::compare(a, b, Qt::CaseSensitive);
    return d > 0.000001 ? 1 : -1;
}

int StringCompare(const QString& a, const QString& b) {
    const int n = qMin(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar x = a[i];
        const QChar y = b[i];
        // The whole run decides at its first digit: a2 comes before a10, since 2 is less than 10,
        // though as text it would come after. A space counts as 0 here. Equal numbers fall through
        // to the character test, so 02 comes before 2.
        if (isNumberChar(x) && isNumberChar(y)) {
            const int numberA = numberAt(a, i);
            const int numberB = numberAt(b, i);
            if (numberA != numberB) return numberA < numberB ? -1 : 1;
        }
        if (x != y) return QString::compare(QString(x), QString(y), Qt::CaseSensitive) < 0 ? -1 : 1;
    }
    // One name begins with the other here, and the shorter comes first.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace NWUTILITY
