/*
 * Implements the client's application object, from building the GUI surroundings to orderly
 * shutdown. The constructor sets up font, style, settings and translations; the startup stages
 * then prepare the database, log a user in and build the pages behind a splash screen, and the
 * destructor takes these down before it stops the module layer. Exceptions from event handlers end
 * in notify, while errors reported by the module layer come in through Receive and travel by
 * signal to OnExitMessage, which shows the first one and asks the windows to close. Database work
 * runs through an exchangeable DatabaseLayer and message boxes through an optional hook. Free
 * functions at the end raise the limit of open files and write the crash record.
 */
#include "ui/CorvaneApplication/CorvaneApplication.h"

#include <sys/resource.h>
#include <time.h>

#include <QFile>
#include <QFont>
#include <QMutex>
#include <QThread>
#include <QTranslator>
#include <ctime>
#include <fstream>
#include <mutex>
#include <new>

#include "module/Alarm/Core/AlarmMgr.h"
#include "module/InfoMgr/DataImport/DBApp.h"
#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "module/InfoMgr/UserMgr/SystemCfg.h"
#include "module/InfoMgr/UserMgr/User.h"
#include "module/InfoMgr/UserMgr/UserMgr.h"
#include "module/InitModule.h"
#include "module/Log/LogService.h"
#include "module/Public/EncpyLoader.h"
#include "module/Public/Singleton.h"
#include "module/Public/StringResource.h"
#include "module/Public/Utility.h"
#include "platform/orbnet/OrbNet.h"
#include "ui/CorvaneApplication/SingleInstance.h"
#include "ui/CorvaneApplication/SplashScreen.h"
#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/ClientRestoreMgr.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Public/Common/ScreenAdapter.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/Controls/CorvaneStyle.h"
#include "ui/Public/Controls/ToolTip.h"
#include "ui/Public/DBMaintain/DBImportThread.h"
#include "ui/Public/DBMaintain/DBProcess.h"
#include "ui/Public/Dialogs/BusinessInterfaceMgr.h"
#include "ui/Public/Dialogs/WaitDialogs.h"
#include "ui/Public/Dialogs/WarningDlg.h"
#include "ui/SerialKB/SerialKB.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/Shell/ClientPropertyMgr.h"
#include "ui/UserMgr/UserLoginDialog.h"

// Q_INIT_RESOURCE declares a global function and does not work inside a namespace, so this helper
// stands outside the unnamed one below.
static void InitSplashResources()
{
    Q_INIT_RESOURCE(Splash);
}

namespace {

constexpr int kSqliteError = Corvane::ERROR_LEVEL1_SQLITE;
// SQLite's result code for a malformed database image; it leads to a repair instead of the general
// database message.
constexpr int kSqliteCorrupt = 11;

// Guards g_messageHook, which is set and read through different calls.
QMutex g_hookMutex;
CCorvaneApplication::MessageHook g_messageHook;

// Copies the hook under the lock and calls it after the lock is released. Calling it with the lock
// held would block a hook that itself sets a new hook, and would hold up other callers while a box
// is open.
int RunBox(const QString& strText, bool bQuestion)
{
    CCorvaneApplication::MessageHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        hook = g_messageHook;
    }
    if (hook)
        return hook(strText, bQuestion);
    return bQuestion ? CWarningDlg::CheckMessageInfo(qCorvane::GetWindowTitle(), strText, nullptr)
                     : CWarningDlg::ShowMessageInfo(qCorvane::GetWindowTitle(), strText, nullptr);
}

ClientConfigMgr* Config()
{
    return Corvane::CSingleton<ClientConfigMgr>::Instance();
}

ClientPropertyMgr* Languages()
{
    return Corvane::CSingleton<ClientPropertyMgr>::Instance();
}

// The module layer takes byte strings, so Qt texts are converted here before they are handed over.
std::string ModuleText(const QString& strText)
{
    return qCorvane::ConvertFromUnicodeQString(strText, false);
}

// The entry carries the current time in whole seconds and is dropped silently when there is no log
// manager.
void AddSystemLog(Corvane::tagSystemLog::LogType eType, const QString& strText, unsigned int uUserLSH)
{
    if (Corvane::CLocalLogMgr* pLogs = Corvane::CLocalLogMgr::Instance())
        pLogs->AddSystemLog(static_cast<long>(time(nullptr)), eType, ModuleText(strText), uUserLSH);
}

} // namespace

