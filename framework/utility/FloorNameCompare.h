#pragma once

#include <QString>

namespace NWUTILITY {

// Three-way comparison of floor names as Chinese buildings write them: the
// zero floors ("0", "0层", "基础层") first, then numbered floors by number
// (basements such as 负2 or 地下一层 below zero; digits or Chinese numerals,
// financial forms included; Chinese numerals are tried before digits), then
// names without a number. Ties fall to QString::compare, whose result is
// passed on; otherwise the result is -1 or 1.
int FloorStringCompare(const QString& a, const QString& b);

// Three-way comparison (-1, 0, 1) that compares embedded runs of ASCII digits
// by their value: 楼2 before 楼10, a01 before a1, ab before abc.
int StringCompare(const QString& a, const QString& b);

// The value of a Chinese numeral text: 十 10, 十二 12, 二十 20, 一百零五 105,
// 一万二千 12000, 贰拾 20; 0 for an empty text.
qint64 ChineseNumeralValue(const QString& text);

}  // namespace NWUTILITY
