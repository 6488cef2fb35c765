// Client settings, customisation file, branding texts and the per-run store.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QTextCodec>

#include <string>

#include "module/Public/Singleton.h"
#include "support/TempDir.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/Shell/CustomConfigMgr.h"
#include "ui/Shell/TemporaryMgr.h"
#include "ui/UiTestApp.h"

using Corvane::CSingleton;

namespace {

// Gives each test empty settings and customisation. Both managers are process-wide singletons, so
// they are cleared on both sides of a test; otherwise values from one test would show up in the
// next. Input files are written to a temporary folder and loaded from there.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Config()->Clear();
        Custom()->Clear();
    }
    void TearDown() override
    {
        Config()->Clear();
        Custom()->Clear();
    }
    static ClientConfigMgr* Config() { return CSingleton<ClientConfigMgr>::Instance(); }
    static CCustomConfigMgr* Custom() { return CSingleton<CCustomConfigMgr>::Instance(); }

    QString Write(const std::string& strName, const std::string& strText)
    {
        TestSupport::WriteFile(m_dir / strName, strText);
        return QString::fromStdString(m_dir / strName);
    }
    void LoadSetup(const std::string& strSettings)
    {
        ASSERT_TRUE(Config()->LoadConfigXml(Write("Setup.xml", "<Setup>" + strSettings + "</Setup>")));
    }
    void LoadCustom(const std::string& strValues)
    {
        ASSERT_TRUE(Custom()->LoadCustomXml(Write("CustomizeTool.xml", "<Custom>" + strValues + "</Custom>")));
    }
    // Values in the customisation file are stored as Base64. QByteArray::fromStdString keeps the
    // full length, so a text with a NUL inside is encoded whole.
    static std::string B64(const std::string& str) { return QByteArray::fromStdString(str).toBase64().toStdString(); }

    TestSupport::TempDir m_dir{"uisettings_"};
};