// ------------------------------------------------------------ database layer

DBMaintain::StartupResult CCorvaneApplication::DatabaseLayer::PrepareFiles(const DBMaintain::UpgradeRunner& runUpgrade)
{
    return DBMaintain::PrepareDatabaseFiles(runUpgrade);
}

bool CCorvaneApplication::DatabaseLayer::ChangeDefaultSysPath(const std::string& strDBPath, const std::string& strBase)
{
    Corvane::CDBApp app;
    return app.ChangeDefaultSysPath(strDBPath, strBase);
}

void CCorvaneApplication::DatabaseLayer::InitModule(int nLogLevel, int nLanguageType)
{
    Corvane::InitModule(nLogLevel, nLanguageType);
}

void CCorvaneApplication::DatabaseLayer::LoadAdditionalLib(int nKind, const std::string& strPath)
{
    ORBNET_LoadAdditionalLib(nKind, strPath.c_str());
}

bool CCorvaneApplication::DatabaseLayer::RepairDB(QString& strError)
{
    return VovUzoProcess::RepairDBDiskImage(strError);
}

// ------------------------------------------------------------ message boxes

void CCorvaneApplication::SetMessageHook(MessageHook hook)
{
    // A box that is already running keeps the copy RunBox took, so a new hook takes effect from
    // the next box on.
    QMutexLocker lock(&g_hookMutex);
    g_messageHook = std::move(hook);
}

int CCorvaneApplication::ShowInfo(const QString& strText)
{
    return RunBox(strText, false);
}

int CCorvaneApplication::AskQuestion(const QString& strText)
{
    return RunBox(strText, true);
}

// ------------------------------------------------------------ construction

CCorvaneApplication::CCorvaneApplication(const QString& strAppId, int& argc, char** argv, const QString& strRuntimeDir)
    : QApplication(argc, argv), m_pDatabase(new DatabaseLayer)
{
    InitSplashResources();
    m_pInstance.reset(new CSingleInstance(strAppId, strRuntimeDir));

    setEffectEnabled(Qt::UI_AnimateMenu, false);
    // By default Qt quits when the last visible window closes. With this off, a moment without
    // windows does not end the program, and quitting has to be asked for.
    setQuitOnLastWindowClosed(false);
    // The font is set before InitGuiModel because LoadTranslator, called there, may replace it
    // with one for the client language. In the opposite order Arial would win.
    LoadFont();
    SetStyle();
    InitGuiModel();
    // The default connection type matters: an emit from this object's own thread runs the slot at
    // once, one from another thread is queued into this object's event loop, so the box opens in
    // the GUI thread.
    connect(this, &CCorvaneApplication::SignalExitMessage, this, &CCorvaneApplication::OnExitMessage);
}

// The order counts. The logout entry needs the user and log managers, and views, settings and
// keyboard are closed before ShowCloseSplash, which stops the module layer. When nobody is logged
// in, no logout entry is written.
CCorvaneApplication::~CCorvaneApplication()
{
    Corvane::CUserMgr* pUsers = Corvane::CUserMgr::Instance();
    Corvane::tagUserData user;
    if (pUsers && pUsers->GetCurrentUserData(user))
    {
        AddSystemLog(Corvane::tagSystemLog::UserLogout, tr("User Logout"), user.LSH);
        // Committed now: the log must not depend on what the module stop
        // still manages to write.
        if (Corvane::CLocalLogMgr* pLogs = Corvane::CLocalLogMgr::Instance())
            pLogs->ExecuteCmd();
    }
    // m_alarmLog is a member of this object, so the alarm manager has to drop its pointer before
    // the members are destroyed.
    if (Corvane::CAlarmMgr* pAlarms = Corvane::CAlarmMgr::Instance())
        pAlarms->UnregisterListener(&m_alarmLog);

    if (ClientRestoreMgr* pRestore = ClientRestoreMgr::Instance())
        pRestore->Clear();
    Config()->Clear();
    if (CViewStoregeManager* pViews = CViewStoregeManager::Instance())
        pViews->Clear();
    if (CSerialKB* pKB = CSerialKB::Instance())
        pKB->CloseSerialKB();
    // Ends in UninitModule even when no splash exists, so steps that need the running modules
    // belong above this line.
    ShowCloseSplash();
    // The sink ends with the module layer; nothing may reach it once this
    // object is gone.
    if (Corvane::CErrorImplMgr* pSinks = Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance())
        pSinks->DelErrorImpl(this);

    // Created in InitGuiModel and held by this static pointer, which is reset so that it does not
    // point at a deleted object.
    delete CObjectSingleton<CBusinessInterfaceMgr>::m_sInstance;
    CObjectSingleton<CBusinessInterfaceMgr>::m_sInstance = nullptr;
}

