/*
 * Tests how components are turned into stored rows and back, how the store flags follow edits, and
 * how BIM properties are fetched. The first fixture works on a local project that can be closed
 * and reopened, so that values are read from the store and not from memory. The second adds a test
 * service, and counts requests to tell a local answer from a fetched one. Row tests use components
 * built directly on the project, while flag tests create them through the manager, whose
 * SaveChange writes what was reported.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/CompSnapshot.h"
#include "testing/db/StoreFlags.h"
#include "testing/db/TestValues.h"

using namespace ZKSmartDB;
namespace fake = ZKSmartDB::testing;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartFormat::SZKFTGuid;
using ZKSmartTool::CZKTLJson;

namespace {

SZKFTGuid Guid(int n)
{
    return fake::TestGuid(n);
}

std::string Text(const SZKFTGuid& guid)
{
    return CZKTLStrTool::CvtWStrToUtf8(guid.GetText());
}

// A project in a temporary directory with its manager. temp is declared first and so destroyed
// last, after the manager that works in it.
class CompRows : public ::testing::Test
{
protected:
    CompRows() : mgr(std::make_unique<CZKDBProjMgr>())
    {
        mgr->SetUpdateOnOpen(false);
        proj = static_cast<CZKDBProj*>(mgr->CreateProj(Guid(900), L"rows", L"CIM", {}, temp.wide()));
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(mgr->SaveChange());
    }

    std::string StoreFile(int kind) const { return proj->GetDataStore()->StorePath(kind); }
    // The new manager is made before the assignment destroys the old one. Afterwards proj is set
    // anew, and component pointers from the old manager must not be used; tests keep GUIDs across
    // this call. A failing assertion here ends only this function, not the test.
    void Reopen()
    {
        mgr = std::make_unique<CZKDBProjMgr>();
        mgr->SetUpdateOnOpen(false);
        proj = static_cast<CZKDBProj*>(mgr->OpenProj(Guid(900), temp.wide()));
        ASSERT_NE(proj, nullptr);
    }
    // Unchecked downcast to reach members that the interface lacks, such as SaveInfo. It is right
    // only for components that the manager made.
    CZKDBComp* Comp(IZKDBComp* comp) { return static_cast<CZKDBComp*>(comp); }

    TempDir temp;
    std::unique_ptr<CZKDBProjMgr> mgr;
    CZKDBProj* proj = nullptr;
};

}  // namespace

// The first list of keys is written even for a component on which nothing was set, the second only
// once there is a value. A null assemblyIds and an empty bimId show the two ways an unset value is
// written.
TEST_F(CompRows, NewComponentWritesOnlyTheAlwaysKeys)
{
    CZKDBComp comp(proj);
    CZKTLJson row;
    ASSERT_TRUE(comp.SaveInfo(row));
    for (const wchar_t* key : {L"id", L"bimId", L"locationId", L"type", L"innerType", L"name", L"mainType",
                               L"subType", L"floor", L"specialty", L"groupId", L"projectId", L"code", L"dir",
                               L"system", L"dataVersion", L"assemblyIds"})
        EXPECT_TRUE(row.HasObjKey(key)) << key;
    for (const wchar_t* key : {L"index", L"subProjectIds", L"border", L"properties", L"bimProjectIds",
                               L"cimProperties", L"groupTransf", L"patchTransf"})
        EXPECT_FALSE(row.HasObjKey(key)) << key;
    EXPECT_TRUE(row[L"assemblyIds"].IsNull());
    EXPECT_EQ(row[L"bimId"].AsStr(), L"");
    EXPECT_EQ(row[L"projectId"].AsStr(), Guid(900).GetText());
    EXPECT_EQ(row[L"dataVersion"].AsInt(), 2);

    // With saving switched off, the call reports false and must leave the target row as it was,
    // here null.
    comp.SetSaveEnable(false);
    CZKTLJson untouched;
    EXPECT_FALSE(comp.SaveInfo(untouched));
    EXPECT_TRUE(untouched.IsNull());
}

// Fills the stored members, saves, loads into a second component and saves again. Comparing the
// two serialized rows covers every key at once; the direct comparisons after it guard against a
// value lost in the same way by both saves.
TEST_F(CompRows, RowRoundTripsEveryStoredMember)
{
    CZKDBComp comp(proj);
    comp.SetIndex(4);
    comp.SetBimGuid(Guid(1));
    comp.SetSubProjGuid(Guid(2));
    comp.SetLocationGuid(Guid(3));
    comp.SetType(L"墙");
    comp.SetName(L"wall 'A'");
    comp.SetFloor(L"F1");
    comp.SetCode(L"c");
    comp.SetParam(L"Param_X", L"1");
    comp.SetBimProjGuidAry({Guid(5), Guid(6)});
    comp.SetCimProperty(L"{\"k\":[1,2]}");
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    // Two unequal entries off the diagonal make the matrix asymmetric, so a transposition that is
    // missing or done twice changes the result.
    data[0][3] = 5;
    data[1][0] = 0.25;
    CZKIMTransf group;
    group.SetCADMatrixData(data);
    comp.SetGroupTransf(group);
    comp.GetAssGuidSet().insert(Guid(7));
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0), CZKIMPosition(1, 1, 0)};
    border.height = 2;
    comp.SetBorderInfo(border);
    CZKTLJson row;
    ASSERT_TRUE(comp.SaveInfo(row));
    // One sub-project makes an array of two: an empty text comes first and the GUID second.
    EXPECT_EQ(row[L"subProjectIds"].GetArySize(), 2u);
    EXPECT_EQ(row[L"subProjectIds"][0].AsStr(), L"");
    EXPECT_EQ(row[L"groupTransf"][3].AsDouble(), 0.0) << "transposed: row 0 holds the first column";
    // The 5 set at row 0, column 3 moves to row 3, column 0 by the transposition, which is element
    // 3 * 4 + 0 = 12.
    EXPECT_EQ(row[L"groupTransf"][12].AsDouble(), 5.0);

    CZKDBComp loaded(proj);
    ASSERT_TRUE(loaded.LoadInfo(row));
    CZKTLJson again;
    ASSERT_TRUE(loaded.SaveInfo(again));
    EXPECT_EQ(again.Serialize(), row.Serialize());
    EXPECT_EQ(loaded.GetGroupTransf(), group);
    EXPECT_EQ(loaded.GetSubProjGuid(), Guid(2));
}

// A member of the wrong shape leaves its default in place and does not fail the row: three numbers
// give the identity transform, and an empty cimProperties object gives an empty text.
TEST_F(CompRows, OddMembersAreSkippedNotFailed)
{
    struct Case
    {
        const wchar_t* subProjects;
        bool subProjectRead;
    };
    // Only the second element is read as the sub-project. The first case has none, and in the last
    // it is no GUID.
    const Case cases[] = {{L"[\"\"]", false}, {L"[\"\",\"0a1b2c3d-0000-4000-8000-000000000002\"]", true},
                          {L"[\"\",\"x\",\"y\"]", false}};
    for (const Case& c : cases) {
        CZKTLJson row;
        CZKTLJson::Parse(std::wstring(L"{\"id\":\"n\",\"subProjectIds\":") + c.subProjects +
                             L",\"groupTransf\":[1,2,3],\"cimProperties\":{}}",
                         row);
        CZKDBComp comp(proj);
        EXPECT_TRUE(comp.LoadInfo(row));
        EXPECT_EQ(comp.GetSubProjGuid() == Guid(2), c.subProjectRead) << c.subProjects;
        EXPECT_TRUE(comp.GetGroupTransf().identity());
        EXPECT_EQ(comp.GetCimProperty(), L"");
    }
    CZKDBComp comp(proj);
    // Text that is not JSON cannot be embedded in the row, so the key is left out while the rest
    // is still saved.
    comp.SetCimProperty(L"{not json");
    CZKTLJson row;
    ASSERT_TRUE(comp.SaveInfo(row));
    EXPECT_FALSE(row.HasObjKey(L"cimProperties"));
}

// LoadStoredText reads a row straight from its text, and LoadInfo reads the parsed row. Where the
// scan returns true, both must give equal components; where it returns false, it must have changed
// nothing, so that the caller can still take the parsed way.
TEST_F(CompRows, StoredTextReadsAsTheParsedRowOrDefersToIt)
{
    // Sixteen numbers in the stored, transposed order: the translation 5, 6.5, -7.25 stands at
    // elements 12 to 14.
    const std::string matrix = "[1,0,0,0,0,1,0,0,0,0,1,0,5,6.5,-7.25,1]";
    struct Case
    {
        std::string text;
        // True when the scan takes the text itself, false when it leaves the text to the parser. A
        // false entry need not be invalid JSON.
        bool scanned;
    };
    // Pairs mark the borders of the scan. Index 2147483647 is taken and 2147483648 is not; a
    // border number of 18446744073709551615 is taken and one more is not. A repeated unknown key
    // such as x is taken, a repeated id is not. A null cimProperties is taken, while an object,
    // array, string or boolean there is left to the parser. Members of the wrong type are taken
    // too, since the comparison covers how they are skipped. One literal is split after \x99, as
    // the hex escape would otherwise swallow the digits that follow.
    const Case cases[] = {
        {"{\"assemblyIds\":[\"0a1b2c3d-0000-4000-8000-000000000007\"],\"bimId\":\"\",\"code\":\"\",\"dataVersion\":2,"
         "\"dir\":\"\",\"floor\":\"\",\"groupId\":\"\",\"id\":\"0a1b2c3d-0000-4000-8000-000000000001\","
         "\"innerType\":\"\",\"locationId\":\"\",\"mainType\":\"\",\"name\":\"\",\"projectId\":\"p\","
         "\"specialty\":\"\",\"subType\":\"\",\"system\":\"\",\"type\":\"\"}",
         true},
        {" {\"index\":4,\"id\":\"a\",\"bimId\":\"0a1b2c3d-0000-4000-8000-000000000001\",\"locationId\":\"l\","
         "\"type\":\"\xE5\xA2\x99\",\"innerType\":\"i\",\"name\":\"wall \\\"A\\\"\\n\\u00e9\\ud83d\\ude00\\u0000x\","
         "\"mainType\":\"m\",\"subType\":\"s\",\"floor\":\"F1\",\"specialty\":\"sp\",\"groupId\":\"g\",\"code\":\"c\","
         "\"dir\":\"d\",\"system\":\"y\",\"subProjectIds\":[\"\",\"0a1b2c3d-0000-4000-8000-000000000002\"],"
         "\"height\":2,\"bottom\":-1.5,\"border\":[0,0,1,0,1,1],\"properties\":{\"b\":\"2\",\"a\":1,\"c\":{\"x\":1},"
         "\"\xE5\xA2\x99\":\"v\",\"d\":null},\"bimProjectIds\":[\"0a1b2c3d-0000-4000-8000-000000000005\",\"x\"],"
         "\"cimProperties\":null,\"groupTransf\":" +
             matrix + ",\"patchTransf\":" + matrix + "} \n",
         true},
        {"{\"id\":5,\"type\":[\"x\"],\"name\":{\"a\":\"b\"},\"assemblyIds\":\"x\",\"bimProjectIds\":[1,\"b\",[2],{}],"
         "\"subProjectIds\":[{},3],\"border\":[0,0,1,\"x\",1,1,[1]],\"height\":\"3\",\"bottom\":true,"
         "\"properties\":[\"p\"],\"groupTransf\":[1,0,0,0,0,1,0,0,0,0,1,0,\"5\",6,7,1],\"patchTransf\":[1,2]}",
         true},
        {"{\"border\":[0.1,1e-320,2.2250738585072011e-308,1234567890123456789012345678.9e2,9007199254740993,-0,"
         "-0.0,1E+2,18446744073709551615,-9223372036854775808,4.9406564584124654e-324],"
         "\"height\":1.7976931348623157e308,\"bottom\":0.30000000000000004,\"index\":-5}",
         true},
        {"{\"id\":\"0A1B2C3D-EEFF-4000-8000-00000000000A\",\"bimId\":\"none\","
         "\"locationId\":\"0a1b2c3d-0000-4000-8000-000000000003\",\"assemblyIds\":["
         "\"0a1b2c3d_0000_4000_8000_000000000007\",\"0a1b2c3d-0000-4000-8000-00000000000g\","
         "\"0a1b2c3d-0000-4000-8000-0000000000077\",\"0a1b2c3d-0000-4000-8000-00000000007\","
         "\"\xE5\xA2\x99" "1b2c3d-0000-4000-8000-000000000007\",\"0a1b2c3d-0000-4000-8000-00000000000\xC3\xA9\"]}",
         true},
        {"{\"index\":3.0}", true},
        {"{\"index\":\"3\"}", true},
        {"{\"index\":null}", true},
        {"{\"index\":2147483647}", true},
        {"{\"index\":-2147483648}", true},
        {"{\"index\":1e30}", true},
        {"{\"projectId\":\"p\",\"dataVersion\":2,\"x\":{\"y\":[1,{\"z\":2}]},\"x\":1,\"id\":\"a\"}", true},
        {"{}", true},
        {"{\"border\":[1,2],\"height\":-1}", true},
        {"{\"border\":[1,2,3,4,5,6],\"height\":-1}", true},
        {"{\"subProjectIds\":[\"\",7]}", true},
        {"", false},
        {"{", false},
        {"[1]", false},
        {"\"text\"", false},
        {"5", false},
        {"null", false},
        {"{\"id\":\"a\",\"id\":\"b\"}", false},
        {"{\"properties\":{\"k\":\"1\",\"k\":\"2\"}}", false},
        {"{\"properties\":{\"k\\u0000a\":\"1\",\"k\\u0000b\":\"2\"}}", false},
        {"{\"cimProperties\":{\"k\":1}}", false},
        {"{\"cimProperties\":{}}", false},
        {"{\"cimProperties\":[]}", false},
        {"{\"cimProperties\":\"s\"}", false},
        {"{\"cimProperties\":true}", false},
        {"{\"index\":2147483648}", false},
        {"{\"border\":[0,0,1,0,1,123456789012345678901234567890]}", false},
        {"{\"border\":[0,0,1,0,1,18446744073709551616]}", false},
        {"{\"border\":[0,0,1,0,1,1e400]}", false},
        {"{\"border\":[0,0,1,0,1,-9223372036854775809]}", false},
        {"{\"index\":-2147483649}", false},
        {"{\"name\":\"\\ud800\"}", false},
        {"{\"name\":\"\\udc00x\"}", false},
        {"{\"name\":\"\xFF\"}", false},
        {"{\"name\":\"\xED\xA0\x80\"}", false},
        {"{\"id\":\"a\"} x", false},
        {"{\"name\":\"a\tb\"}", false},
        {"{\"index\":01}", false},
        {"{\"height\":NaN}", false},
        {"{\"id\":\"a\",}", false},
        {"{\"id\":\"a\"/* c */}", false},
    };
    for (const Case& c : cases) {
        CZKDBComp parsed(proj);
        // Rows that are not valid JSON pass here too, so LoadInfo must return true for whatever
        // ParseRowText makes of them.
        ASSERT_TRUE(parsed.LoadInfo(CZKDBDataStore::ParseRowText(c.text)));
        CZKDBComp scanned(proj);
        // Taken before the scan, as the state to which a refused text must leave the component
        // equal. A scan that stored some members before giving up would show up here.
        const std::string untouched = ZKSmartDB::testing::CompSnapshot(scanned);
        EXPECT_EQ(scanned.LoadStoredText(c.text), c.scanned) << c.text;
        if (c.scanned)
            EXPECT_EQ(ZKSmartDB::testing::CompSnapshot(scanned), ZKSmartDB::testing::CompSnapshot(parsed)) << c.text;
        else
            EXPECT_EQ(ZKSmartDB::testing::CompSnapshot(scanned), untouched) << c.text;
    }
}

