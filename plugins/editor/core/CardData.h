/*
 * Declares QObject holders whose Q_PROPERTY entries let the card pages bind to plain fields. C++
 * code fills an object through its setters, a setter emits the NOTIFY signal of its property, and
 * the bound page then reads the getter again. A property without WRITE can be read by a page but
 * not assigned; with WRITE, an edit on the page runs the same setter that C++ code uses. The
 * objects do not save or pass on an edit themselves, so code that has to act on one must listen to
 * the signals.
 */
#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>

// What the property cards show, filled by the card controller and bound by
// the card pages. A setter announces a change only, except those that
// announce every call (the bind flag, the rotations, the drawing flags).
namespace Terrix {

// No property has WRITE, so apart from the invokable clear a page cannot change anything. The
// coordinates are texts here, not doubles as in CCompCardData, so an unset one can be an empty
// text instead of a 0 that looks like a position.
class CProjectCardData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)
    Q_PROPERTY(QString regionName READ regionName NOTIFY regionNameChanged)
    Q_PROPERTY(QString longitude READ longitude NOTIFY longitudeChanged)
    Q_PROPERTY(QString latitude READ latitude NOTIFY latitudeChanged)
    Q_PROPERTY(bool bBindPos READ bBindPos NOTIFY bindPosChanged)

public:
    QString guid() const { return m_guid; }
    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString regionName() const { return m_regionName; }
    QString longitude() const { return m_longitude; }
    QString latitude() const { return m_latitude; }
    // Pages bind to the property name bBindPos, which has a leading b that the setter and the
    // signal lack.
    bool bBindPos() const { return m_bindPos; }
    void setGuid(const QString& value);
    void setName(const QString& value);
    void setType(const QString& value);
    void setRegionName(const QString& value);
    void setLongitude(const QString& value);
    void setLatitude(const QString& value);
    void setBindPos(bool value);

    // Empties the GUID, the name and the position.
    Q_INVOKABLE void clear();

signals:
    // The signals carry no value; a receiver reads the getter, which already returns the new one.
    void guidChanged();
    void nameChanged();
    void typeChanged();
    void appNameChanged();
    void longitudeChanged();
    void latitudeChanged();
    void bindPosChanged();
    void regionNameChanged();

private:
    // These start as null strings, which compare equal to the empty texts that clear sets in four
    // of them.
    QString m_guid, m_name, m_type, m_regionName, m_longitude, m_latitude;
    bool m_bindPos = false;
};

// Pages may write the name, the two permission flags and the position in both forms; the GUID, the
// device ID, the bind flag and the rotations are set from C++ only. posX to posZ and longitude
// with latitude are independent fields: setting one form does not recompute the other, so a caller
// that moves the component has to update both.
class CCompCardData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canBindSubProj READ canBindSubProj WRITE setCanBindSubProj NOTIFY canBindSubProjChanged)
    Q_PROPERTY(bool canChangeTransf READ canChangeTransf WRITE setCanChangeTransf NOTIFY canChangeTransfChanged)
    Q_PROPERTY(double posX READ posX WRITE setPosX NOTIFY posXChanged)
    Q_PROPERTY(double posY READ posY WRITE setPosY NOTIFY posYChanged)
    Q_PROPERTY(double posZ READ posZ WRITE setPosZ NOTIFY posZChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY longitudeChanged)
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY latitudeChanged)
    Q_PROPERTY(bool bBindPos READ bBindPos NOTIFY bindPosChanged)
    Q_PROPERTY(QString deviceID READ deviceID NOTIFY deviceIDChanged)
    Q_PROPERTY(double rotationX READ rotationX NOTIFY rotationXChanged)
    Q_PROPERTY(double rotationY READ rotationY NOTIFY rotationYChanged)
    Q_PROPERTY(double rotationZ READ rotationZ NOTIFY rotationZChanged)

