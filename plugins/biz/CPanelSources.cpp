/*
 * Passes values between two panels and the engine's view parameters. The context manager is looked
 * up anew for each read and write; without it reads give 0 and writes do nothing. The weather
 * source keeps no state of its own, while the roam source remembers its mode and VR choice and
 * reports those.
 */
#include "plugins/biz/CPanelSources.h"

#include <QMap>
#include <QString>

#include <iterator>

#include "plugins/biz/BizLookup.h"
#include "plugins/engine/context/IUnigineContextMgr.h"

namespace BIZHUB {

namespace {

using QORA::UNIGINE::IUnigineContextMgr;

// The engine's roam mode for each mode of the panel.
constexpr int kRoamModes[] = {0, 1, 2, 3, 5};

double ViewParam(int kind) {
    auto* context = FindMgr<IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
    return context ? context->GetViewParam(kind).toDouble() : 0.0;
}

void SetViewParam(int kind, double value) {
    // Values travel as text with six significant digits, so 0.123456789 is passed on as 0.123457.
    if (auto* context = FindMgr<IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName))
        context->SetViewParam(kind, QString::number(value, 'g', 6));
}

}  // namespace

double CWeatherSource::Sun() const {
    return ViewParam(IUnigineContextMgr::DayTime);
}
double CWeatherSource::Cloud() const {
    return ViewParam(IUnigineContextMgr::Cloud);
}
double CWeatherSource::Wind() const {
    return ViewParam(IUnigineContextMgr::Wind);
}
double CWeatherSource::Rain() const {
    return ViewParam(IUnigineContextMgr::Rain);
}

void CWeatherSource::SetSCValue(const QString& headerText, double value) {
    static const QMap<QString, int> kinds{{QStringLiteral("日照"), IUnigineContextMgr::DayTime},
                                          {QStringLiteral("云层"), IUnigineContextMgr::Cloud},
                                          {QStringLiteral("风"), IUnigineContextMgr::Wind},
                                          {QStringLiteral("雨"), IUnigineContextMgr::Rain}};
    // The test is needed because value() returns 0 for an unknown text, which could be taken for a
    // real parameter kind.
    if (kinds.contains(headerText)) SetViewParam(kinds.value(headerText), value);
}

double CRoamSource::Speed() const {
    return ViewParam(IUnigineContextMgr::MoveSpeed);
}

void CRoamSource::SetWanderMode(int index, const QString& text) {
    Q_UNUSED(text);
    // The last panel mode, 4, maps to engine mode 5; an index of -1 or 5 changes nothing and emits
    // no signal.
    if (index < 0 || index >= int(std::size(kRoamModes))) return;
    m_mode = index;
    if (auto* context = FindMgr<IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName))
        context->SetRoamMode(kRoamModes[index]);
    emit wanderModeChanged();
}

void CRoamSource::SetVr(bool on) {
    m_vr = on;
    emit vrChanged();
}

void CRoamSource::SetSpeed(double value) {
    SetViewParam(IUnigineContextMgr::MoveSpeed, value);
}

}  // namespace BIZHUB
