#pragma once

// What a class declares for QML in its header: its Q_INVOKABLE methods and
// public slots (declared in the class itself, not its bases), and the
// accessors of its Q_PROPERTY declarations with their property.
#include <QMap>
#include <QString>
#include <QStringList>

struct PublishedOperations {
    bool found = false;          // the header declares the class with Q_OBJECT
    QStringList operations;      // by name, overloads once
    QMap<QString, QString> accessorOf;  // READ/WRITE accessor → property name
};

PublishedOperations ReadPublishedOperations(const QString& headerText, const QString& className);
