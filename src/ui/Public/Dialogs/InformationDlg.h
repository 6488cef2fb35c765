// Bottom-right notices: a plain one and a snapshot one, each at most once.
// A new message replaces the text of the notice showing and restarts its
// three seconds. Texts are shown as plain text; in link mode only the folder
// link the notice built itself is opened. GUI thread only (the facade hands
// other threads' calls over).
#pragma once

#include <QFrame>
#include <QPointer>
#include <QUrl>

#include <functional>

class QGridLayout;
class QLabel;
class QTextBrowser;
class QTimer;

namespace CorvaneUiForMac {

class Ui_CUiSnapshotInfoWnd
{
public:
    QGridLayout* gridLayout;
    QLabel* m_pLabelPic;
    QTextBrowser* m_pLabelPath;

    void setupUi(QWidget* pWidget);
};

} // namespace CorvaneUiForMac

namespace qCorvane {
Qt::WindowFlags GetWindowFlags();
}

class CInformationDlg : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 3000;

    explicit CInformationDlg(QWidget* pParent = nullptr);

    static void ShowInformationAtScreenRightBottom(const QString& strText, QWidget* pWidget, bool bOpenLinks);
    static void HideInformation();
    // The shared plain notice, null before the first call or once deleted.
    static CInformationDlg* Instance();

    void SetText(const QString& strText);
    void SetTextLabelOpenExternalLinks(bool bOpen) { m_bOpenLinks = bOpen; }
    void SetPixLabelVisible(bool bVisible);
    void ReStartTime();

    QTextBrowser* TextBrowser() const { return m_form.m_pLabelPath; }
    QTimer* HideTimer() const { return m_pTimer; }
    // The folder link the notice shows, empty in plain mode.
    QUrl FolderUrl() const { return m_folderUrl; }

    // Opens folders; tests replace it. Null restores the desktop's handler.
    static void SetUrlOpener(std::function<bool(const QUrl&)> opener);

protected:
    // Moves the notice to the bottom-right corner of the widget's screen.
    static void PlaceAtCorner(QWidget* pNotice, QWidget* pWidget);
    void SetFolderLink(const QString& strPath, const QString& strShown);

    CorvaneUiForMac::Ui_CUiSnapshotInfoWnd m_form;
    QTimer* m_pTimer;
    bool m_bOpenLinks = false;
    QUrl m_folderUrl;

private slots:
    void OnClose();
    void OnAnchorClicked(const QUrl& url);
};

class CSnapshotInfoWnd : public CInformationDlg
{
    Q_OBJECT
public:
    explicit CSnapshotInfoWnd(QWidget* pParent = nullptr);

    static void ShowInformationAtScreenRightBottom(const QString& strPath, QWidget* pWidget);
    static CSnapshotInfoWnd* Instance();
    void SetFilePath(const QString& strPath);
    QString FilePath() const { return m_strFilePath; }

    // The snapshot viewer the double click opens (parent window, file).
    static void SetViewerOpener(std::function<void(QWidget*, const QString&)> opener);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    QString m_strFilePath;
};
