/*
 * Shows a Qt window in which a device's identity and network records are read, edited, saved and
 * exported through the ORBNET calls. The exported functions share one State under a mutex, and all
 * but QORM_GetLastErrorInfo pass through Enter, which journals the call and may fail it on a
 * test's request. QORM_Init must come before QORM_ShowDeviceConfig, which takes the language and
 * size set by then. The last error is kept per thread, so it must be asked for on the thread whose
 * call failed. The QormSim functions plan failures, read back what was recorded and reset the
 * state.
 */
#include "platform/qorm/QORM.h"
#include "platform/qorm/QormSim.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCodec>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/orbnet/OrbNet.h"

namespace {

// The mutex guards all the other members. Code that builds, deletes or loads a window runs without
// it.
struct State {
    std::mutex mutex;
    bool initialised = false;
    int language = QORM_LANGUAGE_ENGLISH;
    std::string folder;
    uint32_t width = 850;
    uint32_t height = 650;
    // One entry per call in the form "QORM_SetWndProperty(850x650)", failed calls included.
    std::vector<std::string> journal;
    struct Failure {
        std::string text;
        // How many calls are still let through before the failure strikes.
        int skip = 0;
    };
    std::map<std::string, Failure> failures;
    std::vector<unsigned char> lastDevice;
    // Windows delete themselves when closed; a QPointer turns null then instead of dangling.
    std::vector<QPointer<QWidget>> windows;
};

State& S()
{
    static State s;
    return s;
}

thread_local int t_error = QORM_NOERROR;
thread_local std::string t_errorText;

// Returns 0 so that a caller can set the error and leave in one statement. In CDeviceWindow::Load
// the 0 becomes false.
int Fail(int error, const std::string& text)
{
    t_error = error;
    t_errorText = text;
    return 0;
}

// Also clears the error, so a successful call wipes out the text of an earlier failure on the same
// thread.
int Ok()
{
    t_error = QORM_NOERROR;
    t_errorText.clear();
    return 1;
}

// Journals the call; true when a test asked it to fail (error already set).
bool Enter(const std::string& call, const std::string& args)
{
    std::string text;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().journal.push_back(call + "(" + args + ")");
        auto it = S().failures.find(call);
        if (it == S().failures.end())
            return false;
        // With a skip of 2 the first two calls pass and count it down to 0. The third fails and
        // removes the entry, so the fourth passes again.
        if (it->second.skip > 0) {
            --it->second.skip;
            return false;
        }
        text = it->second.text;
        S().failures.erase(it);
    }
    Fail(QORM_DEVICE_ERROR, text);
    return true;
}

