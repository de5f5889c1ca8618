/*
 * Holds what one project card shows, as properties that QML can bind to, each with its own change
 * signal. C++ code fills the card through the setters, and the page's bindings follow the signals.
 * The card does not work out anything itself: state, deal state and upgrade flags are independent
 * values, and whoever sets one must keep the others fitting.
 */
#pragma once

// One project card of the home page's grid.
#include <QObject>
#include <QString>

namespace HalvoEditor {

class CGridViewData : public QObject {
    Q_OBJECT
public:
    // The numbers matter: states also travel as plain int through the controller and the int
    // overloads below, so renumbering would change what such callers mean.
    enum StateTypeEnum {
        ST_LocalState = 0,
        ST_SynchroState = 1,
        ST_ModifyState = 2,
        ST_UpdateState = 3,
        ST_ConflictState = 4,
        ST_UpLoadFailedState = 5
    };
    // Makes the enum known to the meta-object system, so QML can use its names once the type is
    // registered.
    Q_ENUM(StateTypeEnum)
    enum DealStateEnum { DS_NonState = 0, DS_UploadState = 1, DS_DownloadState = 2, DS_UpDateState = 3 };
    Q_ENUM(DealStateEnum)

    Q_PROPERTY(QString guid READ guid WRITE setGuid NOTIFY guidChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString projType READ projType WRITE setProjType NOTIFY projTypeChanged)
    Q_PROPERTY(QString imag READ imag WRITE setImag NOTIFY imagChanged)
    Q_PROPERTY(QString typeImag READ typeImag WRITE setTypeImag NOTIFY typeImagChanged)
    Q_PROPERTY(bool needUpgrade READ needUpgrade WRITE setNeedUpgrade NOTIFY needUpgradeChanged)
    Q_PROPERTY(bool isUpgrade READ isUpgrade WRITE setIsUpgrade NOTIFY isUpgradeChanged)
    Q_PROPERTY(StateTypeEnum stateType READ stateType WRITE setStateType NOTIFY stateTypeChanged)
    Q_PROPERTY(DealStateEnum dealState READ dealState WRITE setDealState NOTIFY dealStateChanged)
    Q_PROPERTY(QString tipText READ tipText NOTIFY tipTextChanged)

    explicit CGridViewData(QObject* parent = nullptr) : QObject(parent) {}

    QString guid() const { return m_guid; }
    QString name() const { return m_name; }
    QString projType() const { return m_projType; }
    QString imag() const { return m_imag; }
    QString typeImag() const { return m_typeImag; }
    QString tipText() const { return m_tipText; }
    bool needUpgrade() const { return m_needUpgrade; }
    bool isUpgrade() const { return m_isUpgrade; }
    StateTypeEnum stateType() const { return m_stateType; }
    DealStateEnum dealState() const { return m_dealState; }

    void setGuid(const QString& value);
    void setName(const QString& value);
    void setProjType(const QString& value);
    // The same path again passes through the default picture, so the page
    // reloads a picture whose file changed.
    void setImag(const QString& value);
    void setTypeImag(const QString& value);
    // The tipText property has no WRITE, so QML can read the text but not assign it; it is set
    // from C++ by the list model's SetConvertTips.
    void setTipText(const QString& value);
    void setNeedUpgrade(bool value);
    void setIsUpgrade(bool value);
    void setStateType(StateTypeEnum value);
    // For callers that carry the state as a number. The cast picks the enum overload; without it
    // the call would choose this one again and never end. There is no range check, so the value
    // must be one of the enum's.
    void setStateType(int value) { setStateType(static_cast<StateTypeEnum>(value)); }
    void setDealState(DealStateEnum value);
    void setDealState(int value) { setDealState(static_cast<DealStateEnum>(value)); }

signals:
    void guidChanged();
    void nameChanged();
    void projTypeChanged();
    void imagChanged();
    void typeImagChanged();
    void stateTypeChanged();
    void dealStateChanged();
    void needUpgradeChanged();
    void isUpgradeChanged();
    void tipTextChanged();

private:
    QString m_guid;
    QString m_name;
    QString m_projType;
    QString m_imag;
    QString m_typeImag;
    QString m_tipText;
    // Set for a project that waits for an upgrade; m_isUpgrade is a separate flag, switched by the
    // controller's SetCardUpgrading.
    bool m_needUpgrade = false;
    bool m_isUpgrade = false;
    // A new card counts as synchronised until told otherwise, so code that adds a local project
    // has to set ST_LocalState itself.
    StateTypeEnum m_stateType = ST_SynchroState;
    DealStateEnum m_dealState = DS_NonState;
};

}  // namespace HalvoEditor
