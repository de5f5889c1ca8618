#pragma once

// What the home plug-in's project code shares in talking to the model
// database: GUID records from GUID texts, and waiting for a request of the
// REST client.
#include <QString>
#include <QUuid>

#include <exception>
#include <memory>
#include <string>

#include <pplx/pplxtasks.h>

#include "platform/format/SZKFTGuid.h"

namespace HalvoEditor {

inline ZKSmartFormat::SZKFTGuid GuidOf(const QString& text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.toStdWString());
    return guid;
}

// Only a GUID names a project folder: other texts could point outside the data folder.
inline bool IsProjectGuid(const QString& text) { return !QUuid::fromString(text).isNull(); }

inline QString TextOf(const ZKSmartFormat::SZKFTGuid& guid) { return QString::fromStdWString(guid.GetText()); }

// Waits for the request; error receives its error text (empty on success).
// False when waiting raised an error (cancellation, a task without a
// request, the transport's), whose text error then holds.
inline bool WaitRequest(const pplx::task<std::wstring>& request, QString& error) {
    try {
        error = QString::fromStdWString(request.get());
        return true;
    } catch (const std::exception& raised) {
        error = QString::fromUtf8(raised.what());
        return false;
    }
}

inline std::shared_ptr<std::wstring> NewResultText() { return std::make_shared<std::wstring>(); }

}  // namespace HalvoEditor
