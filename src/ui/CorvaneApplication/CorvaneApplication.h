// The client's one application object: single-instance guard, error sink of
// the module layer and owner of the splash screen. It runs the start-up
// stages that main calls in order (database, login, pages) and, when it is
// destroyed, the shut-down after the event loop. Everything runs on the GUI
// thread except Receive, which runs on whatever thread raised the error.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "module/Alarm/Core/AlarmApp.h"
#include "module/Public/Error.h"
#include "ui/Public/DBMaintain/DBStartup.h"

class CSingleInstance;
class CSplashScreen;

class CCorvaneApplication : public QApplication, public Corvane::CErrorImpl
{
    Q_OBJECT
public:
    // The calls of the database stage that reach outside the shell; the
    // client uses the real ones, tests script them.
    class DatabaseLayer
    {
    public:
        virtual ~DatabaseLayer() = default;
        virtual DBMaintain::StartupResult PrepareFiles(const DBMaintain::UpgradeRunner& runUpgrade);
        virtual bool ChangeDefaultSysPath(const std::string& strDBPath, const std::string& strBase);
        virtual void InitModule(int nLogLevel, int nLanguageType);
        virtual void LoadAdditionalLib(int nKind, const std::string& strPath);
        virtual bool RepairDB(QString& strError);
    };

    // Every message and question box of the start-up and shut-down goes
    // through here: (text, question) -> dialog result. Tests answer them.
    using MessageHook = std::function<int(const QString& strText, bool bQuestion)>;
    static void SetMessageHook(MessageHook hook);
    static int ShowInfo(const QString& strText);
    static int AskQuestion(const QString& strText);

    // strRuntimeDir: the single-instance lock's folder (empty: the user's
    // runtime folder).
    CCorvaneApplication(const QString& strAppId, int& argc, char** argv, const QString& strRuntimeDir = QString());
    ~CCorvaneApplication() override;

    bool isRunning() const;

    static bool IsAvailableDesktop();
    bool LoadDataBase();
    static bool ShowLogin();
    CSplashScreen* ShowSplash();
    void LoadAllFrame();
    static void InitSerialKB();

    bool notify(QObject* pReceiver, QEvent* pEvent) override;
    bool Receive(const Corvane::CError* pError) override;

    // A module error that came out to main: the repair offer for a corrupt
    // database (3, 11), then the crash record in strLogDir with the report.
    void RecordEscapedError(const Corvane::CError& error, const std::string& strLogDir,
                            const std::string& strReport);

    // The final text Receive shows for an error.
    static QString ExitText(int nFirstLevel, int nSecondLevel);

    // A fatal error was shown: the start must not go on to the main window.
    bool IsExitRequested() const { return m_bExitRequested; }

    CSplashScreen* Splash() const { return m_pSplash; }
    Corvane::CAlarmAppLog* AlarmListener() { return &m_alarmLog; }

    // Replaces the database layer (null restores the real one).
    void SetDatabaseLayer(std::unique_ptr<DatabaseLayer> pLayer);

    // The status colour of every splash message.
    static QColor SplashColor();
    // The progress text of page i (0-based) of n.
    static QString ProgressText(int nIndex, int nCount);

signals:
    void SignalExitMessage(const QString& strText);
    void SignalCloseWindow();

public slots:
    void OnExitMessage(const QString& strText);

private:
    void LoadFont();
    void SetStyle();
    void InitGuiModel();
    void LoadTranslator();
    void FillStringResource();
    bool LoadDataBaseSteps();
    void OfferRepair();
    void ShowCloseSplash();

    std::unique_ptr<CSingleInstance> m_pInstance;
    std::unique_ptr<DatabaseLayer> m_pDatabase;
    Corvane::CAlarmAppLog m_alarmLog;
    CSplashScreen* m_pSplash = nullptr;
    bool m_bExitRequested = false;
};

namespace Corvane {

// The soft open-files limit the client asks for: at least 2048, never above
// the hard limit, never lower than it was.
unsigned long long NoFileSoftLimit(unsigned long long ullSoft, unsigned long long ullHard);
// Raises the soft RLIMIT_NOFILE as NoFileSoftLimit says; the hard limit stays.
void RaiseNoFileLimit();

// "Exception.log" in strLogDir (created with its parents): the local time
// (or "0000-00-00 00:00:00" before 1970), a blank and strWhat, then the
// report; each line ends with a line feed. False when it cannot be written.
bool WriteCrashRecord(const std::string& strLogDir, const std::string& strWhat, const std::string& strReport);
std::string CrashTimeText(long long llTime);

} // namespace Corvane
