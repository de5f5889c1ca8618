#pragma once

// A generated database project of 300 components (20 folders of 14 members, in
// reverse "UiOrder") with a bound BIM project, the engine plug-in's component and
// project managers over it and the editor component manager, all registered once
// for the program and refilled by every test.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStringList>

#include <memory>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << '[' << list.join(", ").toStdString() << ']'; }

namespace CompTreeTest {

using QORA::UNIGINE::IComp;

constexpr int kFolders = 20;
constexpr int kMembersPerFolder = 14;

// While recording, the fly commands the trees run ("FLYTOCOMP", "FLYTOVXMPROJCENTER",
// "MOVETOVXMSCREENVIEWPORT") go, as "name parameter" in order, to TreeCommands().
void RecordTreeCommands(bool on);
QStringList& TreeCommands();

class CompTreeFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // GUID text of test component n.
    static QString Text(int n);
    // The folder f (0-based) and its member m.
    static int FolderNo(int f) { return 1000 + f; }
    static int MemberNo(int f, int m) { return 2000 + f * 100 + m; }
    IComp* Comp(int n) { return comps->GetComp(Text(n)); }
    // A new component of the main project, top level.
    IComp* AddComp(int n, const QString& name, const QString& innerType = {});
    // A component of a GIS kind: the type (also the inner type of regions and holes), its row and running number.
    ZKSmartDB::IZKDBComp* GisComp(int n, const QString& name, const QString& type, int order,
                                  const QString& index = {});
    QString ProjGuid() const;
    QString BimGuid() const;
    // Reloads the wrappers after database changes made directly.
    void ReloadComps();
    // Saves, drops every wrapper and the database's project manager, and opens the project anew.
    void Reopen();
    QList<IComp*> AllComps();
    // The tree of the model as lines "depth-name", row order.
    static QStringList TreeLines(QStandardItemModel& model);

    TempDir temp{"editor-comptree"};
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
    ZKSmartDB::IZKDBProj* project = nullptr;
    ZKSmartDB::IZKDBProj* bim = nullptr;
    QString bimGuid;
    QStringList added;
    QStringList deleted;
    QStringList questions;
    bool answer = false;

    static CompTest::FakeUnigineProjectMgr* projects;
    static QORA::UNIGINE::CNWCompMgr* comps;
    static Terrix::CCompMgr* editorComps;
};

// The fixture with the component tree built and handed to the editor component manager.
class ShownTreeFixture : public CompTreeFixture {
protected:
    void SetUp() override;

    NWUTILITY::CTreeModel model;
    QItemSelectionModel selection{&model};
};

}  // namespace CompTreeTest
