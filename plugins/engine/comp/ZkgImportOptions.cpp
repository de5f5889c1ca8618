/*
 * Fills the option record of an import from values common to both targets, followed by those of
 * the chosen one.
 */
#include "plugins/engine/comp/ZkgImportOptions.h"

namespace QORA {
namespace UNIGINE {

ZKSmartDB::SZKDBImptZkgOpt ZkgImportOptions(ZkgImportTarget target) {
    ZKSmartDB::SZKDBImptZkgOpt options;
    options.createNorm = 0;
    options.reservedValue = 1;
    if (target == ZkgImportTarget::ModelProject) {
        options.setProjInfo = 1;
        options.minTileLevel = 7;
        options.threadCount = 1;
    } else {
        options.setProjInfo = 0;
        options.minTileLevel = 1;
        options.threadCount = 7;
        // Set for this target alone; a model project keeps the record's default.
        options.flattenZ = 1;
    }
    return options;
}

}  // namespace UNIGINE
}  // namespace QORA
