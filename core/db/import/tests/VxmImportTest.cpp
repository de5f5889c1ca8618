/*
 * Builds small .vxm packages on disk, imports them into the fixture's project and checks what the
 * project holds afterwards. The fixture keeps two box components; their package files go into a
 * "pkg" folder, which is packed, renamed and handed to a new importer, and the tests then read
 * components, properties, the location tree and the project folder. Broken packages are written
 * entry by entry instead, so that they can hold names and contents the normal packing would not
 * give. Package files must be written before they are packed, and changes to "pkg" made between
 * the two steps.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/db/import/CZKDBVxmImport.h"
#include "core/db/import/tests/ImportFixture.h"
#include "core/db/import/tests/PackageWriter.h"

using namespace ImportTest;

namespace {

namespace fs = std::filesystem;

// Writes an archive with the entries as given, names unchecked.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int code = 0;
    // ZIP_TRUNCATE drops an archive already at this path, so no older entry gets into the test
    // package.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        // The last argument of zip_source_buffer hands the bytes to libzip, which releases them
        // with free(), so they must come from malloc. They must also outlive the loop, because
        // libzip reads them when the archive is closed. The extra byte keeps the request above
        // zero for empty content.
        char* bytes = static_cast<char*>(malloc(content.size() + 1));
        memcpy(bytes, content.data(), content.size());
        zip_source_t* source = zip_source_buffer(archive, bytes, content.size(), 1);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A file that cannot be opened gives an empty string, so two missing files would compare equal;
// check that a file exists before comparing its bytes.
std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class VxmImport : public ImportFixture
{
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        comps_ = {BoxComp(L"A", 0), BoxComp(L"B", 2)};
    }

    // Where the import unpacks. The tests expect it gone after a successful import as well as
    // after a refused one.
    std::wstring Scratch() const { return Root() + proj->GetFolderName() + L"/vxmimport"; }
    std::string Guid(int i) const { return Narrow(comps_[i].bimGuid.GetText()); }

    // The package's files in folder "pkg": the model under `sourceType`, an
    // attribute database with a property for component A, and the location tree.
    void WritePackageFiles(const std::wstring& sourceType, bool withTree = true)
    {
        ImportTest::WritePackageFiles(temp, "pkg", {comps_, sourceType, withTree});
    }

    // The file name matters: the root of the imported location tree is named after it, so
    // "Tower.vxm" gives "Tower".
    std::wstring Pack(const std::string& name)
    {
        const std::wstring packed = PackFolder(temp.file("pkg"));
        fs::rename(fs::path(packed), temp.path() / name);
        return temp.wide(name);
    }

    bool Import(const std::wstring& package)
    {
        CZKDBVxmImport import(proj);
        return import.ImportVxmFile(package, 0, SZKDBImptZkgOpt(), nullptr);
    }

    // A name no component has gives an empty map, just like a component without properties. A test
    // that expects an empty map should therefore also show that the components were imported.
    std::map<std::wstring, std::wstring> PropertiesOf(const std::wstring& name) const
    {
        std::map<std::wstring, std::wstring> values;
        for (IZKDBComp* comp : Comps()) {
            if (comp->GetName() != name)
                continue;
            BimPropertyMap props;
            comp->LoadBimProperty(props);
            for (const auto& [key, property] : props) values[key] = property.value;
        }
        return values;
    }

    std::vector<ZKSmartZkg::SZKLGZkgComp> comps_;
};

}  // namespace

// In the expected tree a node's "dir" is its parent's "dir" plus its own name and the mark ☎: A
// gives "A☎", and A1 below it gives "A☎A1☎". The root's "dir" is empty.
TEST_F(VxmImport, ImportsTheModelWithBimPropertiesLocationTreeAndKeptModelFile)
{
    WritePackageFiles(L"土建");
    const std::wstring package = Pack("Tower.vxm");
    ASSERT_TRUE(Import(package)) << LastError();

    ASSERT_EQ(Comps().size(), 2u);
    EXPECT_EQ(PropertiesOf(L"A"),
              (std::map<std::wstring, std::wstring>{{L"Height", L"3000"}, {L"Width", L"240"}, {L"ZKIMType", L"墙"}}));
    EXPECT_TRUE(PropertiesOf(L"B").empty()) << "installation items are read for installation packages only";

    ZKSmartTool::CZKTLJson tree;
    proj->GetDirTree(tree);
    EXPECT_EQ(Narrow(tree.Serialize()),
              R"({"children":[{"children":[{"dir":"A☎A1☎","isLeaf":true,"name":"A1"}],"dir":"A☎","isLeaf":false,)"
              R"("name":"A"},{"dir":"B☎","isLeaf":true,"name":"B"}],"dir":"","isLeaf":false,"name":"Tower"})");

    EXPECT_FALSE(fs::exists(Scratch()));
    const fs::path kept = Root() + proj->GetFolderName() + L"/engexp.zkg";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_EQ(fileBytes(kept), fileBytes(temp.file("pkg/EngExp.zkg")));
}

TEST_F(VxmImport, SavesTheBimPropertiesWithTheProject)
{
    WritePackageFiles(L"土建");
    ASSERT_TRUE(Import(Pack("Tower.vxm"))) << LastError();
    ASSERT_TRUE(mgr->SaveChange()) << LastError();
    EXPECT_TRUE(fs::exists(Root() + proj->GetFolderName() + L"/bimpropdata.db3"));
    // Copied by value, because the project it comes from goes away with the old manager two lines
    // on.
    const ZKSmartFormat::SZKFTGuid guid = proj->GetGuid();

    mgr = std::make_unique<CZKDBProjMgr>();
    mgr->SetUpdateOnOpen(false);
    proj = static_cast<CZKDBProj*>(mgr->OpenProj(guid, Root()));
    ASSERT_NE(proj, nullptr) << LastError();
    // Opening the project is not relied on to bring in its components; they are loaded here before
    // their properties are read.
    mgr->LoadProjComp(proj);
    EXPECT_EQ(PropertiesOf(L"A").at(L"Height"), L"3000");
}

TEST_F(VxmImport, InstallationPackagesReadTheInstallationItemsAndNamesIgnoreCase)
{
    WritePackageFiles(L"安装", false);
    // Plain text that is no model: an import that took this file instead of the native one would
    // fail.
    temp.write("pkg/EngExp.hsf", "not converted: the native model file is there");
    fs::rename(temp.file("pkg/EngExp.zkg"), temp.file("pkg/engexp.ZKG"));
    fs::rename(temp.file("pkg/Project.zkim"), temp.file("pkg/PROJECT.zkim"));
    ASSERT_TRUE(Import(Pack("Pipes.vxm"))) << LastError();
    EXPECT_EQ(PropertiesOf(L"B"), (std::map<std::wstring, std::wstring>{{L"Press", L"1.6"}}));
    EXPECT_TRUE(PropertiesOf(L"A").empty());

    ZKSmartTool::CZKTLJson tree;
    proj->GetDirTree(tree);
    EXPECT_EQ(std::wstring(tree[L"name"]), L"Pipes") << "without a location tree the model's tree is named after the package";
}

TEST_F(VxmImport, RefusesBadPackagesAndLeavesTheProjectAsItWas)
{
    WritePackageFiles(L"土建");
    // Bytes of a good package, so that a case differs from a valid one just in the part its reason
    // names.
    const std::string model = fileBytes(temp.file("pkg/EngExp.zkg"));
    const std::string database = fileBytes(temp.file("pkg/Project.zkim"));
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        const char* reason;
    } cases[] = {
        {"slip.vxm", {{"EngExp.zkg", model}, {"Project.zkim", database}, {"../escaped.txt", "x"}}, "cannot unpack"},
        {"nodb.vxm", {{"EngExp.zkg", model}}, "no Project.zkim"},
        {"damaged.vxm", {{"EngExp.zkg", model}, {"Project.zkim", "SQLite format 3, or not"}},
         "cannot open the package's attribute database"},
        {"nomodel.vxm", {{"Project.zkim", database}}, "no EngExp.zkg"},
        {"notzkg.vxm", {{"EngExp.zkg", "no model"}, {"Project.zkim", database}}, "no native model file"},
        {"hsf.vxm", {{"EngExp.hsf", "no model"}, {"Project.zkim", database}}, "cannot convert"},
    };
    for (const auto& test : cases) {
        // A scratch folder left by an earlier import lends nothing to the next one.
        fs::create_directories(Scratch());
        // Good files are planted in the scratch folder before the import. Without a clean start
        // "nodb.vxm" would find this database and "nomodel.vxm" this model, and both would wrongly
        // pass.
        std::ofstream(fs::path(Scratch()) / "Project.zkim", std::ios::binary) << database;
        std::ofstream(fs::path(Scratch()) / "EngExp.zkg", std::ios::binary) << model;

        writeZip(temp.file(test.name), test.entries);
        EXPECT_FALSE(Import(temp.wide(test.name))) << test.name;
        EXPECT_NE(LastError().find(test.reason), std::string::npos) << test.name << ": " << LastError();
        EXPECT_TRUE(Comps().empty()) << test.name;
        EXPECT_TRUE(Mods().empty()) << test.name;
        EXPECT_FALSE(fs::exists(Scratch())) << test.name;
    }
    // The entry "../escaped.txt" would land here, one level above the scratch folder, if its name
    // were followed.
    EXPECT_FALSE(fs::exists(Root() + proj->GetFolderName() + L"/escaped.txt"));
    EXPECT_FALSE(fs::exists(Root() + proj->GetFolderName() + L"/engexp.zkg"));
}

// Case counts: "Revit" gives 4, while "revit" gives 5, the same code as "3DModel". An empty source
// type gives 0.
TEST(VxmImportTables, SpecialtyCodesFollowTheSourceTypeExactly)
{
    const std::pair<const wchar_t*, std::uint32_t> cases[] = {
        {L"", 0}, {L"土建", 1}, {L"安装", 2}, {L"钢筋", 3}, {L"Revit", 4}, {L"revit", 5}, {L"3DModel", 5},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(CZKDBVxmImport::GetSpecialtyCode(text), code) << Narrow(text);
}
