#include "framework/kernel/ReflectXml.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>

namespace QORA {

namespace {

// QDomDocument builds its tree recursively: deeper nesting is refused before it.
constexpr int kMaxElementDepth = 256;

// False, with the reason, when elements nest deeper than the bound. Stops at
// the first malformation too; the DOM then reports it.
bool nestsWithinBound(const QByteArray& xml, QString& error) {
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxElementDepth) {
            error = QStringLiteral("elements nest deeper than %1 levels at line %2, column %3")
                        .arg(kMaxElementDepth)
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber());
            return false;
        }
        if (token == QXmlStreamReader::EndElement) --depth;
    }
    return true;
}

void pin(QMap<QString, SReflectKey>& instances, const QString& name, const SReflectKey& key) {
    if (!instances.contains(name)) instances.insert(name, key);
}

}  // namespace

bool ParseReflectXml(const QByteArray& xml, QMap<QString, SReflectKey>& instances, QString& error) {
    if (!nestsWithinBound(xml, error)) return false;
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(xml, &message, &line, &column)) {
        error = QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column);
        return false;
    }
    for (QDomElement node = document.documentElement().firstChildElement(QStringLiteral("ClassNode"));
         !node.isNull(); node = node.nextSiblingElement(QStringLiteral("ClassNode"))) {
        const QString id = node.attribute(QStringLiteral("id"));
        if (id.isEmpty()) continue;
        // A missing or non-numeric version part reads as 0.
        const SReflectKey key{node.attribute(QStringLiteral("Major")).toInt(nullptr, 10),
                              node.attribute(QStringLiteral("Minor")).toInt(nullptr, 10), id};
        pin(instances, id, key);
        for (QDomElement instance = node.firstChildElement(QStringLiteral("InstanceNode")); !instance.isNull();
             instance = instance.nextSiblingElement(QStringLiteral("InstanceNode")))
            pin(instances, instance.attribute(QStringLiteral("id")), key);
    }
    return true;
}

}  // namespace QORA
