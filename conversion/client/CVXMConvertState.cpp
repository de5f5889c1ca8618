/*
 * Holds the observable state of one conversion for display. Each setter returns early when the
 * value is unchanged, so bindings are re-evaluated only on a real change.
 */
#include "conversion/client/CVXMConvertState.h"

#include "conversion/protocol/ConvertProtocol.h"

namespace VXMConvertCommon {

namespace {

using Protocol = ConvertProtocol::ConvertState;
using State = CVXMConvertState::ConvertState;
// Both enums are converted through plain int, so their numbers must agree; a state added to one
// enum alone shifts its StateCount and stops the build here.
static_assert(int(State::Waiting) == int(Protocol::Waiting) && int(State::Converting) == int(Protocol::Converting) &&
                  int(State::Converted) == int(Protocol::Converted) &&
                  int(State::ConvertFailed) == int(Protocol::ConvertFailed) &&
                  int(State::StateCount) == int(Protocol::StateCount),
              "the state object shows the protocol's values");

}  // namespace

CVXMConvertState::CVXMConvertState(QObject* parent) : QObject(parent) {
}

void CVXMConvertState::setName(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    emit nameChanged();
}

// The new value is stored before the signal, so a slot reading the property back sees it.
void CVXMConvertState::setConvertState(ConvertState convertState) {
    if (convertState == m_convertState) return;
    m_convertState = convertState;
    emit convertStateChanged();
}

void CVXMConvertState::setIsLevelModel(bool isLevelModel) {
    if (isLevelModel == m_isLevelModel) return;
    m_isLevelModel = isLevelModel;
    emit isLevelModelChanged();
}

}  // namespace VXMConvertCommon
