#pragma once

#include <QString>
#include <QStringList>

namespace QORA {
namespace UNIGINE {

// What the component manager and its components tell about changes. Every
// notification carrying a project GUID carries it first; GUID lists are texts.
class ICompObserver {
public:
    virtual void OnCompAdded(const QString& /*projGuid*/, const QStringList& /*guids*/) {}
    virtual void OnCompsCloned(const QString& /*projGuid*/, const QStringList& /*sourceGuids*/) {}
    virtual void OnCompsRemoved(const QString& /*projGuid*/, const QStringList& /*guids*/) {}
    virtual void OnBimProjBound(const QString& /*projGuid*/, const QStringList& /*bimProjGuids*/) {}
    virtual void OnBimProjsUnbound(const QString& /*projGuid*/, const QStringList& /*bimProjGuids*/) {}
    virtual void OnCompsWithdrawn(const QString& /*projGuid*/, const QStringList& /*guids*/) {}
    virtual void OnCompsRecovered(const QString& /*projGuid*/, const QStringList& /*guids*/) {}
    virtual void OnTypeChanged(const QString& /*newType*/, const QStringList& /*guids*/) {}
    virtual void OnNameChanged(const QString& /*newName*/, const QStringList& /*guids*/) {}
    virtual void OnGroupIdChanged(const QString& /*newGroupId*/, const QStringList& /*guids*/) {}
    virtual void OnParamChanged(const QString& /*key*/, const QString& /*value*/, const QStringList& /*guids*/) {}
    virtual void OnVisibleChanged(bool /*visible*/, const QStringList& /*changedGuids*/) {}
    virtual void OnSubProjGuidChanged(const QString& /*newGuid*/, const QStringList& /*guids*/) {}
    virtual void OnFloorChanged(const QString& /*newFloor*/, const QStringList& /*guids*/) {}
    virtual void OnSpecialtyChanged(const QString& /*newSpecialty*/, const QStringList& /*guids*/) {}
    virtual void OnLocationGuidChanged(const QString& /*newGuid*/, const QStringList& /*guids*/) {}
    virtual void OnDummyParentChanged(const QString& /*newValue*/, const QStringList& /*guids*/) {}
    // before: true ahead of a batch move, false after it and after a single change.
    virtual void OnTransfChanged(const QStringList& /*guids*/, bool /*before*/) {}
    virtual void OnCompsTransfApplied(const QStringList& /*guids*/) {}
    virtual void OnZkgCompsImported(const QString& /*projGuid*/, const QStringList& /*guids*/) {}
    virtual ~ICompObserver() = default;
};

}  // namespace UNIGINE
}  // namespace QORA
