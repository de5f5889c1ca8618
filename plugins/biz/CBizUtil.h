#pragma once

#include <QString>

#include "framework/utility/ISubject.h"
#include "plugins/biz/IBizUtil.h"

namespace BIZHUB {

class CBizUtil : public IBizUtil, public NWUTILITY::ISubject<BizUtilObserver> {
public:
    int NaturalCompare(const QString& a, const QString& b) override;
    QJsonDocument ReadJsonFile(const QString& path) override;
    QString GetSaveFileName(const QString& caption, const QString& folder) override;
    QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    QString GetExistingDirectory(const QString& caption, const QString& folder) override;
    bool DownloadFile(const QString& url, const QString& filePath, IDownloadObserver* observer) override;
    void NotifyObservers(const QVariant& first, const QVariant& second) override;
    bool FileMd5(const QString& expected, const QString& filePath) override;
    bool UnZip(const QString& archive, const QString& folder) override;
    QSharedPointer<SBizXmlNode> ReadXmlFile(const QString& path) override;
    void AddObserver(BizUtilObserver* observer) override;
    void RemoveObserver(BizUtilObserver* observer) override;

private:
    // Runs the modal dialog between the observers' open and close notices.
    template <class Dialog>
    QString RunDialog(Dialog&& dialog);
    // Where a dialog without a folder of its caller's opens: the folder of the last choice, else home.
    QString StartFolder(const QString& folder) const;
    // Keeps the chosen file's folder (or the chosen folder) for the next dialog; passes the choice on.
    QString Remembered(const QString& chosen, bool isFolder = false);
};

}  // namespace BIZHUB
