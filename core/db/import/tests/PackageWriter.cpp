/*
 * Builds a small project-data package for import tests. WritePackageFiles puts the model file, the
 * attribute database and, if asked, the location tree into one folder, and PackFolder then zips
 * that folder, so it has to run second. The first component becomes a product with a template and
 * a height, the second an install item, and further ones appear only in the model file. Failures
 * are reported through test expectations and do not stop the writing.
 */
#include "core/db/import/tests/PackageWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/db/import/PropertyKeyTables.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/zipworks/ZipWorks.h"
#include "platform/zkimdb/CZKIMDBWriter.h"

namespace ImportTest {

using namespace ZKIMEXPIMP::Interface;
using ZKSmartDB::GetPropIdByKey;

std::string WritePackageFiles(const TempDir& dir, const std::string& name, const SPackageFiles& files)
{
    const std::string folder = dir.file(name);
    std::filesystem::create_directories(folder);
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = files.sourceType;
    head.modelName = L"package model";
    const ZKSmartTool::Status written = ZKSmartTool::WriteZkgFile(folder + "/EngExp.zkg", head, {}, files.comps);
    EXPECT_TRUE(written) << written.reason();

    CZKIMDBWriter writer;
    EXPECT_TRUE(writer.Create(CZKTLStrTool::CvtUtf8ToWStr(folder + "/Project.zkim")));
    EXPECT_TRUE(writer.AddFloor(L"F1", L"K1"));
    // The template comes before the component that names it, and its id is the owner of the Width
    // property.
    const std::int64_t wall = writer.AddTemplate(L"Wall", 0, ZKIM::Product::eCompWall);
    // Properties are stored under numeric ids, so the key is looked up first. value() throws if
    // the key is not in the table.
    writer.AddProductProperty(EZKIMOwner::eTemplate, wall, 1, GetPropIdByKey(L"Width").value(), {L"240", L""});
    if (!files.comps.empty()) {
        const ZKSmartZkg::SZKLGZkgComp& first = files.comps[0];
        // The component carries the same guid as its record in the model file, which lets an
        // importer match the two. K1 is the floor key added above.
        const std::int64_t a =
            writer.AddComponent({first.bimGuid.GetText(), L"K1", first.name, L"Wall", ZKIM::Product::eCompWall, 0});
        writer.AddProductProperty(EZKIMOwner::eComponent, a, 1, GetPropIdByKey(L"Height").value(), {L"3000", L""});
    }
    // With fewer than two components no install item is written.
    if (files.comps.size() > 1)
        writer.AddInstallItem({L"F1", files.comps[1].bimGuid.GetText(), files.comps[1].name, L"Press:1.6"});
    EXPECT_TRUE(writer.Close());

    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone can zip the folder.
    if (files.withTree)
        std::ofstream(folder + "/buwei.xml") << "<root><node name=\"Site\"><node name=\"A\"><node name=\"A1\"/>"
                                                "</node><node name=\"B\"/></node></root>";
    return folder;
}

std::wstring PackFolder(const std::string& folder)
{
    ZipInterface::CZipWorks* zip = ZipInterface::CZipWorks::CreateInstance();
    EXPECT_TRUE(zip->Zip(folder, folder + ".vxm")) << ZipInterface::CZipWorks::GetLastErrorText();
    // The instance is released only after the expectation above, which may still read its error
    // text.
    ZipInterface::CZipWorks::ReleaseInstance();
    return CZKTLStrTool::CvtUtf8ToWStr(folder + ".vxm");
}

}  // namespace ImportTest
