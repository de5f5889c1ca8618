#pragma once

#include "core/db/base/SZKDBImptZkgOpt.h"

namespace QORA {
namespace UNIGINE {

// What a native-model import of the plug-in fills.
enum class ZkgImportTarget {
    // Components of model data added to an open project.
    ProjectData,
    // A model project of its own, which writes its project information and
    // starts its tiles deeper, on one thread.
    ModelProject,
};

ZKSmartDB::SZKDBImptZkgOpt ZkgImportOptions(ZkgImportTarget target);

}  // namespace UNIGINE
}  // namespace QORA