// The values are given as name, value, unit and group. Each one that is empty is left out of the
// saved object, so "height" has no group and "fire" has neither name nor unit. Without properties
// the save returns false.
TEST_F(CompRows, BimRowSkipsEmptyTexts)
{
    CZKDBComp comp(proj);
    CZKTLJson none;
    EXPECT_FALSE(comp.SaveBimProperty(none)) << "no BIM properties";
    comp.SetBimPropMap({{L"height", {L"Height", L"3.2", L"m", L""}}, {L"fire", {L"", L"A1", L"", L"Safety"}}});
    CZKTLJson row;
    ASSERT_TRUE(comp.SaveBimProperty(row));
    EXPECT_EQ(row[L"bimProperties"][L"height"].Serialize(), L"{\"name\":\"Height\",\"unit\":\"m\",\"value\":\"3.2\"}");
    EXPECT_EQ(row[L"bimProperties"][L"fire"].Serialize(), L"{\"group\":\"Safety\",\"value\":\"A1\"}");
    EXPECT_EQ(row[L"projectId"].AsStr(), Guid(900).GetText());
}

// Follows the flag of one row. It starts as created, is made clean by a row written as the
// server's, must stay clean through calls that report nothing, and becomes changed by a setter
// that does report.
TEST_F(CompRows, SettersReportOnlyWhatTheyChange)
{
    IZKDBComp* comp = mgr->CreateComp(proj);
    ASSERT_TRUE(mgr->SaveChange());
    const std::string guid = Text(comp->GetGuid());
    ASSERT_EQ(fake::StoreFlags(StoreFile(KIND_COMP), "zkdb_comp")[guid], FLAG_CREATED);

    // A clean row from the server, then edits that report or do not.
    CZKTLJson server;
    // The component's own row, given a version, is written back as if the server had sent it. That
    // clears the created flag, without which the later checks could not tell a reported edit from
    // the first save.
    ASSERT_TRUE(Comp(comp)->SaveInfo(server));
    server[L"version"] = 3;
    ASSERT_TRUE(proj->GetDataStore()->WriteServerRow(KIND_COMP, server));
    // Drops the component in memory, so the next load has to take it from the store.
    Reopen();
    EXPECT_EQ(mgr->LoadComp(Guid(0), proj), nullptr) << "offline, an unknown GUID may be the server's";
    SZKFTGuid id;
    id.SetText(CZKTLStrTool::CvtUtf8ToWStr(guid));
    IZKDBComp* clean = mgr->LoadComp(id, proj);
    ASSERT_NE(clean, nullptr);
    // None of these four calls may mark the row: an empty parameter name, a parameter that is not
    // there, clearing when there are none, and the visibility.
    clean->SetParam(L"", L"ignored");
    clean->RemoveParam(L"absent");
    clean->ClearParam();
    clean->SetVisible(false);
    ASSERT_TRUE(mgr->SaveChange());
    EXPECT_EQ(fake::StoreFlags(StoreFile(KIND_COMP), "zkdb_comp")[guid], FLAG_CLEAN) << "nothing reported";
    // The name is set to the value it already has, so the changed flag comes from the call itself
    // and not from a difference.
    clean->SetName(clean->GetName());
    ASSERT_TRUE(mgr->SaveChange());
    EXPECT_EQ(fake::StoreFlags(StoreFile(KIND_COMP), "zkdb_comp")[guid], FLAG_CHANGED) << "a setter reports even without a change";
}