// A device field may be filled to its last byte with no terminator, so the length is bounded by
// cap. Latin-1 stands in when Qt has no GB2312 codec.
QString DeviceText(const char* p, size_t cap)
{
    QTextCodec* codec = QTextCodec::codecForName("GB2312");
    const QByteArray bytes(p, static_cast<int>(strnlen(p, cap)));
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// Clears the whole field first, so no rest of a longer old text remains behind a shorter new one.
// The limit here is in bytes, while the edit fields limit characters. A text that fills the field
// gets no terminator, which DeviceText allows for.
void PutDeviceText(char* p, size_t cap, const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("GB2312");
    const QByteArray bytes = codec ? codec->fromUnicode(text) : text.toLatin1();
    std::memset(p, 0, cap);
    std::memcpy(p, bytes.constData(), std::min<size_t>(cap, static_cast<size_t>(bytes.size())));
}

// The date has one byte each for year, month and day: 0x170A05 gives "231005". With threePart,
// 0x04010005 reads as V4.1.5. If the top byte is zero, or threePart is false, the halves are the
// two parts, so 0x00030002 reads as V3.2.
QString VersionText(uint32_t v, uint32_t d, bool threePart)
{
    const QString date = QString::asprintf("%02u%02u%02u", d >> 16, (d >> 8) & 0xFF, d & 0xFF);
    if (threePart && (v >> 24) != 0)
        return QString::asprintf("V%u.%u.%u build ", v >> 24, (v >> 16) & 0xFF, v & 0xFFFF) + date;
    return QString::asprintf("V%u.%u build ", v >> 16, v & 0xFFFF) + date;
}

// Reads the library's last error, so it belongs directly after the ORBNET call that failed.
QString LibraryError()
{
    int error = static_cast<int>(ORBNET_GetLastError());
    return QString("%1 (%2)").arg(QString::fromLocal8Bit(ORBNET_GetErrorMsg(&error))).arg(error);
}

// The configuration window of one device: identity and versions, network.
class CDeviceWindow : public QDialog
{
public:
    // Only builds the widgets; they stay empty until Load succeeds. The object names are the same
    // in both languages, so a widget can be found by name whatever its label says.
    CDeviceWindow(int loginId, const QString& title, bool chinese, QWidget* parent)
        : QDialog(parent), m_loginId(loginId), m_chinese(chinese)
    {
        setObjectName("QormDeviceConfig");
        // Closing destroys the window, so nobody has to delete it after it has been shown.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(Tr("Remote Configuration", "远程配置") + " - " + title);

        auto* identity = new QGroupBox(Tr("Device Information", "设备信息"), this);
        auto* idForm = new QFormLayout(identity);
        m_name = Edit("deviceName", 32);
        idForm->addRow(Tr("Device Name", "设备名称"), m_name);
        idForm->addRow(Tr("Serial No.", "序列号"), m_serial = Value("serial"));
        idForm->addRow(Tr("Device Type", "设备型号"), m_type = Value("deviceType"));
        idForm->addRow(Tr("Channels", "通道数"), m_channels = Value("channels"));
        idForm->addRow(Tr("Firmware Version", "主控版本"), m_software = Value("softwareVersion"));
        idForm->addRow(Tr("Encoding Version", "编码版本"), m_dsp = Value("dspVersion"));

        auto* network = new QGroupBox(Tr("Network", "网络"), this);
        auto* netForm = new QFormLayout(network);
        netForm->addRow(Tr("IPv4 Address", "IPv4地址"), m_address = Edit("ipv4", 15));
        netForm->addRow(Tr("Subnet Mask", "子网掩码"), m_mask = Edit("mask", 15));
        netForm->addRow(Tr("Default Gateway", "默认网关"), m_gateway = Edit("gateway", 15));
        m_port = new QSpinBox(this);
        m_port->setObjectName("port");
        // The upper bound is the largest 16-bit value, so the cast to uint16_t in Save loses
        // nothing.
        m_port->setRange(1, 65535);
        netForm->addRow(Tr("Device Port", "设备端口"), m_port);
        netForm->addRow(Tr("MAC Address", "物理地址"), m_mac = Value("mac"));

        m_status = new QLabel(this);
        m_status->setObjectName("status");
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* save = buttons->addButton(Tr("Save", "保存"), QDialogButtonBox::AcceptRole);
        save->setObjectName("save");
        QPushButton* exportButton = buttons->addButton(Tr("Export", "导出"), QDialogButtonBox::ActionRole);
        exportButton->setObjectName("export");
        QPushButton* close = buttons->addButton(Tr("Close", "关闭"), QDialogButtonBox::RejectRole);
        close->setObjectName("close");
        // Connected to the button itself and not to the box's accepted signal, so the window stays
        // open after saving and can show the result in m_status.
        connect(save, &QPushButton::clicked, this, [this] { Save(); });
        connect(exportButton, &QPushButton::clicked, this, [this] { Export(); });
        connect(close, &QPushButton::clicked, this, &QDialog::close);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(identity);
        layout->addWidget(network);
        layout->addStretch();
        layout->addWidget(m_status);
        layout->addWidget(buttons);
    }

    // Reads the records the window shows; false with the error set.
    bool Load()
    {
        uint32_t returned = 0;
        // Cleared so that bytes a read does not fill are zero.
        std::memset(&m_device, 0, sizeof m_device);
        std::memset(&m_network, 0, sizeof m_network);
        if (!ORBNET_GetDVRConfig(m_loginId, ORBNET_GET_DEVICECFG_V40, -1, &m_device, sizeof m_device, &returned))
            return Fail(QORM_DEVICE_ERROR, ("Reading the device parameters failed: " + LibraryError()).toStdString());
        if (!ORBNET_GetDVRConfig(m_loginId, 1000, -1, &m_network, sizeof m_network, &returned))
            return Fail(QORM_DEVICE_ERROR, ("Reading the network settings failed: " + LibraryError()).toStdString());
        // Reached only when both records were read. On a failure the error text is set and the
        // widgets are left alone.
        Show();
        return true;
    }

private:
    // The language is fixed when the window is built, so a later QORM_SetLanguageType does not
    // change open windows.
    QString Tr(const char* english, const char* chinese) const
    {
        return m_chinese ? QString::fromUtf8(chinese) : QString::fromLatin1(english);
    }
    QLineEdit* Edit(const char* name, int maxLength)
    {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        return e;
    }
    // A read-only value; its text can be selected with the mouse, so that a serial number can be
    // copied.
    QLabel* Value(const char* name)
    {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    }

    // Fills the widgets from the two records. It is not QWidget::show, which differs only in case
    // and puts the window on the screen.
    void Show()
    {
        m_name->setText(DeviceText(m_device.sDVRName, sizeof m_device.sDVRName));
        m_serial->setText(QString::fromLatin1(m_device.sSerialNumber,
                                              static_cast<int>(strnlen(m_device.sSerialNumber, 48))));
        m_type->setText(QString::fromLatin1(m_device.sDevTypeName,
                                            static_cast<int>(strnlen(m_device.sDevTypeName, 24))) +
                        QString(" (%1)").arg(m_device.wDevType));
        m_channels->setText(QString("%1 / %2").arg(m_device.byChanNum).arg(m_device.byIPChanNum));
        // Only the firmware version may have three parts; the encoding version is printed with
        // two.
        m_software->setText(VersionText(m_device.dwSoftwareVersion, m_device.dwSoftwareBuildDate, true));
        m_dsp->setText(VersionText(m_device.dwDSPSoftwareVersion, m_device.dwDSPSoftwareBuildDate, false));
        m_address->setText(QString::fromLatin1(m_network.struDVRIP.sIpV4, static_cast<int>(strnlen(m_network.struDVRIP.sIpV4, 16))));
        m_mask->setText(QString::fromLatin1(m_network.struDVRIPMask.sIpV4,
                                            static_cast<int>(strnlen(m_network.struDVRIPMask.sIpV4, 16))));
        m_gateway->setText(QString::fromLatin1(m_network.struGatewayIpAddr.sIpV4,
                                               static_cast<int>(strnlen(m_network.struGatewayIpAddr.sIpV4, 16))));
        m_port->setValue(m_network.wDVRPort);
        const uint8_t* m = m_network.byMACAddr;
        m_mac->setText(QString::asprintf("%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]));
    }

    // Writes the edited fields into the records as last read, so that every
    // byte the window does not show goes back unchanged.
    void Save()
    {
        // Edits go into copies, so that a refused write leaves the members as the device last had
        // them.
        ORBNET_DEVICECFG_V40 device = m_device;
        ORBNET_NETCFG_V30 network = m_network;
        PutDeviceText(device.sDVRName, sizeof device.sDVRName, m_name->text());
        PutDeviceText(network.struDVRIP.sIpV4, sizeof network.struDVRIP.sIpV4, m_address->text());
        PutDeviceText(network.struDVRIPMask.sIpV4, sizeof network.struDVRIPMask.sIpV4, m_mask->text());
        PutDeviceText(network.struGatewayIpAddr.sIpV4, sizeof network.struGatewayIpAddr.sIpV4, m_gateway->text());
        network.wDVRPort = static_cast<uint16_t>(m_port->value());
        if (!ORBNET_SetDVRConfig(m_loginId, ORBNET_SET_DEVICECFG_V40, -1, &device, sizeof device)) {
            m_status->setText(Tr("Saving failed: ", "保存失败：") + LibraryError());
            return;
        }
        // Kept before the network record is written: if that write fails, the device has already
        // taken the new name, and the next Save must start from it.
        m_device = device;
        if (!ORBNET_SetDVRConfig(m_loginId, 1001, -1, &network, sizeof network)) {
            m_status->setText(Tr("Saving failed: ", "保存失败：") + LibraryError());
            return;
        }
        m_network = network;
        m_status->setText(Tr("Saved.", "保存成功。"));
    }

    // The two records as one file in the configuration folder.
    void Export()
    {
        std::string folder;
        {
            // The folder is copied out so that the file work below runs without the mutex.
            std::lock_guard<std::mutex> lock(S().mutex);
            folder = S().folder;
        }
        if (folder.empty()) {
            m_status->setText(Tr("No folder for configuration files.", "未设置配置文件路径。"));
            return;
        }
        QDir().mkpath(QString::fromLocal8Bit(folder.c_str()));
        QString serial = m_serial->text();
        // Everything but ASCII letters, digits, "_" and "-" is replaced, so the serial cannot
        // bring a path separator into the file name: "AB/7 1" becomes "AB_7_1".
        serial.replace(QRegExp("[^A-Za-z0-9_-]"), "_");
        const QString path = QDir(QString::fromLocal8Bit(folder.c_str()))
                                 .filePath(serial + "_" + QDateTime::currentDateTime().toString("yyyyMMddHHmmss") +
                                           ".cfg");
        QFile file(path);
        // The file is the raw device record followed directly by the raw network record, with no
        // header between them. It holds the records as last read or saved, without edits still
        // waiting in the fields.
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(reinterpret_cast<const char*>(&m_device), sizeof m_device) != sizeof m_device ||
            file.write(reinterpret_cast<const char*>(&m_network), sizeof m_network) != sizeof m_network) {
            m_status->setText(Tr("Export failed.", "导出失败。"));
            return;
        }
        m_status->setText(Tr("Exported to ", "已导出到 ") + path);
    }

    int m_loginId;
    bool m_chinese;
    // The records as last read from the device or accepted by it. Save and Export start from these
    // and not from the labels.
    ORBNET_DEVICECFG_V40 m_device{};
    ORBNET_NETCFG_V30 m_network{};
    QLineEdit* m_name = nullptr;
    QLabel* m_serial = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_channels = nullptr;
    QLabel* m_software = nullptr;
    QLabel* m_dsp = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_mask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QSpinBox* m_port = nullptr;
    QLabel* m_mac = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace

extern "C" {

int QORM_Init(void)
{
    // Enter locks the same mutex, which is not recursive, so it has to finish before the lock
    // below is taken.
    if (Enter("QORM_Init", ""))
        return 0;
    std::lock_guard<std::mutex> lock(S().mutex);
    S().initialised = true;
    return Ok();
}

int QORM_Cleanup(void)
{
    if (Enter("QORM_Cleanup", ""))
        return 0;
    std::vector<QPointer<QWidget>> windows;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        if (!S().initialised)
            return Fail(QORM_NOT_INITIALISED, "The remote configuration library is not initialised.");
        // Only the flag and the windows are given up. Language, folder and window size survive
        // until QormSim::Reset.
        S().initialised = false;
        windows.swap(S().windows);
    }
    // Runs after the lock has ended, so no widget is destroyed with the mutex held. A window
    // already closed yields null, which delete ignores. Qt requires widgets to be destroyed on the
    // GUI thread, so the call belongs there.
    for (auto& w : windows)
        delete w.data();
    return Ok();
}

int QORM_SetLanguageType(int iLanguage)
{
    if (Enter("QORM_SetLanguageType", std::to_string(iLanguage)))
        return 0;
    if (iLanguage != QORM_LANGUAGE_ENGLISH && iLanguage != QORM_LANGUAGE_CHINESE)
        return Fail(QORM_PARAMETER_ERROR, "Unknown language.");
    // Accepted before QORM_Init too, and used by windows opened afterwards.
    std::lock_guard<std::mutex> lock(S().mutex);
    S().language = iLanguage;
    return Ok();
}

int QORM_SetDefaultFilePath(const char* pszPath, int iLength)
{
    // A negative length means a terminated string. Otherwise at most iLength bytes are taken,
    // stopping at a terminator: "conf/dev" with 4 gives "conf".
    const std::string path =
        pszPath == nullptr ? std::string() : iLength < 0 ? std::string(pszPath) : std::string(pszPath, strnlen(pszPath, static_cast<size_t>(iLength)));
    if (Enter("QORM_SetDefaultFilePath", path + "," + std::to_string(iLength)))
        return 0;
    // Tested after Enter, so the refused call is journalled as well: null with length 5 appears as
    // "QORM_SetDefaultFilePath(,5)". An empty but non-null path is accepted and makes Export
    // report that no folder is set.
    if (pszPath == nullptr)
        return Fail(QORM_PARAMETER_ERROR, "No folder given.");
    std::lock_guard<std::mutex> lock(S().mutex);
    S().folder = path;
    return Ok();
}

int QORM_SetWndProperty(const QORM_WND_PROPERTY* pProperty)
{
    const std::string args =
        pProperty ? std::to_string(pProperty->dwWidth) + "x" + std::to_string(pProperty->dwHeight) : "null";
    if (Enter("QORM_SetWndProperty", args))
        return 0;
    // A zero in either dimension is refused and leaves the earlier size in force.
    if (pProperty == nullptr || pProperty->dwWidth == 0 || pProperty->dwHeight == 0)
        return Fail(QORM_PARAMETER_ERROR, "Invalid window size.");
    std::lock_guard<std::mutex> lock(S().mutex);
    S().width = pProperty->dwWidth;
    S().height = pProperty->dwHeight;
    return Ok();
}

int QORM_ShowDeviceConfig(int lLoginID, const QORM_DEVICE_WND* pDevice)
{
    QString name;
    // The record is kept before any check, so a test can look at it even when the call fails. A
    // null pointer leaves the earlier record in place.
    if (pDevice) {
        name = DeviceText(pDevice->sDeviceName, sizeof pDevice->sDeviceName);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pDevice);
        std::lock_guard<std::mutex> lock(S().mutex);
        S().lastDevice.assign(bytes, bytes + sizeof *pDevice);
    }
    if (Enter("QORM_ShowDeviceConfig", std::to_string(lLoginID) + "," + name.toStdString()))
        return 0;
    bool chinese = false;
    uint32_t width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        if (!S().initialised)
            return Fail(QORM_NOT_INITIALISED, "The remote configuration library is not initialised.");
        chinese = S().language == QORM_LANGUAGE_CHINESE;
        width = S().width;
        height = S().height;
    }
    if (pDevice == nullptr || lLoginID < 0)
        return Fail(QORM_PARAMETER_ERROR, "Invalid device.");
    // Qt aborts the process when a widget is created without a QApplication, so this has to be
    // tested before the window is built.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return Fail(QORM_NO_GUI, "No window system.");
    auto* window = new CDeviceWindow(lLoginID, name, chinese, static_cast<QWidget*>(pDevice->pParentWnd));
    // Load has already set the error for this thread. The window was never shown or closed, so it
    // must be deleted by hand here.
    if (!window->Load()) {
        delete window;
        return 0;
    }
    window->resize(static_cast<int>(width), static_cast<int>(height));
    // Does not block: the call returns while the window is open, and the window lives on until it
    // is closed, its parent is deleted, or QORM_Cleanup or Reset removes it.
    window->show();
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().windows.emplace_back(window);
    }
    return Ok();
}