bool CCorvaneApplication::isRunning() const
{
    return m_pInstance->isRunning();
}

void CCorvaneApplication::LoadFont()
{
    QFont font(QStringLiteral("Arial"), 12);
    // The hint asks for a similar sans serif font where Arial is not installed.
    font.setStyleHint(QFont::Helvetica, QFont::PreferAntialias);
    setFont(font);
}

void CCorvaneApplication::SetStyle()
{
    // QApplication takes ownership of the style, so it is not deleted here.
    setStyle(new CCorvaneStyle);
    QFile file(QStringLiteral(":/qss/Corvane.qss"));
    QString strSheet;
    // If the resource cannot be opened, the sheet consists of just the rule appended below.
    // Latin-1 turns each byte into one character, so text beyond ASCII in a UTF-8 sheet would come
    // out wrong.
    if (file.open(QIODevice::ReadOnly))
        strSheet = QString::fromLatin1(file.readAll());
    // Takes away the outline a CPushButton would otherwise draw when it has the focus.
    strSheet += QStringLiteral("CPushButton \n{ \noutline:none;\n}");
    setStyleSheet(strSheet);
}

// The steps build on each other: the settings are loaded first because the text codec is taken
// from them, and the translators follow once the codec is set.
void CCorvaneApplication::InitGuiModel()
{
    CObjectSingleton<CBusinessInterfaceMgr>::m_sInstance = new CBusinessInterfaceMgr(this);
    Config()->LoadConfigXml(qCorvane::GetTargetPathFile(QStringLiteral("Setup.xml")));
    ClientRestoreMgr::Instance()->LoadXml(qCorvane::GetTargetPathFile(QStringLiteral("ClientRestore.xml")));
    EncpyLoader::Instance().LoadKeyXml(qCorvane::GetTargetPathFile(QStringLiteral("config2.xml")));
    qCorvane::InitGuiTextCodec(Config()->GetLocaleCodec());
    LoadTranslator();
    // A default QFont copies the application font, so after LoadTranslator the tooltips follow the
    // font chosen for the language and differ in size.
    QFont tipFont;
    tipFont.setPointSize(13);
    CToolTip::setFont(tipFont);
}

// Without a current language, neither translator nor font changes. Each of the two translators may
// be missing without affecting the other.
void CCorvaneApplication::LoadTranslator()
{
    const ClientLanguageProperty* pLanguage = Languages()->GetClientCurLanguageProperty();
    if (!pLanguage)
        return;
    if (pLanguage->GetTranslator())
        installTranslator(pLanguage->GetTranslator());
    // Qt asks the translator installed last first, so this one is searched before the client's
    // own.
    if (pLanguage->GetQtTranslator())
        installTranslator(pLanguage->GetQtTranslator());
    QString strFamily;
    // Four language keys need another font family; for the rest the font from LoadFont stays in
    // place.
    switch (pLanguage->GetKey())
    {
    case 9:
    case 21:
        strFamily = QStringLiteral("Batang");
        break;
    case 10:
    case 22:
        strFamily = QStringLiteral("Tahoma");
        break;
    default:
        return;
    }
    QFont font(strFamily, 12);
    font.setStyleHint(QFont::Helvetica, QFont::PreferAntialias);
    setFont(font);
}

