/*
 * Saves a model file in one pass over an output stream: open it, let the block saver take the
 * head, the identified geometries and the components in that order, then close. A step that fails
 * turns into a failure Status, and a file that was opened but not completed is deleted again.
 */
#include "core/tool/geometry/ZkgFileWrite.h"

#include <filesystem>
#include <utility>

#include "core/tool/geometry/detail/NoneComp.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/CZKFTFileOutStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/zkg/CZKLGBlockSaver.h"

namespace ZKSmartTool {

namespace {

// Arguments of the original library's saver; this container needs none of them.
constexpr unsigned kSaverVersion = 4;
constexpr unsigned kSaverBlockSize = 1000;

bool writeBlocks(ZKSmartFormat::CZKFTFileOutStream& stream, const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                 const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                 const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps)
{
    ZKSmartZkg::CZKLGBlockSaver saver(kSaverVersion);
    if (!saver.Init(&stream, head, "", kSaverBlockSize))
        return false;
    for (const auto& [identification, geo] : identified)
        if (!saver.AddIdentificationGeo(identification, geo))
            return false;
    for (const auto& comp : comps)
        if (!saver.AddComp(comp))
            return false;
    // Reached only when every geometry and component was accepted; a failed add returns early,
    // without the end being written.
    return saver.WriteEnd();
}

// Only a regular file is removed: the path may name a device.
void removeFile(const std::string& path)
{
    const std::filesystem::path file(
        CZKTLStrTool::WithForwardSlashes(ZKIM::ALGORITHM::CZKIMStringAlgorithm::AnsiToUnicode(path)));
    // With an error_code the calls below report a failed query or removal instead of throwing, so
    // the caller still returns its own Status.
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error))
        std::filesystem::remove(file, error);
}

}  // namespace

Status WriteZkgFile(const std::string& path, const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                    const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                    const std::vector<ZKSmartZkg::SZKLGZkgComp>& comps)
{
    ZKSmartFormat::CZKFTFileOutStream stream;
    if (!stream.Open(path))
        return Status::Failure("cannot create " + path);
    const bool written = writeBlocks(stream, head, identified, comps);
    // Close comes first in the condition so that it runs even after a failed write; only then does
    // removeFile delete the file.
    if (stream.Close() && written)
        return Status();
    removeFile(path);
    return Status::Failure("cannot write " + path);
}

Status WriteOneCompZkg(const std::string& path, const ZKSmartZkg::SZKLGZkgBlockHeadInfo& head,
                       const std::map<std::wstring, ZKSmartZkg::SZKLGZkgGeo>& identified,
                       ZKSmartZkg::SZKLGZkgGeo root)
{
    return WriteZkgFile(path, head, identified, {detail::makeNoneComp(std::move(root))});
}

}  // namespace ZKSmartTool
