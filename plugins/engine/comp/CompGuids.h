#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include "platform/format/SZKFTGuid.h"

namespace QORA {
namespace UNIGINE {

// The text form of a GUID record: its name, "" for "none", or the lower-case GUID.
inline QString GuidText(const ZKSmartFormat::SZKFTGuid& guid)
{
    return QString::fromStdWString(guid.GetText());
}

// A GUID record from text: GUID text gives the GUID, other text the name, "" the name "none".
inline ZKSmartFormat::SZKFTGuid GuidOf(const QString& text)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(text.toStdWString());
    return guid;
}

// A new random component GUID: 36 lower-case characters without braces.
inline QString NewCompGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The parameter that lists a component's children as GUID texts joined by ",".
inline const QString kChildrenParam = QStringLiteral("PA_Children");
// The parameter naming the BIM project a BIM-mode component binds.
inline const QString kBindBimProjParam = QStringLiteral("PA_BindBimProj");

// The parts of a children list; empty parts are kept, blanks are not trimmed.
inline QStringList SplitChildren(const QString& children)
{
    return children.split(QLatin1Char(','));
}

}  // namespace UNIGINE
}  // namespace QORA
