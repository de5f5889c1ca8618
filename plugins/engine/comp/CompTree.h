#pragma once

#include <functional>

#include "core/db/base/IZKDBComp.h"

namespace QORA {
namespace UNIGINE {

// Calls fn on start and then, depth first in pre-order, on the database
// components its "PA_Children" names, resolved through the project manager of
// start's project. Parts that name no live component are skipped with their
// subtrees; a component met again in one walk (a cycle in stored data) is not
// visited twice.
void WalkCompTree(ZKSmartDB::IZKDBComp* start, const std::function<void(ZKSmartDB::IZKDBComp*)>& fn);

}  // namespace UNIGINE
}  // namespace QORA
