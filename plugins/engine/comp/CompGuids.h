#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <string>

#include "platform/format/SZKFTGuid.h"

namespace QORA {
namespace UNIGINE {

// The text of a wide string, as QString::fromStdWString gives it. Text within the Basic
// Multilingual Plane (GUIDs, nearly all names) is copied code by code, several times faster
// than Qt's UTF-32 decoding, which listing many components spends most of its time in.
inline QString WideText(const std::wstring& text)
{
    QString result(int(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (const wchar_t c : text) {
        const auto code = std::uint32_t(c);
        if (code > 0xffff || (code >= 0xd800 && code <= 0xdfff)) return QString::fromStdWString(text);
        *out++ = QChar(char16_t(code));
    }
    return result;
}

// The text form of a GUID record: its name, "" for "none", or the lower-case GUID.
inline QString GuidText(const ZKSmartFormat::SZKFTGuid& guid)
{
    return WideText(guid.GetText());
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
