#include "plugins/biz/CompMementos.h"

#include <QMap>
#include <QStringList>

#include "plugins/biz/EngineLookup.h"

namespace BIZHUB {

namespace {

QStringList GuidList(const std::list<std::wstring>& guids) {
    QStringList list;
    for (const std::wstring& guid : guids) list.append(QString::fromStdWString(guid));
    return list;
}

// Takes the components out (recoverably) or brings them back; false for another kind of step.
template <class M>
bool WithdrawOrRecover(QORA::IMemento* memento, bool withdraw) {
    auto* step = dynamic_cast<M*>(memento);
    if (!step) return false;
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!comps || step->guids.empty()) return true;
    if (withdraw)
        comps->WithdrawComps(GuidList(step->guids), true);
    else
        comps->RecoverComps(GuidList(step->guids), true);
    return true;
}

// Puts the held transforms in place and keeps the ones replaced for the next swap.
bool SwapTransforms(QORA::IMemento* memento) {
    auto* step = dynamic_cast<CTransformMemento*>(memento);
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!step || !comps) return false;
    CompTransforms replaced;
    QMap<QString, ZKIM::GeometryPrimitiveResource::CZKIMTransf> target;
    for (const auto& [guid, transf] : step->transforms) {
        const QString text = QString::fromStdWString(guid);
        if (QORA::UNIGINE::IComp* comp = comps->GetComp(text))
            replaced.emplace_back(comp->GetGuid().toStdWString(), comp->GetTransf());
        target.insert(text, transf);
    }
    // No "before" notice: observers take undo records then, and one pushed now would drop this step.
    comps->SetCompsTransf(target, false, true);
    step->transforms = replaced;
    return true;
}

}  // namespace

QString CAddMemento::GetReceiverName() {
    return QStringLiteral("ADDRECEIVER");
}

QString CDeleteMemento::GetReceiverName() {
    return QStringLiteral("DELETERECEIVER");
}

QString CTransformMemento::GetReceiverName() {
    return QStringLiteral("TRANSFORMRECEIVER");
}

bool CAddReceiver::Undo(QORA::IMemento* memento) {
    return WithdrawOrRecover<CAddMemento>(memento, true);
}

bool CAddReceiver::Redo(QORA::IMemento* memento) {
    return WithdrawOrRecover<CAddMemento>(memento, false);
}

bool CDeleteReceiver::Undo(QORA::IMemento* memento) {
    return WithdrawOrRecover<CDeleteMemento>(memento, false);
}

bool CDeleteReceiver::Redo(QORA::IMemento* memento) {
    return WithdrawOrRecover<CDeleteMemento>(memento, true);
}

bool CTransformReceiver::Undo(QORA::IMemento* memento) {
    return SwapTransforms(memento);
}

bool CTransformReceiver::Redo(QORA::IMemento* memento) {
    return SwapTransforms(memento);
}

}  // namespace BIZHUB