// Three components take different ways to one save: one is kept, one is removed, and one is
// removed and recovered. The kept one is then reloaded, removed and saved again to show what
// removal does to a row that is already stored.
TEST_F(CompRows, CreateChangeRemoveRecoverAndReloadThroughTheStore)
{
    IZKDBComp* kept = mgr->CreateComp(proj);
    IZKDBComp* dropped = mgr->CreateComp(proj);
    IZKDBComp* recovered = mgr->CreateComp(proj);
    kept->SetName(L"kept");
    Comp(kept)->SetBimPropMap({{L"k", {L"Key", L"1", L"", L""}}});
    recovered->SetName(L"recovered");
    mgr->RemoveComp(dropped->GetGuid());
    mgr->RemoveComp(recovered->GetGuid());
    EXPECT_EQ(mgr->GetComp(recovered->GetGuid()), nullptr);
    EXPECT_TRUE(mgr->RecoverComp(recovered->GetGuid()));
    // The GUIDs are copied before the save, and the component pointers are not used after it.
    // Until then the removed component can still be read.
    const SZKFTGuid keptGuid = kept->GetGuid(), droppedGuid = dropped->GetGuid(),
                    recoveredGuid = recovered->GetGuid();
    ASSERT_TRUE(mgr->SaveChange());

    auto flags = fake::StoreFlags(StoreFile(KIND_COMP), "zkdb_comp");
    EXPECT_EQ(flags[Text(keptGuid)], FLAG_CREATED);
    EXPECT_EQ(flags[Text(recoveredGuid)], FLAG_CREATED);
    // count and not operator[], which would insert the GUID that is being looked for.
    EXPECT_EQ(flags.count(Text(droppedGuid)), 0u) << "a created row removed before its save is never written";
    // BIM properties lie in a store of their own with their own flags, so the same GUID is checked
    // there too.
    EXPECT_EQ(fake::StoreFlags(StoreFile(KIND_BIMPROP), "zkdb_bimprop")[Text(keptGuid)], FLAG_CREATED);

    Reopen();
    IZKDBComp* reloaded = mgr->LoadComp(keptGuid, proj);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetName(), L"kept");
    BimPropertyMap properties;
    // The project was reopened, so the value must have come from the store.
    ASSERT_TRUE(reloaded->LoadBimProperty(properties));
    EXPECT_EQ(properties[L"k"].value, L"1");
    mgr->RemoveComp(keptGuid);
    ASSERT_TRUE(mgr->SaveChange());
    flags = fake::StoreFlags(StoreFile(KIND_COMP), "zkdb_comp");
    // Unlike the dropped component, this row had been saved. It therefore stays in the store under
    // the removed flag, while ReadRow below no longer gives it out.
    EXPECT_EQ(flags[Text(keptGuid)], FLAG_REMOVED);
    Reopen();
    CZKTLJson row;
    EXPECT_FALSE(proj->GetDataStore()->ReadRow(KIND_COMP, keptGuid, row));
}