// A null pointer brings back the standard layer. Together with the constructor this keeps
// m_pDatabase set, which is why the database stage uses it without a test.
void CCorvaneApplication::SetDatabaseLayer(std::unique_ptr<DatabaseLayer> pLayer)
{
    m_pDatabase = pLayer ? std::move(pLayer) : std::unique_ptr<DatabaseLayer>(new DatabaseLayer);
}

// ------------------------------------------------------------ screens

bool CCorvaneApplication::IsAvailableDesktop()
{
    // Compares the right and bottom edges in desktop coordinates, not the sizes, and the two
    // conditions may be met by different screens. Two 800x600 screens side by side reach x = 1600
    // but only y = 600, so the result is false; a single 1024x768 screen at the origin just
    // passes. Without a screen it is false.
    bool bWidth = false;
    bool bHeight = false;
    for (const qCorvane::CScreenInfo& screen : qCorvane::Screens().Screens())
    {
        const QRect& rc = screen.rcGeometry;
        bWidth = bWidth || rc.x() + rc.width() >= 1024;
        bHeight = bHeight || rc.y() + rc.height() >= 768;
    }
    return bWidth && bHeight;
}

// ------------------------------------------------------------ database stage

void CCorvaneApplication::FillStringResource()
{
    using Corvane::SetResourceText;
    // The module layer reads its texts from this global structure, so they are filled in the
    // current language before the database steps start.
    Corvane::StringResource& r = Corvane::g_struStrResource;
    // The reference keeps each field's own type for SetResourceText. Texts with %s and %d are
    // templates, so a translation has to keep both markers in that order.
    auto set = [](auto& field, const QString& strText) { SetResourceText(field, ModuleText(strText).c_str()); };
    set(r.szNotSameTable, tr("Not the same table:") + QLatin1Char(' '));
    set(r.szNoTable, tr("No table:") + QLatin1Char(' '));
    set(r.szCamera, tr("Camera"));
    set(r.szIPCamera, tr("IPCamera"));
    set(r.szZeroCamera, tr("ZeroCamera"));
    set(r.szSensorAlarm, tr("Sensor Alarm"));
    set(r.szHDDFullAlarm, tr("HDD Full Alarm"));
    set(r.szVideoLostAlarm, tr("Video Lost Alarm"));
    set(r.szMotionDetectionAlarm, tr("Motion Detection Alarm"));
    set(r.szTraversePlaneAlarm, tr("VCA traverse plane Alarm"));
    set(r.szIntrusionAlarm, tr("VCA intrusion Alarm"));
    set(r.szDefocusAlarm, tr("Defocus Alarm"));
    set(r.szFaceDetectionAlarm, tr("Face Detection Alarm"));
    set(r.szSceneChangeAlarm, tr("Scence Change Alarm"));
    set(r.szAudioExceptionAlarm, tr("Audio Exception Alarm"));
    set(r.szAudioMutationAlarm, tr("Audio Mutation Alarm"));
    set(r.szHDDUnformattedAlarm, tr("HDD Unformatted Alarm"));
    set(r.szHDDErrorAlarm, tr("HDD Read/Write Error Alarm"));
    set(r.szVideoTamperingAlarm, tr("Video Tampering Alarm"));
    set(r.szVideoStandardMismatchAlarm, tr("Video Standard Mismatch Alarm"));
    set(r.szIllegalAccessAlarm, tr("Illegal Access Alarm"));
    set(r.szVideoSignalException, tr("Video Signal Exception"));
    set(r.szRecordErrorAlarm, tr("Alarm For Record Error"));
    set(r.szArrayException, tr("Array Exception"));
    set(r.szResolutionMismatchAlarm, tr("Input/recording resolution mismatch"));
    set(r.szSetupAlarmFailedDevice, tr("Failed to setup alarm, device name: %s, error code: %d."));
    set(r.szSetupAlarmFailedNVR, tr("Failed to setup alarm, NVR name: %s, error code: %d."));
    set(r.szSetupAlarmFailedDecoder, tr("Failed to setup alarm, decoder name: %s, error code: %d."));
    set(r.szSwitchAlarms, tr("Switch Alarms"));
    set(r.szAnalogAlarms, tr("Analog Alarms"));
    set(r.szFaultAlarms, tr("Fault Alarms"));
    set(r.szPullOutSubBoard, tr("Pull Out Sub Board"));
    set(r.szInsertSubBoard, tr("Insert Sub Board"));
    set(r.szOverTemperatureMax, tr("Over temperature Max limits"));
    set(r.szOverTemperatureMin, tr("Over Temperature Min Limits"));
    set(r.szFanStateException, tr("Fan State Exception"));
    set(r.szSubSystemException, tr("Sub System Exception"));
    set(r.szOpticalException, tr("Optical Excption"));
    set(r.szFrontPanelException, tr("Front Panel Excption"));
    // File names are appended to this directly, as in LoadDataBaseSteps, so the path has to end
    // with a slash.
    r.strDBDir = qCorvane::GetTargetPath().toLocal8Bit().toStdString();
}

