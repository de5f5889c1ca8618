/*
 * Answers project questions by GUID for the pages and QML. Lists of projects come from the project
 * manager, names and values from the project's model, and the code and department from the
 * database project behind that model. The models are looked up at each call and not opened for it,
 * so a project that is not held gives an empty answer.
 */
#include "plugins/editor/core/web/ProjectObject.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVector>

#include <string>
#include <vector>

#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

// The database project of a held project; null without one.
ZKSmartDB::IZKDBProj* dbProjectOf(const QString& projGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    // The model handle is released on return, so callers use this pointer at once and do not store
    // it.
    return model ? model->GetProject() : nullptr;
}

// A key of the project's extended attributes, a JSON object text; empty when it is none.
QString extendedAttr(const QString& projGuid, const char* key) {
    ZKSmartDB::IZKDBProj* project = dbProjectOf(projGuid);
    if (!project) return {};
    const QByteArray text = QString::fromStdWString(project->GetParam(L"Pa_ExtendedAttr")).toUtf8();
    const QJsonValue value = QJsonDocument::fromJson(text).object().value(QLatin1String(key));
    // A string is taken as it is, and a number is turned into text, so {"deptId":7} gives "7". A
    // missing key, an array or an object gives empty text.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

}  // namespace

QStringList ProjectObject::getAllProjectList() {
    QStringList guids;
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->GetProjectGuids(guids);
    return guids;
}

QStringList ProjectObject::getAllOpenedProject() {
    QVector<QString> loaded;
    if (QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr()) projects->GetLoadedGuids(loaded);
    return QStringList(loaded.begin(), loaded.end());
}

QStringList ProjectObject::getAllVXMProj(const QString& projGuid) {
    QStringList guids;
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    if (!model) return guids;
    std::vector<std::wstring> bimGuids;
    model->GetBimProjectGuids(bimGuids);
    // The model speaks std::wstring, while the pages need a QStringList.
    for (const std::wstring& guid : bimGuids) guids << QString::fromStdWString(guid);
    return guids;
}

// The engine plug-in's first loaded main project stands for the bottom of the
// business framework's open-project stack.
QString ProjectObject::getMainProject() {
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    if (!projects) return {};
    QStringList mains;
    projects->GetMainProjects(mains);
    QVector<QString> loaded;
    projects->GetLoadedGuids(loaded);
    // The order of the loaded list decides, not that of the main projects: loaded [B, A] with
    // mains [C, A] gives A. A main project that is not loaded is never returned.
    for (const QString& guid : loaded)
        if (mains.contains(guid)) return guid;
    return {};
}

QString ProjectObject::getProjectType(const QString& projGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    return model ? model->GetType() : QString();
}

QString ProjectObject::getProjectName(const QString& projGuid) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    return model ? model->GetName() : QString();
}

QString ProjectObject::getDeptId(const QString& projGuid) { return extendedAttr(projGuid, "deptId"); }

QString ProjectObject::getDeptName(const QString& projGuid) { return extendedAttr(projGuid, "deptName"); }

// The code is a field of the database project itself and not a key of the extended attributes.
QString ProjectObject::getIotCode(const QString& projGuid) {
    ZKSmartDB::IZKDBProj* project = dbProjectOf(projGuid);
    return project ? QString::fromStdWString(project->GetCode()) : QString();
}

QString ProjectObject::getValue(const QString& projGuid, const QString& key) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    return model ? model->GetValue(key.toStdWString()) : QString();
}

bool ProjectObject::setValue(const QString& projGuid, const QString& key, const QString& value) {
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> model = FindProjectModel(projGuid);
    if (!model) return false;
    // SetValue returns nothing, so the true below only says that the project was held.
    model->SetValue(key.toStdWString(), value);
    return true;
}

}  // namespace Terrix
