/*
 * Turns the text of Reflect.xml into a map from names to class versions. The nesting check runs
 * before the parser, and both can refuse the document before the first name is entered, so the
 * caller's map is unchanged when the answer is false. After that, one loop visits the class nodes
 * directly under the root element and an inner loop visits the instance nodes of each.
 */
#include "framework/kernel/ReflectXml.h"

#include <QDomDocument>
#include <QDomElement>

#include "framework/kernel/XmlNesting.h"

namespace QORA {

namespace {

// QDomDocument builds its tree recursively: deeper nesting is refused before it.
constexpr int kMaxElementDepth = 256;

// QMap::insert would overwrite an existing entry; the test is what lets the first one win.
void pin(QMap<QString, SReflectKey>& instances, const QString& name, const SReflectKey& key) {
    if (!instances.contains(name)) instances.insert(name, key);
}

}  // namespace

bool ParseReflectXml(const QByteArray& xml, QMap<QString, SReflectKey>& instances, QString& error) {
    if (!NestsWithin(xml, kMaxElementDepth, error)) return false;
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
        // Example: a class node A with Major 2 and Minor 1 that holds an instance node B gives
        // both names, A and B, the key 2.1 of class A.
        pin(instances, id, key);
        for (QDomElement instance = node.firstChildElement(QStringLiteral("InstanceNode")); !instance.isNull();
             instance = instance.nextSiblingElement(QStringLiteral("InstanceNode")))
            pin(instances, instance.attribute(QStringLiteral("id")), key);
    }
    return true;
}

}  // namespace QORA
