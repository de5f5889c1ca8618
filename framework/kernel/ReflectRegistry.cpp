/*
 * Keeps the class factories that plug-ins register by name and version, and picks one of them for
 * a name. The tables are built at first use, when the pins of Reflect.xml are read once.
 * Registration enters a key in versions, which knows the versions of each class, and in factories,
 * which holds the pointer for each version; unregistration takes it out of both. A look-up first
 * settles on one key, from a pin or from versions, and then asks factories for it.
 */
#include <QDebug>
#include <QFile>
#include <QMap>

#include <map>
#include <set>

#include "framework/kernel/ApplicationDir.h"
#include "framework/kernel/IReflectObject.h"
#include "framework/kernel/ReflectXml.h"

namespace QORA {

namespace {

// The registry's tables. Registration and look-up run on the main thread; only
// the creation is guarded (function-local static).
struct ReflectRegistry {
    QMap<QString, SReflectKey> instances;  // from Reflect.xml
    std::map<QString, std::set<SReflectKey>> versions;
    std::map<SReflectKey, IReflectObject*> factories;  // borrowed from the plug-in libraries

    ReflectRegistry() { readReflectXml(); }

    void readReflectXml() {
        const QString path = ApplicationDir() + QStringLiteral("/Reflect.xml");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        QString error;
        // Parsed into a local map first, so a refused document leaves the registry without pins.
        QMap<QString, SReflectKey> read;
        if (!ParseReflectXml(file.readAll(), read, error)) {
            qDebug() << "Reflect.xml refused:" << path << error;
            return;
        }
        instances = read;
    }
};

ReflectRegistry& registry() {
    static ReflectRegistry tables;
    return tables;
}

}  // namespace

void RegisterReflectObject(IReflectObject* factory, int major, int minor) {
    if (!factory) return;
    ReflectRegistry& tables = registry();
    const SReflectKey key{major, minor, factory->GetName()};
    tables.versions[key.ClassName].insert(key);
    tables.factories[key] = factory;
}

// Reads the name from the factory, so the factory must still exist at this call. The version set
// may stay behind empty, which GetReflectObject tests for.
void UnRegisterReflectObject(IReflectObject* factory, int major, int minor) {
    if (!factory) return;
    ReflectRegistry& tables = registry();
    const SReflectKey key{major, minor, factory->GetName()};
    tables.factories.erase(key);
    const auto found = tables.versions.find(key.ClassName);
    if (found != tables.versions.end()) found->second.erase(key);
}

IReflectObject* GetReflectObject(const QString& name) {
    ReflectRegistry& tables = registry();
    SReflectKey key{1, 0, QString()};
    const auto pinned = tables.instances.constFind(name);
    if (pinned != tables.instances.constEnd()) {
        // A pin is final: with 1.2 pinned and just 1.3 registered, the answer is null and not 1.3.
        key = *pinned;
    } else {
        const auto found = tables.versions.find(name);
        // The set is ordered by number, so of the versions 1.2 and 1.10 the last one is 1.10.
        if (found != tables.versions.end() && !found->second.empty()) key = *found->second.rbegin();
    }
    const auto factory = tables.factories.find(key);
    return factory == tables.factories.end() ? nullptr : factory->second;
}

}  // namespace QORA
