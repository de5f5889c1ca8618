#pragma once

#include <QString>

#include "framework/kernel/IFuncPlug.h"

namespace Terrix {

// The scene-editor plug-in: starts the editor common library, registers the
// editor's QML types, sets the component trees' links and creates and
// registers its managers, one after another; unregisters them and resets the
// links at the end.
class CEditorAddin : public QORA::IFuncPlug {
public:
    QString GetGuid() override;
    // False when the editor context has no window to show the editor in.
    bool Init() override;
    bool UnInit() override;
    void Release() override { delete this; }
    QString LastError() const override { return m_lastError; }

private:
    QString m_lastError;
};

}  // namespace Terrix
