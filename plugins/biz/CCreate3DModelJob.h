#pragma once

#include <QString>

#include "framework/kernel/CJobWork.h"

class QWidget;

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

namespace BIZHUB {

// "Create3DModelJob": a preview of a loaded model follows the cursor over the
// render widget; every left press places the model there in the current
// project; Escape ends the job.
class CCreate3DModelJob : public QORA::CJobWork {
public:
    CCreate3DModelJob();
    // Deletes the preview silently.
    ~CCreate3DModelJob() override;

    // The GUID text of the model's cluster assembly.
    void Start(const QVariant& param) override;
    void End() override;
    void HandleEvent(QObject* watched, QEvent* event) override;

private:
    // The preview, while its project keeps it (closing the project deletes it).
    QORA::UNIGINE::IComp* Preview() const;

    QWidget* m_widget = nullptr;
    QString m_modelGuid;
    QString m_previewGuid;
};

}  // namespace BIZHUB
