#pragma once

#include <QStringList>

#include <map>

#include "plugins/editor/core/ITranslator.h"

namespace Terrix {

// The translator of the datum-point tools over the component manager "NWCOMP_MGR".
class CCompTranslator : public ITranslator {
public:
    bool Begin(const QString& guid) override;
    void End() override;
    void EndAndShow(const QString& guid) override;
    void Commit() override;
    void RestoreLook() override;
    bool SetDatumComp(const QString& guid) override;
    void Transform(const CZKIMTransf& t) override;
    void TransformAtPoint(const CZKIMPosition& point, const CZKIMTransf& t) override;
    void Revert() override;
    void TransformOnce(const QString& guid, const CZKIMTransf& t) override;
    void SetComps(const QString& guid) override;
    void PushUndoRecord() override;

    // Appends the component's members, depth first and each before its group, then the component;
    // a member list that comes back to a component already listed is not followed again.
    static void CollectWithMembers(const QString& guid, QStringList& list);

private:
    void RecordStartTransforms();
    void DimScene();
    void ClearFields();

    QString m_compGuid;
    QStringList m_comps;
    std::map<QString, CZKIMTransf> m_startTransfs;
    QString m_datumGuid;
    // The components Begin dimmed; their colours go when the look is restored.
    QStringList m_dimmed;
};

}  // namespace Terrix