// The project is moved by 100 along x, so a value that misses the project transform, or gets it
// twice, is off by a multiple of 100.
TEST_F(CompRows, DerivedTransformsFollowTheirDrawers)
{
    CZKIMTransf projMove;
    {
        ZKIM::GeometryPrimitiveResource::TSMatrixData data;
        data[0][3] = 100;
        projMove.SetCADMatrixData(data);
    }
    proj->SetTransf(projMove);
    IZKDBComp* loose = mgr->CreateComp(proj);
    EXPECT_EQ(loose->GetTransf(), projMove) << "without a live assembly: the project transform";
    ZKSmartPyramid::SZKTLBorderInfo border;
    // A border needs more than two points. The getter is given the same variable, so its return
    // value and not the variable's content tells whether there is a border.
    border.border = {CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0)};
    border.height = 1;
    loose->SetBorderInfo(border);
    EXPECT_FALSE(loose->GetBorderInfo(border)) << "two points are no border";

    ZKSmartPyramid::SZKTLVectorInfo line;
    line.type = ZKSmartPyramid::SZKTLVectorInfo::kLine;
    // One point makes no line, so the getter must report none.
    line.points = {CZKIMPosition(100, 0, 0)};
    loose->SetVectorInfo(line);
    EXPECT_FALSE(loose->GetVectorInfo(line));
    // With the project moved by 100, these scene points lie at 0 and 1 in the project's own frame.
    // Reading must add the 100 again to give 101 for the second.
    line.points = {CZKIMPosition(100, 0, 0), CZKIMPosition(101, 0, 0)};
    loose->SetVectorInfo(line);
    ZKSmartPyramid::SZKTLVectorInfo out;
    ASSERT_TRUE(loose->GetVectorInfo(out));
    EXPECT_EQ(out.points[1], CZKIMPosition(101, 0, 0)) << "kept in the project's frame, given in the scene";
}