// False means that startup cannot go on and the operator has been told. Errors outside the data
// and SQLite levels come out as an exception, so the caller has to expect both.
bool CCorvaneApplication::LoadDataBase()
{
    FillStringResource();
    try
    {
        return LoadDataBaseSteps();
    }
    catch (const Corvane::CError& error)
    {
        // Must come before the general test below, which matches the same first level and would
        // hide the repair.
        if (error.m_nFirstLevelCode == kSqliteError && error.m_nSecondLevelCode == kSqliteCorrupt)
        {
            OfferRepair();
            // False even after a successful repair, because the repaired database takes effect at
            // the next start.
            return false;
        }
        if (error.m_nFirstLevelCode == Corvane::ERROR_LEVEL1_DATA || error.m_nFirstLevelCode == kSqliteError)
        {
            // The second level code goes into the text: an SQLite error with code 5 ends in "code:
            // 5".
            ShowInfo(tr("Database exception occurs, please reinstall the database. code:") + QLatin1Char(' ') +
                     QString::number(error.m_nSecondLevelCode));
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][main]CError[%s]", error.m_strMessage.c_str());
            return false;
        }
        throw Corvane::CError(error);
    }
}

void CCorvaneApplication::OfferRepair()
{
    // The result of this box is not used: it informs, and the repair begins as soon as it is
    // closed.
    ShowInfo(tr("Database disk image is malformed, try to repair."));
    QString strError;
    if (m_pDatabase->RepairDB(strError))
    {
        ShowInfo(tr("Take effect after reboot."));
    }
    else
    {
        // On failure the text supplied by RepairDB is shown as it is and also logged.
        ShowInfo(strError);
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][main]CError[%s]", strError.toLocal8Bit().constData());
    }
}

// For an error that got past the other handlers. A malformed database is repaired here as well,
// and the crash record is written in either case, after the repair boxes have been closed.
void CCorvaneApplication::RecordEscapedError(const Corvane::CError& error, const std::string& strLogDir,
                                             const std::string& strReport)
{
    if (error.m_nFirstLevelCode == kSqliteError && error.m_nSecondLevelCode == kSqliteCorrupt)
        OfferRepair();
    Corvane::WriteCrashRecord(strLogDir, "CError: " + error.m_strMessage, strReport);
}