TEST_F(SettingsTest, EntriesByNumberFirstInFileWinsAndNestedValuesAreFound)
{
    // Covers several reading rules in one file. Of the two LogLevel entries the first, 3, counts;
    // VersionType has its Value one level deeper; the lower-case translator is not recognised; and
    // DBToolName is present without a Value.
    LoadSetup("<LogLevel><Value>3</Value></LogLevel><LogLevel><Value>1</Value></LogLevel>"
              "<VersionType><Group><Value>1</Value></Group></VersionType><translator><Value>2</Value></translator>"
              "<DBToolName/>");
    EXPECT_EQ(Config()->GetIntValue(ClientConfigMgr::LogLevel), 3);
    EXPECT_EQ(Config()->GetIntValue(ClientConfigMgr::VersionType), 1) << "Value nested deeper";
    EXPECT_EQ(Config()->GetClientConfig(ClientConfigMgr::Translator), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(Config()->GetDBToolName(), "") << "an entry without Value is an empty name, not the default";
    // No setting has the number 7, so the lookup gives null and the key is empty.
    EXPECT_EQ(Config()->GetClientConfig(7), nullptr);
    EXPECT_EQ(ClientConfigMgr::GetKey(7), "");
}

TEST_F(SettingsTest, MissingOrBrokenFileLeavesTheDefaults)
{
    EXPECT_FALSE(Config()->LoadConfigXml(QString::fromStdString(m_dir / "missing.xml")));
    // The elements are never closed. The load fails, and the LogLevel already opened must not turn
    // into an entry.
    EXPECT_FALSE(Config()->LoadConfigXml(Write("bad.xml", "<Setup><LogLevel>")));
    EXPECT_EQ(Config()->GetClientConfig(ClientConfigMgr::LogLevel), nullptr);
    EXPECT_EQ(Config()->GetDBToolName(), "VovUzoApp");
    EXPECT_EQ(Config()->GetDeviceCodec(), QTextCodec::codecForName("GBK"));
    // A well-formed file with no settings still counts as loaded; only a missing or malformed file
    // fails.
    EXPECT_TRUE(Config()->LoadConfigXml(Write("empty.xml", "<Setup/>")));
}

TEST_F(SettingsTest, DeviceCodecFollowsTheLanguageAsAnUnsignedNumber)
{
    QTextCodec* pGbk = QTextCodec::codecForName("GBK");
    const struct
    {
        const char* pszValue;
        // The third case has an empty Value, which acts like 0 and gives GBK, as 1 does. From 2
        // upwards the locale's codec is used. "-1" belongs there too, because read as an unsigned
        // number it becomes very large.
        bool bLocale;
    } cases[] = {{"0", false}, {"1", false}, {"", false}, {"2", true}, {"11", true}, {"-1", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszValue);
        Config()->Clear();
        LoadSetup(std::string("<Translator><Value>") + c.pszValue + "</Value></Translator>");
        // The codecs are compared by pointer, which works because Qt hands out one shared codec
        // object for a name.
        EXPECT_EQ(Config()->GetDeviceCodec(), c.bLocale ? Config()->GetLocaleCodec() : pGbk);
    }
}

TEST_F(SettingsTest, TitleVersionAndCloudNameFollowTheVariantAndTheCustomisation)
{
    // With nothing loaded, the title has a default but the cloud name is empty. A later
    // VersionType of 0 gives "Velmora-Connect", while 1 and 2 both give "Sentiva"; only 1 changes
    // the title.
    EXPECT_EQ(qCorvane::GetWindowTitle(), "Corvane");
    EXPECT_EQ(qCorvane::GetVelmoraConnectName(), "") << "no VersionType entry";
    EXPECT_TRUE(qCorvane::GetSoftwareVersion().contains(QRegularExpression("^v\\d\\d\\.\\d\\d\\.\\d\\d\\.\\d\\d build \\d{8}_\\d+$")))
        << qCorvane::GetSoftwareVersion().toStdString();

    LoadSetup("<VersionType><Value>1</Value></VersionType>");
    EXPECT_EQ(qCorvane::GetWindowTitle(), "Marivane");
    EXPECT_EQ(qCorvane::GetVelmoraConnectName(), "Sentiva");

    Config()->Clear();
    LoadSetup("<VersionType><Value>2</Value></VersionType>");
    EXPECT_EQ(qCorvane::GetWindowTitle(), "Corvane");
    EXPECT_EQ(qCorvane::GetVelmoraConnectName(), "Sentiva");

    Config()->Clear();
    LoadSetup("<VersionType><Value>0</Value></VersionType>");
    EXPECT_EQ(qCorvane::GetVelmoraConnectName(), "Velmora-Connect");

    // The lower-case key decodes to "0", which counts as not set. The second element differs in
    // case and is not a known key, so the title stays at its default.
    LoadCustom("<appname>" + B64("0") + "</appname><AppName>" + B64("wrong case") + "</AppName>");
    EXPECT_EQ(qCorvane::GetWindowTitle(), "Corvane") << "a decoded 0 is not customised";
    LoadCustom("<appname>" + B64("abc") + "</appname><version>" + B64("v1") + "</version><version>" +
               B64(std::string("v2\0tail", 7)) + "</version><unknown>" + B64("x") + "</unknown><eye/>");
    EXPECT_EQ(qCorvane::GetWindowTitle(), "abc");
    EXPECT_EQ(qCorvane::GetSoftwareVersion(), "v2") << "the later element wins, cut at its NUL";
    EXPECT_EQ(Custom()->GetCustomKey("maxroadtrafficdevice"), CCustomConfigMgr::CUSTOM_MAXROADTRAFFICDEVICE);
    EXPECT_EQ(Custom()->GetCustomKey("AppName"), CCustomConfigMgr::CUSTOM_NONE);
    // An element without content leaves no valid value, and an unknown key does not make the load
    // fail.
    EXPECT_FALSE(Custom()->GetCustomValue(CCustomConfigMgr::CUSTOM_EYE).isValid());
    EXPECT_FALSE(Custom()->LoadCustomXml(QString::fromStdString(m_dir / "none.xml")));
}

TEST(TemporaryStore, ValuesLiveInTheProcessOnly)
{
    CTemporaryMgr store;
    // The default comes back unchanged and is not stored, so the next lookup without a default
    // finds nothing.
    EXPECT_EQ(store.GetValue("Device/UserName", QVariant(17)), QVariant(17)) << "exactly the default";
    EXPECT_FALSE(store.GetValue("Device/UserName").isValid());
    store.SetValue("Device/UserName", "admin");
    EXPECT_EQ(store.GetValue("Device/UserName", "x").toString(), "admin");

    // Switches the same object to another named store. The first one is kept, and its value is
    // found again after switching back to "Temporary" with an empty application name.
    store.SetOrganizationAppName("Other", "App");
    EXPECT_FALSE(store.GetValue("Device/UserName").isValid()) << "another store";
    store.SetValue("NVR/UserName", "nvr");
    store.Clear();
    EXPECT_FALSE(store.GetValue("NVR/UserName").isValid());
    store.SetOrganizationAppName("Temporary", "");
    EXPECT_EQ(store.GetValue("Device/UserName").toString(), "admin") << "Clear empties only its own store";

    // The first object still holds its value at this point, so an empty result shows that stores
    // belong to the object and are not shared.
    CTemporaryMgr fresh;
    EXPECT_FALSE(fresh.GetValue("Device/UserName").isValid()) << "nothing kept outside the object";
}

} // namespace
