#pragma once

#include <map>
#include <string>

#include "core/db/model/ModFactory.h"

namespace ZKSmartDB::detail {

// The kinds of this module that the factory builds from stored rows.
std::map<std::wstring, SZKDBModKind> ModelKinds();

}  // namespace ZKSmartDB::detail