// Puts a BIM row on the test service by way of net_ and then connects the manager under test to
// the same service. The project and the row are in place before the login, so a fetch made
// afterwards can find them.
class CompBimFetch : public fake::CloudClientTest
{
protected:
    // The service knows the project and the BIM row of `source`, which the
    // local store lacks; the project manager is logged in to it.
    void ServeBimRow(CZKDBProjMgr& mgr, const SZKFTGuid& projGuid, CZKDBComp& source)
    {
        // The properties are set on the source component only to produce the row. Nothing is saved
        // locally, so a load by this GUID has to ask the service.
        source.SetBimPropMap({{L"area", {L"Area", L"12", L"m2", L""}}});
        CZKTLJson row;
        ASSERT_TRUE(source.SaveBimProperty(row));
        CZKTLJson projects;
        // AryPushBack gives access to the new element, so the lines below fill the array itself.
        CZKTLJson project = projects.AryPushBack();
        project[L"id"] = projGuid.GetText();
        project[L"type"] = L"CIM";
        project[L"name"] = L"Harbour";
        ASSERT_EQ(net_.BatchInsertKind(projects, L"project", nullptr).get(), L"");
        CZKTLJson batch;
        batch.AryPushBack() = row;
        ASSERT_EQ(net_.BatchInsertKind(batch, L"component/bimProperties", nullptr).get(), L"");

        ASSERT_TRUE(mgr.GetNetAccess()->AccessUrl(fake::Wide(server_.Url())));
        mgr.GetNetAccess()->SetReqPrex(L"/v1.0/service");
        mgr.GetNetAccess()->LoginByToken(fake::Wide(demoToken));
    }
};