// Brings the database up in a fixed order: files prepared or upgraded, media folders reset,
// modules started, libraries loaded, listeners registered. Just a failed preparation ends it with
// false; errors thrown by later steps go to LoadDataBase.
bool CCorvaneApplication::LoadDataBaseSteps()
{
    const int nLogLevel = Config()->GetIntValue(ClientConfigMgr::LogLevel);

    // Runs the upgrade in its own thread while the dialog's event loop keeps the GUI drawing, and
    // returns when the dialog closes.
    DBMaintain::UpgradeRunner runUpgrade = [](CUpdateZuzAduThread& thread) {
        ChaseDialog dialog(nullptr, QStringLiteral(":/images/Loading.gif"), tr("Database is being upgraded."), false);
        dialog.setWindowFlags(Qt::SplashScreen);
        // Connected before the thread starts, otherwise a quick upgrade could signal its end
        // unheard and the dialog would stay open. A signal sent before exec is queued and handled
        // once the loop runs.
        connect(&thread, &CUpdateZuzAduThread::SignalStopThread, &dialog, &ChaseDialog::SetStopChase);
        thread.start(QThread::InheritPriority);
        dialog.exec();
    };
    const DBMaintain::StartupResult result = m_pDatabase->PrepareFiles(runUpgrade);
    // The notices are gathered into one box, one per line, and appear even when the preparation
    // failed, ahead of its error.
    if (!result.lstNotices.isEmpty())
        ShowInfo(result.lstNotices.join(QLatin1Char('\n')));
    if (!result.bOk)
    {
        ShowInfo(result.strError);
        return false;
    }

    const std::string strDir = Corvane::g_struStrResource.strDBDir;
    // A failure here is only logged; startup goes on with the media folders as they are.
    if (!m_pDatabase->ChangeDefaultSysPath(strDir + "VovUzo.db", ModuleText(qCorvane::GetDefaultMediaBase())))
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCorvaneApplication::LoadDataBase]Reset media folders failed");

    const ClientLanguageProperty* pLanguage = Languages()->GetClientCurLanguageProperty();
    // Comes after the files are prepared, so the modules meet an upgraded database. Key 0 stands
    // in when there is no current language.
    m_pDatabase->InitModule(nLogLevel, pLanguage ? pLanguage->GetKey() : 0);

    // The plugin folder lies beside the program folder: from "/opt/client/bin/" the path becomes
    // "/opt/client/bin/../Plugins/".
    const QString strPlugins = qCorvane::GetTargetPath() + QStringLiteral("../Plugins/");
    m_pDatabase->LoadAdditionalLib(2, ModuleText(strPlugins + QStringLiteral("libTransora.so")));
    m_pDatabase->LoadAdditionalLib(3, ModuleText(strPlugins + QStringLiteral("libTransoraClient.so")));
    m_pDatabase->LoadAdditionalLib(0, ModuleText(strPlugins + QStringLiteral("libLumoraCtrl.so")));

    // Registered once the modules are running; the destructor holds the matching removal.
    if (Corvane::CAlarmMgr* pAlarms = Corvane::CAlarmMgr::Instance())
        pAlarms->RegisterListener(&m_alarmLog);
    // From here on errors handed to the sink manager arrive in Receive.
    Corvane::CSingleton<Corvane::CErrorImplMgr>::Instance()->AddErrorImpl(this);
    return true;
}

// ------------------------------------------------------------ login and pages

