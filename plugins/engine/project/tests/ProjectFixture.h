#pragma once

// One headless engine for the program and, per test, a fresh model database
// on it, the component manager and the project manager registered with the
// framework, and projects in a fresh folder.
#include <gtest/gtest.h>

#include <QStringList>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/project/CUnigineProjectMgr.h"
#include "testing/TempDir.h"

namespace ProjectTest {

using QORA::UNIGINE::IProjectObserver;
using QORA::UNIGINE::IServerProjectModel;

// Every notification as "Name(arguments)".
class RecordingProjectObserver : public IProjectObserver {
public:
    void OnModelAdded(const QString& p, const QString& m) override { lines.append("Added(" + p + "," + m + ")"); }
    void OnModelRemoved(const QString& p, const QString& m) override { lines.append("Removed(" + p + "," + m + ")"); }
    void OnProjectLoaded(const QString& p) override { lines.append("Loaded(" + p + ")"); }
    void OnZkgModelImported(const QString& p) override { lines.append("Zkg(" + p + ")"); }
    QStringList lines;
};

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A project of the database, not recorded with the project manager; its
    // components get the types given, in order, and are saved.
    ZKSmartDB::IZKDBProj* AddDbProject(int n, const wchar_t* type, const QStringList& compTypes = {});
    static QString Text(int n);
    // The folder the projects lie in.
    QString Root() const { return QString::fromStdWString(temp.wide()); }
    QORA::UNIGINE::CUnigineProjectMgr& Mgr() { return *m_mgr; }
    QSharedPointer<IServerProjectModel> Record(int n);
    // Waits for the project's load to end.
    bool LoadEnded(int n);

    TempDir temp{"project-manager"};
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
    RecordingProjectObserver observer;

private:
    QORA::UNIGINE::CUnigineProjectMgr* m_mgr = nullptr;
};

}  // namespace ProjectTest
