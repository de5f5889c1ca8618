/*
 * Maps the stored type keys of four object kinds to makers, so that a row's type alone picks the
 * class to build.
 */
#include "core/db/model/detail/ModelKinds.h"

#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBModCluster.h"
#include "core/db/model/CZKDBModMesh.h"
#include "core/db/model/CZKDBModRes.h"
#include "core/db/model/CZKDBModWaterMesh.h"

namespace ZKSmartDB::detail {

namespace {

template <class Kind>
SZKDBModKind plainKind()
{
    SZKDBModKind kind;
    // Captures nothing and ignores the project it is given: each of the four kinds is
    // default-constructed.
    kind.make = [](ProjInternal*) -> std::unique_ptr<CZKDBMod> { return std::make_unique<Kind>(); };
    return kind;
}

}  // namespace

std::map<std::wstring, SZKDBModKind> ModelKinds()
{
    return {
        {ModType::kMesh, plainKind<CZKDBModMesh>()},
        {ModType::kRes, plainKind<CZKDBModRes>()},
        {ModType::kCluster, plainKind<CZKDBModCluster>()},
        {ModType::kWaterMesh, plainKind<CZKDBModWaterMesh>()},
    };
}

}  // namespace ZKSmartDB::detail
