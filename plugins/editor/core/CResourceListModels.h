#pragma once

#include <QObject>
#include <QString>

#include "framework/utility/CObjectListModel.h"

namespace Terrix {

// A terrain entry: the elevation service (may stay empty) and the map tile service.
class CTerrainListData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString addr READ addr WRITE setAddr NOTIFY addrChanged)

public:
    QString path() const { return m_path; }
    void setPath(const QString& path);
    QString addr() const { return m_addr; }
    void setAddr(const QString& addr);

signals:
    void pathChanged();
    void addrChanged();

private:
    QString m_path;
    QString m_addr;
};

// An oblique-photography entry: a 3D Tiles tileset.
class CPhotographyListData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString addr READ addr WRITE setAddr NOTIFY addrChanged)

public:
    QString addr() const { return m_addr; }
    void setAddr(const QString& addr);

signals:
    void addrChanged();

private:
    QString m_addr;
};

// An I3S scene layer entry.
class CI3SListData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)

public:
    QString url() const { return m_url; }
    void setUrl(const QString& url);

signals:
    void urlChanged();

private:
    QString m_url;
};

// A list of resource entries that it owns; one role, 256 "listData", the entry itself.
class CResourceListModel : public NWUTILITY::CObjectListModel<QObject> {
    Q_OBJECT

public:
    CResourceListModel() : CObjectListModel("listData") {}

    // Appends an entry with empty texts.
    Q_INVOKABLE void addModel();
    // Nothing for a row outside the list.
    Q_INVOKABLE void delModel(int refIndex);
    // Resets only a list that holds entries.
    Q_INVOKABLE void clear();

    // The entry of the row, for QML to write; null for a row outside the list.
    Q_INVOKABLE QObject* entry(int index) const;

protected:
    virtual QObject* NewEntry() const = 0;
    // The entry of the row as T; null for a row outside the list.
    template <class T>
    T* At(int index) const {
        return static_cast<T*>(entry(index));
    }
};

class CTerrainListModel : public CResourceListModel {
    Q_OBJECT

public:
    Q_INVOKABLE void setPath(int index, const QString& strPath);
    Q_INVOKABLE void setTerAddr(int index, const QString& strUrl);

protected:
    QObject* NewEntry() const override { return new CTerrainListData; }
};

class CPhotographyListModel : public CResourceListModel {
    Q_OBJECT

public:
    Q_INVOKABLE void setUrl(int index, const QString& strUrl);

protected:
    QObject* NewEntry() const override { return new CPhotographyListData; }
};

class CI3SListModel : public CResourceListModel {
    Q_OBJECT

protected:
    QObject* NewEntry() const override { return new CI3SListData; }
};

}  // namespace Terrix