// Covers the ways a BIM load can end: too slow, fetched, no row on the service, taken from the
// local store, and not to be had at all. The order matters, as the later steps rest on what the
// earlier fetch has stored.
TEST_F(CompBimFetch, FetchesAMissingRowAndBoundsTheWait)
{
    TempDir temp;
    CZKDBProjMgr mgr;
    mgr.SetUpdateOnOpen(false);
    auto* proj = static_cast<CZKDBProj*>(mgr.CreateProj(Guid(901), L"bim", L"CIM", {}, temp.wide()));
    ASSERT_NE(proj, nullptr);
    CZKDBComp source(proj);
    ServeBimRow(mgr, Guid(901), source);

    CZKDBComp slow(proj);
    slow.SetGuid(source.GetGuid());
    // Delays one find request by 1500 ms, far beyond the 100 ms wait set next. It must be armed
    // before the first load, which uses it up.
    ArmFault("{\"method\":\"GET\",\"pathPrefix\":\"/v1.0/service/bp/component/bimProperties/find\","
             "\"count\":1,\"delayMs\":1500}");
    CZKDBComp::SetBimFetchWait(std::chrono::milliseconds(100));
    BimPropertyMap properties;
    EXPECT_FALSE(slow.LoadBimProperty(properties)) << "the editing thread is not held for the whole fetch";
    // The wait is static and not tied to slow, so the longer limit also holds for the components
    // below. The second call can then outlast the rest of the delay.
    CZKDBComp::SetBimFetchWait(std::chrono::seconds(20));
    ASSERT_TRUE(slow.LoadBimProperty(properties)) << "the fetch that went on is taken";
    EXPECT_EQ(properties[L"area"].unit, L"m2");

    CZKDBComp without(proj);
    EXPECT_FALSE(without.LoadBimProperty(properties)) << "the service has no row for it";
    // Marked after the first refusal, which may have asked the service, so only the requests of
    // the second call are counted.
    Mark();
    EXPECT_FALSE(without.LoadBimProperty(properties));
    EXPECT_EQ(RequestsSinceMark().size(), 0u) << "a component without a row is not asked for again";

    // A new component with the same GUID has nothing fetched in memory. With the token emptied as
    // well, the row can only come from the store.
    CZKDBComp cached(proj);
    cached.SetGuid(source.GetGuid());
    mgr.GetNetAccess()->LoginByToken(L"");
    ASSERT_TRUE(cached.LoadBimProperty(properties)) << "the fetched row is in the local store";
    CZKDBComp unknown(proj);
    EXPECT_FALSE(unknown.LoadBimProperty(properties)) << "neither local nor obtainable";
}