// The text belongs to the calling thread and holds until that thread's next QORM call changes it.
// The call is not journalled and leaves the error as it is.
const char* QORM_GetLastErrorInfo(int* pError)
{
    if (pError)
        *pError = t_error;
    return t_errorText.c_str();
}

} // extern "C"

namespace QormSim {

// Holds one planned failure per function name; a second request for the same name replaces the
// first. A skip of 0 fails the very next call.
void FailNext(const std::string& call, const std::string& errorText, int skip)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    S().failures[call] = State::Failure{errorText, skip};
}

// The raw bytes of the last QORM_DEVICE_WND passed in, or empty if there was none since the last
// Reset.
std::vector<unsigned char> LastDeviceRecord()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().lastDevice;
}

std::vector<std::string> Journal()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().journal;
}

void Reset()
{
    std::vector<QPointer<QWidget>> windows;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        S().journal.clear();
        S().failures.clear();
        S().lastDevice.clear();
        S().initialised = false;
        // These values repeat the initial ones in State and must be changed together with them.
        S().language = QORM_LANGUAGE_ENGLISH;
        S().folder.clear();
        S().width = 850;
        S().height = 650;
        windows.swap(S().windows);
    }
    for (auto& w : windows)
        delete w.data();
}

// Closed windows stay in the list as null entries and are passed over here. The returned pointers
// are plain ones and hold only while their windows stay open.
std::vector<QWidget*> Windows()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    std::vector<QWidget*> open;
    for (auto& w : S().windows)
        if (w)
            open.push_back(w.data());
    return open;
}

} // namespace QormSim
