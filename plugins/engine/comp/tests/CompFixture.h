#pragma once

// One headless engine for the program and, per test, a fresh project manager
// of the model database on it, a project in a fresh folder, the engine scene
// plug-in's project manager as a fake registered in the framework, and a
// component manager with a recording observer.
#include <gtest/gtest.h>

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"

namespace ZKSmartDB {
class CZKDBMod;
}

namespace CompTest {

using QORA::UNIGINE::CNWCompMgr;
using QORA::UNIGINE::IComp;
using QORA::UNIGINE::ICompObserver;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;


// Every notification as one line: "Name(first argument|list)".
class RecordingObserver : public ICompObserver {
public:
    void OnCompAdded(const QString& p, const QStringList& g) override { Add("Added", p, g); }
    void OnCompsCloned(const QString& p, const QStringList& g) override { Add("Cloned", p, g); }
    void OnCompsRemoved(const QString& p, const QStringList& g) override { Add("Removed", p, g); }
    void OnBimProjBound(const QString& p, const QStringList& g) override { Add("BimBound", p, g); }
    void OnBimProjsUnbound(const QString& p, const QStringList& g) override { Add("BimUnbound", p, g); }
    void OnCompsWithdrawn(const QString& p, const QStringList& g) override { Add("Withdrawn", p, g); }
    void OnCompsRecovered(const QString& p, const QStringList& g) override { Add("Recovered", p, g); }
    void OnTypeChanged(const QString& v, const QStringList& g) override { Add("Type", v, g); }
    void OnNameChanged(const QString& v, const QStringList& g) override { Add("Name", v, g); }
    void OnGroupIdChanged(const QString& v, const QStringList& g) override { Add("GroupId", v, g); }
    void OnParamChanged(const QString& k, const QString& v, const QStringList& g) override
    {
        Add("Param", k + "=" + v, g);
    }
    void OnVisibleChanged(bool v, const QStringList& g) override { Add("Visible", v ? "1" : "0", g); }
    void OnSubProjGuidChanged(const QString& v, const QStringList& g) override { Add("SubProj", v, g); }
    void OnFloorChanged(const QString& v, const QStringList& g) override { Add("Floor", v, g); }
    void OnSpecialtyChanged(const QString& v, const QStringList& g) override { Add("Specialty", v, g); }
    void OnLocationGuidChanged(const QString& v, const QStringList& g) override { Add("Location", v, g); }
    void OnDummyParentChanged(const QString& v, const QStringList& g) override { Add("DummyParent", v, g); }
    void OnTransfChanged(const QStringList& g, bool before) override { Add("Transf", before ? "1" : "0", g); }
    void OnCompsTransfApplied(const QStringList& g) override { Add("TransfApplied", "", g); }
    void OnZkgCompsImported(const QString& p, const QStringList& g) override { Add("ZkgImported", p, g); }

    // The lines so far, emptied.
    QStringList Take();

private:
    void Add(const char* name, const QString& first, const QStringList& guids);
    QStringList m_lines;
};

class CompFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // A project of the database, opened and recorded with the project manager.
    ZKSmartDB::IZKDBProj* AddProject(int n, const wchar_t* type = L"CIM");
    // A component of the project with the given texts; empty texts are left unset.
    ZKSmartDB::IZKDBComp* AddDbComp(ZKSmartDB::IZKDBProj* project, int n, const QString& type = {},
                                    const QString& groupId = {}, const QString& children = {});
    QString Text(int n) const;
    QString ProjGuid() const;
    IComp* Comp(int n) { return mgr->GetComp(Text(n)); }
    // The scene objects that draw the component.
    std::vector<ZKSmartDB::CZKDBMod*> ModsOf(IComp* comp);
    // Runs frames until the scene object's assembly is built (ten seconds at
    // most); the number of engine nodes that then show it.
    std::size_t ShownNodes(ZKSmartDB::CZKDBMod* mod);
    // The GUID texts of the components, in list order.
    static QStringList Guids(const QList<IComp*>& comps);

    TempDir temp{"comp-manager"};
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
    ZKSmartDB::IZKDBProj* project = nullptr;
    static FakeUnigineProjectMgr* projectMgr;
    std::unique_ptr<CNWCompMgr> mgr;
    RecordingObserver observer;
};

}  // namespace CompTest
