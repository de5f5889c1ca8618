#pragma once

#include <QString>

#include "core/db/base/IZKDBProj.h"
#include "platform/format/SZKFTGuid.h"

// GUID texts of the trees and the model database's GUID records.
namespace Terrix {

inline ZKSmartFormat::SZKFTGuid DbGuid(const QString& text) {
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.toStdWString());
    return guid;
}

// The project's GUID as text, as the components name projects.
inline QString ProjGuidText(ZKSmartDB::IZKDBProj* project) {
    return QString::fromStdWString(project->GetGuid().GetText());
}

}  // namespace Terrix
