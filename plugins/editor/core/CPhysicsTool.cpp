/*
 * Passes the roam settings on to the engine's context manager and keeps them in a JSON file. The
 * setters for mode, speed and outline do the same things: hand the value to the engine if there is
 * one, remember it, announce it and rewrite the whole file. The constructor runs these setters
 * through load(). The headset state stays out of the file.
 */
#include "plugins/editor/core/CPhysicsTool.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace Terrix {

namespace {

const char* const kConfigFile = "./RoamConfig.json";
// View parameter of the context manager that is the engine's move speed.
constexpr int kMoveSpeedParam = 4;
constexpr double kMaxEngineSpeed = 16.0;

// The squared curve gives finer steps at low speeds: 0.5 becomes 16 x 0.25 = 4, and 1 becomes 16.
QString EngineSpeedText(double speed) {
    return QString::number(kMaxEngineSpeed * speed * speed, 'g', 6);
}

}  // namespace

CPhysicsTool::CPhysicsTool() {
    load();
}

void CPhysicsTool::setWanderMode(int mode) {
    m_wanderMode = mode;
    emit wanderModeChanged();
    if (QORA::UNIGINE::IUnigineContextMgr* context = BIZHUB::FindContextMgr()) context->SetRoamMode(mode);
    // speed() reads the engine and not m_speed, so its value is announced again once the mode has
    // been passed on.
    emit speedChanged();
    save();
}

// Undoes EngineSpeedText: an engine speed of 4 gives sqrt(4) x 0.25 = 0.5. The clamp keeps
// negative values from the root and the result between 0 and 1.
double CPhysicsTool::speed() const {
    QORA::UNIGINE::IUnigineContextMgr* context = BIZHUB::FindContextMgr();
    const double engine = context ? context->GetViewParam(kMoveSpeedParam).toDouble() : 0.0;
    return std::sqrt(std::clamp(engine, 0.0, kMaxEngineSpeed)) * 0.25;
}

void CPhysicsTool::setSpeed(double speed) {
    if (QORA::UNIGINE::IUnigineContextMgr* context = BIZHUB::FindContextMgr())
        context->SetViewParam(kMoveSpeedParam, EngineSpeedText(speed));
    m_speed = speed;
    emit speedChanged();
    save();
}

void CPhysicsTool::setEnableOutline(bool enable) {
    if (QORA::UNIGINE::IUnigineContextMgr* context = BIZHUB::FindContextMgr()) context->SetOutlineEnable(enable);
    m_outline = enable;
    emit enableOutlineChanged();
    save();
}

void CPhysicsTool::SetVr(QVariant val) {
    m_vr = val.toBool();
    emit vrChanged();
    QORA::UNIGINE::IUnigineContextMgr* context = BIZHUB::FindContextMgr();
    ZKSmartUnigine::IZKUNContext* engine = context ? context->GetEngineContext() : nullptr;
    const bool done = engine && engine->GetEngineMgr()->EnableVR(m_vr);
    // Only a failed start goes on to the reset and the tip; switching off ends here whatever the
    // engine answered.
    if (done || !m_vr) return;
    m_vr = false;
    emit vrChanged();
    if (BIZHUB::IMessageBoxMgr* boxes = MessageBoxes())
        boxes->ShowTip(QStringLiteral("提示"), QStringLiteral("VR头盔无法启动：没有可用的VR运行环境"));
}

// Each value is applied and saved in turn, as if the user had set it.
void CPhysicsTool::load() {
    QFile file(QString::fromLatin1(kConfigFile));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isNull()) return;
    // The setters below write this same file through save(), so it has to be read completely and
    // closed first.
    file.close();
    const QJsonObject config = document.object();
    setWanderMode(config.value(QStringLiteral("roam")).toInt());
    setSpeed(config.value(QStringLiteral("speed")).toDouble());
    setEnableOutline(config.value(QStringLiteral("enable_outline")).toInt() != 0);
}

void CPhysicsTool::save() const {
    QFile file(QString::fromLatin1(kConfigFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const QJsonObject config{{"roam", m_wanderMode}, {"speed", m_speed}, {"enable_outline", m_outline ? 1 : 0}};
    file.write(QJsonDocument(config).toJson(QJsonDocument::Indented));
}

}  // namespace Terrix