bool CCorvaneApplication::ShowLogin()
{
    Corvane::CSystemCfgMgr* pCfgMgr = Corvane::CSystemCfgMgr::Instance();
    Corvane::CSystemCfg* pCfg = pCfgMgr ? pCfgMgr->GetSystemCfg() : nullptr;
    Corvane::CUserMgr* pUsers = Corvane::CUserMgr::Instance();
    Corvane::CUser* pLast = pUsers ? pUsers->FindLastLogin() : nullptr;
    // Automatic login needs the setting, a system configuration and a user who logged in before;
    // if one is missing, the dialog opens.
    if (pCfg && pCfg->IsAutoLogin() && pLast)
    {
        const Corvane::tagUserData user = pLast->GetUserData();
        // When the stored login is refused, control falls through to the dialog, so the operator
        // can still get in by hand.
        if (pUsers->Login(user.Name, user.Password))
        {
            AddSystemLog(Corvane::tagSystemLog::UserLogin, tr("User Login"), user.LSH);
            return true;
        }
    }
    CUserLoginDialog dialog(CUserLoginDialog::StartupLogin, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

QColor CCorvaneApplication::SplashColor()
{
    return QColor(66, 2, 2);
}

// nIndex counts from 0 and nCount must not be 0. Multiplying before the integer division keeps the
// percentage: view 0 of 8 gives 100 * 1 / 8 = 12, shown as "(12%)", while dividing first would
// give 0 until the last view.
QString CCorvaneApplication::ProgressText(int nIndex, int nCount)
{
    return tr("Init Client...") + QStringLiteral("(%1%)").arg(100 * (nIndex + 1) / nCount);
}

// The splash is hidden, not deleted, after the pages are built, because ShowCloseSplash shows it
// again at exit. The returned pointer stays owned by the application, so the caller must not
// delete it.
CSplashScreen* CCorvaneApplication::ShowSplash()
{
    const ClientLanguageProperty* pLanguage = Languages()->GetClientCurLanguageProperty();
    // A second call replaces the earlier splash; deleting a null pointer does nothing on the
    // first.
    delete m_pSplash;
    m_pSplash = new CSplashScreen(pLanguage ? pLanguage->GetSplashPixmap() : QPixmap());
    m_pSplash->show();
    m_pSplash->SetMessageInfo(tr("Initializing parameters,Please wait..."), Qt::AlignCenter, SplashColor());
    LoadAllFrame();
    m_pSplash->hide();
    return m_pSplash;
}

// The text is set before a view is built, so the last view is still loading while 100% is shown.
// With no views the loop does not run, which also keeps ProgressText from dividing by zero.
void CCorvaneApplication::LoadAllFrame()
{
    CViewStoregeManager* pViews = CViewStoregeManager::Instance();
    const int nCount = pViews->GetInitViewNum();
    for (int i = 0; i < nCount; ++i)
    {
        // The pages can be built without a splash; then no progress is shown.
        if (m_pSplash)
            m_pSplash->SetMessageInfo(ProgressText(i, nCount), Qt::AlignCenter, SplashColor());
        pViews->InitAView(i);
    }
}

void CCorvaneApplication::InitSerialKB()
{
    Corvane::CSystemCfgMgr* pCfgMgr = Corvane::CSystemCfgMgr::Instance();
    const Corvane::CSystemCfg* pCfg = pCfgMgr ? pCfgMgr->GetSystemCfg() : nullptr;
    CSerialKB* pKB = CSerialKB::Instance();
    // Without a system configuration the port is unknown and the keyboard stays closed. The
    // destructor closes it again.
    if (pCfg && pKB)
        pKB->OpenSerialKB(static_cast<int>(pCfg->GetSystemParam().eCOMJoystick));
}

void CCorvaneApplication::ShowCloseSplash()
{
    // There is no splash when the program ends before ShowSplash; then just the module layer is
    // stopped.
    if (m_pSplash)
    {
        m_pSplash->show();
        m_pSplash->SetMessageInfo(tr("Restore State..."), Qt::AlignCenter, SplashColor());
        delete m_pSplash;
        m_pSplash = nullptr;
    }
    Corvane::UninitModule();
}

// ------------------------------------------------------------ errors

bool CCorvaneApplication::notify(QObject* pReceiver, QEvent* pEvent)
{
    // Reported as handled without being delivered, so receivers do not react to the application
    // font changes made in LoadFont and LoadTranslator.
    if (pEvent->type() == QEvent::ApplicationFontChange)
        return true;
    // Qt does not support exceptions passing through its event loop, so they are stopped here at
    // the single delivery. The event is logged with its type and counted as not handled, and the
    // program goes on.
    try
    {
        return QApplication::notify(pReceiver, pEvent);
    }
    catch (const Corvane::CError& error)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCorvaneApplication::notify]CError[%d][%d][%s], event %d", error.m_nFirstLevelCode,
                    error.m_nSecondLevelCode, error.m_strMessage.c_str(), static_cast<int>(pEvent->type()));
    }
    catch (const std::exception& error)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCorvaneApplication::notify]exception[%s], event %d", error.what(),
                    static_cast<int>(pEvent->type()));
    }
    catch (...)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CCorvaneApplication::notify]unknown exception, event %d",
                    static_cast<int>(pEvent->type()));
    }
    return false;
}

// Just the SQLite and the general text carry codes. In the general one the chained arg calls fill
// the lowest marker left, so the first level lands in %1 and the second in %2.
QString CCorvaneApplication::ExitText(int nFirstLevel, int nSecondLevel)
{
    switch (nFirstLevel)
    {
    case Corvane::ERROR_LEVEL1_SQLITE:
        return tr("Capture a database exception, please restart the program. Error code: %1.").arg(nSecondLevel);
    case Corvane::ERROR_LEVEL1_MEMORY:
        return tr("Failed to allocate memory, please restart the program.");
    default:
        return tr("Capture to an unknown error, please restart the program. The first level error code: %1. The "
                  "second level error code: %2.")
            .arg(nFirstLevel)
            .arg(nSecondLevel);
    }
}