public:
    QString guid() const { return m_guid; }
    QString name() const { return m_name; }
    bool canBindSubProj() const { return m_canBindSubProj; }
    bool canChangeTransf() const { return m_canChangeTransf; }
    double posX() const { return m_posX; }
    double posY() const { return m_posY; }
    double posZ() const { return m_posZ; }
    double longitude() const { return m_longitude; }
    double latitude() const { return m_latitude; }
    bool bBindPos() const { return m_bindPos; }
    QString deviceID() const { return m_deviceID; }
    double rotationX() const { return m_rotationX; }
    double rotationY() const { return m_rotationY; }
    double rotationZ() const { return m_rotationZ; }
    // Changes the GUID alone. Until the other setters have run, the card mixes the new GUID with
    // the values of the previous component, so slots on guidChanged should not rely on the rest.
    void setGuid(const QString& value);
    void setName(const QString& value);
    void setCanBindSubProj(bool value);
    void setCanChangeTransf(bool value);
    // Each axis has its own signal. Going from (1, 2, 3) to (1, 5, 6) in the order x, y, z emits
    // posYChanged and then posZChanged, and a slot on the first still reads z as 3.
    void setPosX(double value);
    void setPosY(double value);
    void setPosZ(double value);
    void setLongitude(double value);
    void setLatitude(double value);
    void setBindPos(bool value);
    void setDeviceID(const QString& value);
    void setRotationX(double value);
    void setRotationY(double value);
    void setRotationZ(double value);

signals:
    void guidChanged();
    void nameChanged();
    void canBindSubProjChanged();
    void canChangeTransfChanged();
    void bindPosChanged();
    void posXChanged();
    void posYChanged();
    void posZChanged();
    void longitudeChanged();
    void latitudeChanged();
    void deviceIDChanged();
    void rotationXChanged();
    void rotationYChanged();
    void rotationZChanged();

private:
    QString m_guid, m_name, m_deviceID;
    // The initialisers matter, since a page bound before the first fill would otherwise read
    // indeterminate values.
    bool m_canBindSubProj = false, m_canChangeTransf = false, m_bindPos = false;
    // A 0 may be a real coordinate or a card that was not filled yet; the number alone does not
    // tell which.
    double m_posX = 0, m_posY = 0, m_posZ = 0, m_longitude = 0, m_latitude = 0;
    double m_rotationX = 0, m_rotationY = 0, m_rotationZ = 0;
};

// Pairs a component with a project by two GUIDs. No setter checks that they belong together or
// refreshes the project's name and type, so a caller that changes projGuid has to set projName and
// projType as well. From a page only the three position values can be written.
class CBimProjRefCompData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString compGuid READ compGuid NOTIFY compGuidChanged)
    Q_PROPERTY(QString projGuid READ projGuid NOTIFY projGuidChanged)
    Q_PROPERTY(QString projName READ projName NOTIFY projNameChanged)
    Q_PROPERTY(QString projType READ projType NOTIFY projTypeChanged)
    Q_PROPERTY(double posX READ posX WRITE setPosX NOTIFY posXChanged)
    Q_PROPERTY(double posY READ posY WRITE setPosY NOTIFY posYChanged)
    Q_PROPERTY(double posZ READ posZ WRITE setPosZ NOTIFY posZChanged)
    Q_PROPERTY(bool bBindPos READ bBindPos NOTIFY bindPosChanged)
    Q_PROPERTY(double rotationX READ rotationX NOTIFY rotationXChanged)
    Q_PROPERTY(double rotationY READ rotationY NOTIFY rotationYChanged)
    Q_PROPERTY(double rotationZ READ rotationZ NOTIFY rotationZChanged)
    Q_PROPERTY(bool hasDWGProj READ hasDWGProj NOTIFY hasDWGProjChanged)
    Q_PROPERTY(bool isDecalModel READ isDecalModel NOTIFY isDecalModelChanged)

