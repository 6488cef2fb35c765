// The client's process entry: the start-up in its fixed order, the event
// loop, and the shut-down in its fixed order. A module error or an
// allocation failure that escapes leaves a crash record "Log/Exception.log".
#include <signal.h>
#include <stdio.h>

#include <QTextCodec>
#include <cstring>
#include <new>
#include <string>

#include "module/InfoMgr/DeviceMgr/LoginDevice.h"
#include "module/Log/LogService.h"
#include "module/PreviewEx/WorkStateMgr.h"
#include "module/Public/Error.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"
#include "ui/CorvaneApplication/CorvaneApplication.h"
#include "ui/CorvaneApplication/SplashScreen.h"
#include "ui/MainFrame/MainWindow.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/SerialKB/SerialKB.h"

namespace {

const char kAppId[] = "Corvane Application";

// The folder of the executable followed by "Log/", empty when unknown.
std::string LogFolder()
{
    char szPath[260] = {0};
    if (Kivo_GetCurExePath(szPath, sizeof(szPath)) != 0)
        return std::string();
    std::string strPath(szPath);
    const size_t nPos = strPath.find_last_of("/\\");
    if (nPos == std::string::npos)
        return std::string();
    // "/opt/app/client" gives "/opt/app/Log/". The cut at 259 characters keeps the result, with
    // its terminator, within a 260-byte buffer like the one above.
    return (strPath.substr(0, nPos + 1) + "Log/").substr(0, 259);
}

// An unknown folder is passed as null, leaving the choice of place to the log service. Crash
// records differ: Run falls back to "Log/" under the working directory.
void EnableFileLog(const std::string& strFolder)
{
    if (strFolder.empty())
        EnableTarget(LOG_SERVICE_FILE, nullptr, 0, 0);
    else
        EnableTarget(LOG_SERVICE_FILE, strFolder.c_str(), 0, 0);
}

// Takes the pointer by reference because the early exits delete the application and null it, which
// turns the later delete in main into a no-op. After the event loop or a caught error it is still
// set, and main deletes it.
int Run(CCorvaneApplication*& pApp, const std::string& strLogFolder)
{
    std::string strReport;
    try
    {
        if (pApp->isRunning())
        {
            const QString strText = QObject::tr("Client is already running.");
            fprintf(stderr, "%s\n", strText.toLocal8Bit().constData());
            CCorvaneApplication::ShowInfo(strText);
            delete pApp;
            pApp = nullptr;
            return 0;
        }
        // The question appears only on a desktop that is too small; any answer other than 1 ends
        // the start with -1.
        if (!CCorvaneApplication::IsAvailableDesktop() &&
            CCorvaneApplication::AskQuestion(QObject::tr(
                "Display resolution less than 1024*768,are you sure to start the program?")) != 1)
        {
            delete pApp;
            pApp = nullptr;
            return -1;
        }
        // A fatal error shown during a stage ends the start: the main window
        // must not open over a broken module layer.
        if (!pApp->LoadDataBase() || !CCorvaneApplication::ShowLogin() || pApp->IsExitRequested())
        {
            delete pApp;
            pApp = nullptr;
            return -1;
        }

        QApplication::setOverrideCursor(Qt::WaitCursor);
        CSplashScreen* pSplash = pApp->ShowSplash();
        CLoginAllDevice loginDriver;
        loginDriver.LoginAll();
        QApplication::restoreOverrideCursor();
        CCorvaneApplication::InitSerialKB();
        if (pApp->IsExitRequested())
        {
            // The logins are stopped while the application object still exists.
            loginDriver.StopAll();
            delete pApp;
            pApp = nullptr;
            return -1;
        }

        auto* pWindow = new CMainWindow(nullptr);
        QObject::connect(pApp, &CCorvaneApplication::SignalCloseWindow, pWindow, &CMainWindow::OnCloseWindow);
        if (CSerialKB* pKB = CSerialKB::Instance())
            pKB->SetParentWnd(pWindow);
        pWindow->show();
        if (pSplash)
            pSplash->finish(pWindow);
        // This inner try takes the work-state report before the stack unwinds and loginDriver is
        // destroyed. The report string lives outside both try blocks, so it reaches the outer
        // handlers; for an error before the event loop it stays empty.
        try
        {
            QApplication::exec();
        }
        catch (const Corvane::CError& error)
        {
            strReport = Corvane::CSingleton<Corvane::CWorkStateMgr>::Instance()->Log();
            throw Corvane::CError(error);
        }
        catch (const std::bad_alloc&)
        {
            strReport = Corvane::CSingleton<Corvane::CWorkStateMgr>::Instance()->Log();
            throw std::bad_alloc();
        }
        // The background logins end before the window goes.
        loginDriver.StopAll();
        delete pWindow;
    }
    catch (const Corvane::CError& error)
    {
        pApp->RecordEscapedError(error, strLogFolder.empty() ? std::string("Log/") : strLogFolder, strReport);
    }
    catch (const std::bad_alloc& error)
    {
        Corvane::WriteCrashRecord(strLogFolder.empty() ? std::string("Log/") : strLogFolder,
                                  std::string("bad_alloc: ") + error.what(), strReport);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    // With SIGPIPE ignored, writing to a connection the peer has closed returns EPIPE instead of
    // killing the process. Set first, before any thread or connection exists.
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (sigaction(SIGPIPE, &action, nullptr) != 0)
    {
        perror("failed to ignore SIGPIPE: sigaction");
        return 1;
    }

    // Without a display Qt would end the process from inside the
    // constructor with a message about plugins; say what is missing instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    {
        fprintf(stderr, "The client needs a desktop session: no display found (DISPLAY is not set).\n");
        return 1;
    }

    // Logging starts ahead of the application object, so that its construction can already be
    // logged.
    StartLogService();
    const std::string strLogFolder = LogFolder();
    EnableFileLog(strLogFolder);

    auto* pApp = new CCorvaneApplication(QString::fromLatin1(kAppId), argc, argv);
    Corvane::RaiseNoFileLimit();
    QTextCodec* pUtf8 = QTextCodec::codecForName("UTF-8");
    // Qt's local 8-bit conversions use this codec from here on, among them the "already running"
    // text that Run prints to stderr.
    QTextCodec::setCodecForLocale(pUtf8);

    const int nResult = Run(pApp, strLogFolder);

    // The log is closed before the application object is deleted, so its destructor runs without
    // the log service.
    DisableTarget(LOG_SERVICE_FILE);
    StopLogService(true);
    delete pApp;
    return nResult;
}
