#pragma once

#include <QString>

namespace BIZHUB {

// The quantity type a category (or a sub-category of it) of an MEP
// discipline is measured in; empty for a combination not in the table.
QString GetQuantityType(const QString& discipline, const QString& category, const QString& subCategory);

}  // namespace BIZHUB