public:
    QString compGuid() const { return m_compGuid; }
    QString projGuid() const { return m_projGuid; }
    QString projName() const { return m_projName; }
    QString projType() const { return m_projType; }
    double posX() const { return m_posX; }
    double posY() const { return m_posY; }
    double posZ() const { return m_posZ; }
    bool bBindPos() const { return m_bindPos; }
    double rotationX() const { return m_rotationX; }
    double rotationY() const { return m_rotationY; }
    double rotationZ() const { return m_rotationZ; }
    bool hasDWGProj() const { return m_hasDwgProj; }
    bool isDecalModel() const { return m_isDecalModel; }
    void setCompGuid(const QString& value);
    void setProjGuid(const QString& value);
    void setProjName(const QString& value);
    void setProjType(const QString& value);
    void setPosX(double value);
    void setPosY(double value);
    void setPosZ(double value);
    void setBindPos(bool value);
    void setRotationX(double value);
    void setRotationY(double value);
    void setRotationZ(double value);
    // Like setIsDecalModel this emits on each call, so a fill that sets false over the initial
    // false still notifies the pages.
    void setHasDWGProj(bool value);
    void setIsDecalModel(bool value);

signals:
    void compGuidChanged();
    void projGuidChanged();
    void projNameChanged();
    void projTypeChanged();
    void bindPosChanged();
    void posXChanged();
    void posYChanged();
    void posZChanged();
    void rotationXChanged();
    void rotationYChanged();
    void rotationZChanged();
    void hasDWGProjChanged();
    void isDecalModelChanged();

private:
    QString m_compGuid, m_projGuid, m_projName, m_projType;
    double m_posX = 0, m_posY = 0, m_posZ = 0, m_rotationX = 0, m_rotationY = 0, m_rotationZ = 0;
    bool m_bindPos = false, m_hasDwgProj = false, m_isDecalModel = false;
};

// All values are texts, the size included, so a caller has to format a number before it sets
// spaceSize. A page can write the name and serUrl; the other three change from C++ only.
class CGisCardData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString guid READ guid NOTIFY guidChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString compType READ compType NOTIFY compTypeChanged)
    Q_PROPERTY(QString serUrl READ serUrl WRITE setSerUrl NOTIFY serUrlChanged)
    Q_PROPERTY(QString spaceSize READ spaceSize NOTIFY spaceSizeChanged)

public:
    QString guid() const { return m_guid; }
    QString name() const { return m_name; }
    QString compType() const { return m_compType; }
    QString serUrl() const { return m_serUrl; }
    QString spaceSize() const { return m_spaceSize; }
    void setGuid(const QString& value);
    void setName(const QString& value);
    void setCompType(const QString& value);
    // The text is stored as given, without a check of its form. Entering the same text again emits
    // nothing, so a listener does not run twice for it.
    void setSerUrl(const QString& value);
    void setSpaceSize(const QString& value);

signals:
    void guidChanged();
    void nameChanged();
    void serUrlChanged();
    void compTypeChanged();
    void spaceSizeChanged();

private:
    QString m_guid, m_name, m_compType, m_serUrl, m_spaceSize;
};

// The parameters of a component's template; each element of cacheParam is
// {"sysName", "name", "value"}, all texts.
class CCompTempData : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString sysName READ sysName WRITE setSysName NOTIFY sysNameChanged)
    Q_PROPERTY(QString typeName READ typeName WRITE setTypeName NOTIFY typeNameChanged)
    Q_PROPERTY(QJsonArray cacheParam READ cacheParam WRITE setCacheParam NOTIFY cacheParamChanged)

public:
    QString sysName() const { return m_sysName; }
    QString typeName() const { return m_typeName; }
    // Returns a value that shares its data until one side is modified. Editing it does not touch
    // this object; the edit has to come back through setCacheParam or setJsonData.
    QJsonArray cacheParam() const { return m_cacheParam; }
    void setSysName(const QString& value);
    void setTypeName(const QString& value);
    // Replaces the whole list and does not check that the elements have the expected keys.
    void setCacheParam(const QJsonArray& value);
    // Names empty, no parameters.
    void empty();

    // The value of one parameter, without a notification; an index out of range changes nothing.
    Q_INVOKABLE void setJsonData(int index, QString strValue);

signals:
    void sysNameChanged();
    void typeNameChanged();
    void proNameChanged();
    void jsonParamChanged();
    void cacheParamChanged();

private:
    QString m_sysName, m_typeName;
    // The order counts: setJsonData addresses a parameter by its position here, so an index taken
    // before setCacheParam may mean another parameter afterwards.
    QJsonArray m_cacheParam;
};

}  // namespace Terrix