// May be called from any thread. The error is read only during the call, since the signal carries
// a text of its own. True means the error was accepted; from another thread the box may not have
// appeared yet, as the signal is queued.
bool CCorvaneApplication::Receive(const Corvane::CError* pError)
{
    if (!pError)
        return false;
    const QString strText = [pError] {
        // Errors may arrive from several threads at once. The translated
        // texts and the queued signal pass through Qt's own futex locks,
        // which the thread checker cannot see: one lock of ours orders the
        // offers of other threads (only posting happens under it).
        static std::mutex textMutex;
        std::lock_guard<std::mutex> lock(textMutex);
        return ExitText(pError->m_nFirstLevelCode, pError->m_nSecondLevelCode);
    }();
    if (QThread::currentThread() == thread())
    {
        // Shown at once, in a nested event loop: no lock held across it.
        emit SignalExitMessage(strText);
        return true;
    }
    static std::mutex postMutex;
    std::lock_guard<std::mutex> lock(postMutex);
    emit SignalExitMessage(strText);
    return true;
}

void CCorvaneApplication::OnExitMessage(const QString& strText)
{
    // Stays set for the rest of the process, so the first error wins. Errors that arrive while the
    // box below runs its own event loop are dropped instead of opening more boxes. The slot runs
    // in this object's thread, so the flag needs no lock.
    static bool bExist = false;
    if (bExist)
        return;
    bExist = true;
    // Set before the box opens, so the pending exit is already visible while the operator reads
    // the text; the windows are asked to close after that.
    m_bExitRequested = true;
    ShowInfo(strText);
    emit SignalCloseWindow();
}

// ------------------------------------------------------------ process helpers

namespace Corvane {

// Raises the soft limit to at least 2048 without going past the hard limit, and keeps a higher
// one. Soft 1024 with hard 4096 gives 2048, soft 4096 with hard 8192 stays 4096, and soft 1024
// with hard 1024 stays 1024.
unsigned long long NoFileSoftLimit(unsigned long long ullSoft, unsigned long long ullHard)
{
    const unsigned long long ullWanted = ullSoft > 2048 ? ullSoft : 2048;
    return ullWanted < ullHard ? ullWanted : ullHard;
}

// Best effort: if the limit cannot be read or set, the process goes on with the one it has.
void RaiseNoFileLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // RLIM_INFINITY is the largest value, so the comparison holds for it too.
    const rlim_t soft = static_cast<rlim_t>(NoFileSoftLimit(limit.rlim_cur, limit.rlim_max));
    if (soft == limit.rlim_cur)
        return;
    // Just the soft value changes. A process may raise it up to its hard limit without special
    // rights.
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Gives local time. A negative time or one that cannot be converted yields the row of zeros, so
// the record still begins with a field of the usual width.
std::string CrashTimeText(long long llTime)
{
    if (llTime < 0)
        return "0000-00-00 00:00:00";
    const time_t t = static_cast<time_t>(llTime);
    struct tm local;
    if (!localtime_r(&t, &local))
        return "0000-00-00 00:00:00";
    // The format needs 19 characters and a terminator for a four-digit year, which fits well
    // within 32.
    char szBuf[32] = {0};
    strftime(szBuf, sizeof(szBuf), "%Y-%m-%d %H:%M:%S", &local);
    return szBuf;
}

// Truncates the file, so it holds just the latest record: time and cause on the first line, the
// report below. The result of creating the folder is not looked at; a folder that is still missing
// shows up as a failed open and returns false.
bool WriteCrashRecord(const std::string& strLogDir, const std::string& strWhat, const std::string& strReport)
{
    MakeFullPathDir(strLogDir.c_str());
    std::string strPath = strLogDir;
    // "/var/log" and "/var/log/" both lead to "/var/log/Exception.log". An empty folder gets no
    // slash, which would mean the root, and so the file goes to the current directory.
    if (!strPath.empty() && strPath.back() != '/')
        strPath += '/';
    std::ofstream out(strPath + "Exception.log", std::ios::out | std::ios::trunc);
    if (!out)
        return false;
    out << CrashTimeText(static_cast<long long>(time(nullptr))) << ' ' << strWhat << '\n' << strReport << '\n';
    return static_cast<bool>(out);
}

} // namespace Corvane
