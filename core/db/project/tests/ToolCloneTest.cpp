// Cloning a local project whose stores the data store wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/db/project/CZKDBTool.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/TestStoreOwner.h"
#include "testing/db/TestValues.h"

namespace {

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartTool::CZKTLJson;

std::string Narrow(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

CZKTLJson Doc(const std::wstring& text)
{
    CZKTLJson doc;
    CZKTLJson::Parse(text, doc);
    return doc;
}

std::wstring Text(const SZKFTGuid& guid)
{
    return guid.GetText();
}

// Every project of a test lives as a folder "proj_<guid>" under one temporary root. WriteProject
// fills a source store, CloneProjResource copies it to the target GUID, and Rows reads either side
// back through a store of its own, so the checks look at what is on disk.
class ToolClone : public ::testing::Test
{
protected:
    // A project store written by the data store: the project row, the given
    // component and assembly rows.
    void WriteProject(const SZKFTGuid& guid, const std::vector<CZKTLJson>& comps, const std::vector<CZKTLJson>& asses,
                      int projRows = 1)
    {
        // The store is handed a pointer to the owner, so the owner is declared first and destroyed
        // last. Both are gone when the function returns, before a test starts cloning.
        fake::TestStoreOwner owner(nullptr, root.wide(), guid);
        CZKDBDataStore store;
        store.Init(&owner);
        store.CreateProjDir();
        SZKDBChangeSet change;
        const std::wstring id = Text(guid);
        // The row holds one value for each treatment by the clone: the id and the path, which
        // contain the project GUID and get the new one, Pa_IsDemo, which is dropped, and "keep",
        // which passes unchanged.
        change.projRows[ROW_CREATED].push_back(
            Doc(L"{\"id\":\"" + id + L"\",\"type\":\"CIM\",\"path\":\"/proj_" + id + L"/cover.jpg\"," +
                L"\"properties\":{\"Pa_IsDemo\":\"1\",\"keep\":\"yes\"}}"));
        // A second project row under another id makes a store that the clone has to refuse.
        if (projRows > 1)
            change.projRows[ROW_CREATED].push_back(Doc(L"{\"id\":\"" + Text(fake::TestGuid(999)) + L"\"}"));
        change.compRows[ROW_CREATED] = comps;
        change.assRows[ROW_CREATED] = asses;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on with an unwritten store.
        ASSERT_TRUE(store.WriteChange(change)) << Narrow(owner.lastError);
    }

    std::vector<CZKTLJson> Rows(const SZKFTGuid& guid, int kind)
    {
        fake::TestStoreOwner owner(nullptr, root.wide(), guid);
        CZKDBDataStore store;
        store.Init(&owner);
        std::vector<CZKTLJson> rows;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(store.ReadRowAry(kind, rows));
        return rows;
    }

    std::string Folder(const SZKFTGuid& guid) const { return "proj_" + Narrow(Text(guid)); }

    TempDir root{"zkdb-clone"};
    SZKFTGuid source = fake::TestGuid(1);
    SZKFTGuid target = fake::TestGuid(2);
};

TEST_F(ToolClone, RowsGetNewGuidsAndKeepTheirLinks)
{
    const std::wstring src = Text(source);
    // The links run both ways: c1 and c2 name a1, and a1 names both. "gone" and "stranger" match
    // no row, and one clusterInfo entry is empty, so known, unknown and blank references all pass
    // through the renaming.
    WriteProject(source,
                 {Doc(L"{\"id\":\"c1\",\"projectId\":\"" + src + L"\",\"assemblyIds\":[\"a1\",\"gone\"]}"),
                  Doc(L"{\"id\":\"c2\",\"projectId\":\"" + src + L"\",\"assemblyIds\":[\"a1\"]}")},
                 {Doc(L"{\"id\":\"a1\",\"projectId\":\"" + src + L"\",\"type\":\"CLUSTER\",\"componentIds\":[\"c1\",\"c2\"]," +
                      L"\"path\":\"/proj_" + src + L"/clustergltf/x/a.gltf\",\"properties\":{\"clusterInfo\":" +
                      L"[{\"guid\":\"c2\"},{\"guid\":\"\"},{\"guid\":\"stranger\"}],\"previewImagePath\":\"/proj_" + src +
                      L"/p.jpg\"}}")});
    // Two files under unres contain the source GUID, one of them in a nested folder, and their
    // text must change to the target GUID. The file under modgltf does not contain it and is
    // compared as a plain copy.
    root.write(Folder(source) + "/unres/objmgr.node", "<node id=\"" + Narrow(src) + "\"/>");
    root.write(Folder(source) + "/unres/materials/deep/m.mat", "mat of " + Narrow(src));
    root.write(Folder(source) + "/modgltf/x.gltf", "{}");

    ASSERT_TRUE(CZKDBTool::CloneProjResource(root.wide(), source, target));

    const std::wstring dst = Text(target);
    const auto proj = Rows(target, KIND_PROJ);
    ASSERT_EQ(proj.size(), 1u);
    EXPECT_EQ(proj[0][L"id"].AsStr(), dst);
    EXPECT_EQ(proj[0][L"path"].AsStr(), L"/proj_" + dst + L"/cover.jpg");
    EXPECT_FALSE(proj[0][L"properties"].HasObjKey(L"Pa_IsDemo"));
    EXPECT_EQ(proj[0][L"properties"][L"keep"].AsStr(), L"yes");

    const auto comps = Rows(target, KIND_COMP);
    const auto asses = Rows(target, KIND_ASS);
    ASSERT_EQ(comps.size(), 2u);
    ASSERT_EQ(asses.size(), 1u);
    const CZKTLJson& ass = asses[0];
    const std::wstring assId = ass[L"id"].AsStr();
    EXPECT_NE(assId, L"a1");
    EXPECT_EQ(ass[L"projectId"].AsStr(), dst);
    EXPECT_EQ(ass[L"path"].AsStr(), L"/proj_" + dst + L"/clustergltf/x/a.gltf");
    EXPECT_EQ(ass[L"properties"][L"previewImagePath"].AsStr(), L"/proj_" + dst + L"/p.jpg");
    // The new ids cannot be known in advance and the row order is not assumed, so the ids are
    // collected into a set and compared as one.
    std::set<std::wstring> compIds;
    for (const CZKTLJson& comp : comps) {
        compIds.insert(comp[L"id"].AsStr());
        EXPECT_EQ(comp[L"projectId"].AsStr(), dst);
        EXPECT_EQ(comp[L"assemblyIds"][0].AsStr(), assId);
    }
    EXPECT_FALSE(compIds.count(L"c1") || compIds.count(L"c2"));
    // Equal sets mean that both links of the assembly lead to the cloned components and that
    // neither still holds an old id.
    std::set<std::wstring> assComps{ass[L"componentIds"][0].AsStr(), ass[L"componentIds"][1].AsStr()};
    EXPECT_EQ(assComps, compIds);
    const CZKTLJson info = ass[L"properties"][L"clusterInfo"];
    // This entry named c2, so it must now hold one of the new component ids.
    EXPECT_TRUE(compIds.count(info[0][L"guid"].AsStr()));
    EXPECT_EQ(info[1][L"guid"].AsStr(), L"");
    EXPECT_EQ(info[2][L"guid"].AsStr(), L"") << "a component the store does not hold";
    // An assembly id the store does not hold.
    for (const CZKTLJson& comp : comps)
        if (comp[L"assemblyIds"].GetArySize() == 2) {
            // Only the clone of c1 has two entries. The unknown "gone" turns into an empty string
            // and keeps its place, so a1's new id stays at index 0.
            EXPECT_EQ(comp[L"assemblyIds"][1].AsStr(), L"");
        }

    EXPECT_EQ(root.read(Folder(target) + "/unres/objmgr.node"), "<node id=\"" + Narrow(dst) + "\"/>");
    EXPECT_EQ(root.read(Folder(target) + "/unres/materials/deep/m.mat"), "mat of " + Narrow(dst));
    EXPECT_EQ(root.read(Folder(target) + "/modgltf/x.gltf"), "{}");
    // The source is left as it was.
    EXPECT_EQ(root.read(Folder(source) + "/unres/objmgr.node"), "<node id=\"" + Narrow(src) + "\"/>");
    // Reading the source again shows that the new ids and links were written to the copy only.
    EXPECT_EQ(Rows(source, KIND_COMP).size(), 2u);
    EXPECT_EQ(Rows(source, KIND_PROJ)[0][L"id"].AsStr(), src);
}

TEST_F(ToolClone, SubProjectsAreClonedOnceEvenWhenTheyNameTheirParent)
{
    const SZKFTGuid sub = fake::TestGuid(3);
    const std::wstring src = Text(source);
    // The same sub-project is reached in two ways: c1 names it in the property pa_subprojID, c2 as
    // the second entry of subProjectIds. Both have to end up with the same new GUID.
    WriteProject(source, {Doc(L"{\"id\":\"c1\",\"properties\":{\"pa_subprojID\":\"" + Text(sub) + L"\"}}"),
                          Doc(L"{\"id\":\"c2\",\"subProjectIds\":[\"first\",\"" + Text(sub) + L"\"]}")},
                 {});
    // The sub-project names the project above it again, in upper case.
    std::wstring parentUpper = src;
    // The parent has to be recognised whatever the case of its GUID. Otherwise the link back would
    // look like one more project to clone.
    CZKTLStrTool::MakeUpper(parentUpper);
    WriteProject(sub, {Doc(L"{\"id\":\"s1\",\"properties\":{\"pa_subprojID\":\"" + parentUpper + L"\"}}")}, {});

    ASSERT_TRUE(CZKDBTool::CloneProjResource(root.wide(), source, target));

    const auto comps = Rows(target, KIND_COMP);
    ASSERT_EQ(comps.size(), 2u);
    std::wstring newSub;
    // The rows are told apart by the field they carry, not by their position. The first entry of
    // subProjectIds, "first", must come through unchanged even though it names no project.
    for (const CZKTLJson& comp : comps) {
        if (comp[L"properties"].HasObjKey(L"pa_subprojID"))
            newSub = comp[L"properties"][L"pa_subprojID"].AsStr();
        else
            EXPECT_EQ(comp[L"subProjectIds"][0].AsStr(), L"first");
    }
    // Stops here if no link was found, since an empty GUID would make the comparisons and the
    // store lookup below meaningless.
    ASSERT_FALSE(newSub.empty());
    EXPECT_NE(newSub, Text(sub));
    for (const CZKTLJson& comp : comps)
        if (comp.HasObjKey(L"subProjectIds")) {
            EXPECT_EQ(comp[L"subProjectIds"][1].AsStr(), newSub) << "one new GUID per sub-project";
        }
    // The GUID of the cloned sub-project is chosen during the clone, so the rewritten link is the
    // only way to find its store.
    SZKFTGuid cloneOfSub;
    cloneOfSub.SetText(newSub);
    const auto subComps = Rows(cloneOfSub, KIND_COMP);
    ASSERT_EQ(subComps.size(), 1u);
    // The link back now leads to the clone of the parent, which closes the cycle within the
    // copies.
    EXPECT_EQ(subComps[0][L"properties"][L"pa_subprojID"].AsStr(), Text(target));
    // Counts the folders directly under the root. Cloning the sub-project once for each of its two
    // references would give five instead of four.
    std::size_t folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 4u) << "source, sub-project and their two clones";
}

TEST_F(ToolClone, RefusesWhatItCannotCloneSafely)
{
    WriteProject(source, {}, {});
    SZKFTGuid outside;
    // This text is no GUID and contains a path step. It is tried both as target and as source, and
    // both calls must return false.
    outside.SetText(L"../escape");
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), source, outside));
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), outside, target));
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), fake::TestGuid(7), target)) << "no such folder";
    EXPECT_FALSE(root.exists("escape"));

    // This first clone has to succeed, so that the identical call after it can only be refused
    // because the target now exists.
    ASSERT_TRUE(CZKDBTool::CloneProjResource(root.wide(), source, target));
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), source, target)) << "the target exists already";

    const SZKFTGuid twice = fake::TestGuid(4);
    // The fresh target GUID 5 rules out an existing folder as the reason for the refusal, which
    // leaves the two project rows.
    WriteProject(twice, {}, {}, 2);
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), twice, fake::TestGuid(5))) << "two project rows";
}

TEST_F(ToolClone, ASubProjectMissingLocallyFailsTheClone)
{
    // The component names project 8, for which no folder was ever written.
    WriteProject(source, {Doc(L"{\"id\":\"c1\",\"properties\":{\"pa_subprojID\":\"" + Text(fake::TestGuid(8)) +
                              L"\"}}")},
                 {});
    EXPECT_FALSE(CZKDBTool::CloneProjResource(root.wide(), source, target));
    // A false result does not mean that nothing was written. Since an existing target is refused,
    // the leftover folder has to be removed before a retry with the same GUID.
    EXPECT_TRUE(root.exists(Folder(target) + "/projdata.db3")) << "the partial copy stays";
}

}  // namespace