// Once the whole kind has been downloaded, a row that is absent locally is known to be absent on
// the service too, so even a component without one gets its answer with no request.
TEST_F(CompBimFetch, AStoreHoldingTheServicesRowsAsksNothingForAComponentWithout)
{
    TempDir temp;
    CZKDBProjMgr mgr;
    mgr.SetUpdateOnOpen(false);
    auto* proj = static_cast<CZKDBProj*>(mgr.CreateProj(Guid(902), L"bim", L"CIM", {}, temp.wide()));
    ASSERT_NE(proj, nullptr);
    CZKDBComp source(proj);
    ServeBimRow(mgr, Guid(902), source);
    ASSERT_TRUE(proj->GetDataStore()->DownloadKind(KIND_BIMPROP));

    // Set after the download, whose own requests must not be counted. Both loads below fall under
    // the final check for zero requests.
    Mark();
    CZKDBComp known(proj);
    known.SetGuid(source.GetGuid());
    BimPropertyMap properties;
    ASSERT_TRUE(known.LoadBimProperty(properties)) << "the row came down with the kind";
    EXPECT_EQ(properties[L"area"].value, L"12");
    CZKDBComp without(proj);
    EXPECT_FALSE(without.LoadBimProperty(properties)) << "the service has no row for it either";
    EXPECT_EQ(RequestsSinceMark().size(), 0u) << "nothing is asked of the service";
}
