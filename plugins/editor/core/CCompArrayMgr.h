#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/kernel/IMgrObject.h"

namespace Terrix {

// "COMPARRAY_MGR", the QML context property `compArrayMgr`: lays out copies
// of the selected component in a row. Starting makes one copy, selected, in a
// top-down view where it moves only horizontally; the row then repeats the
// copy's offset from the source, copy k standing at k times that offset.
class CCompArrayMgr : public QObject, public QORA::IMgrObject {
    Q_OBJECT
    Q_PROPERTY(bool isCompArray READ isCompArray NOTIFY isCompArrayChanged)

public:
    QString GetName() const override;

    bool isCompArray() const { return m_isCompArray; }

    // Array mode with one copy of the selected component; false without one.
    Q_INVOKABLE bool startCompArray();
    // Deletes the copies and leaves array mode.
    Q_INVOKABLE void cancleCompArray();
    // The rest of a row of nCount copies (1 to 100; another count keeps the first copy alone),
    // with their tree items and one add record; leaves array mode.
    Q_INVOKABLE void createCompArray(int nCount);
    // Leaves array mode, keeping the copies.
    Q_INVOKABLE void finishCompArray();

    // The copies made so far, the first one first.
    const QStringList& copies() const { return m_copies; }

signals:
    void isCompArrayChanged();

private:
    void setCompArray(bool on);
    void enterArrayMode();
    void placeFurtherCopies(int extra);
    void leaveArrayMode();

    bool m_isCompArray = false;
    QString m_sourceGuid;
    QStringList m_copies;
};

}  // namespace Terrix
