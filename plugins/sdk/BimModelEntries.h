#pragma once

#include <QJsonArray>

namespace HalvoPlugin {

// The BIM dialog's entries of a relation list of the service: guid, name,
// department, row number, profession and its icon and tip (DWG lists have no
// size and a fixed tip).
QJsonArray BimModelEntries(const QJsonArray& relations, bool dwg);

}  // namespace HalvoPlugin
