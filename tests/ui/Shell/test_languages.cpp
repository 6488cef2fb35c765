// Language records: translation files of the bundle, the choice by language
// and brand variant, and the fallbacks.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>

#include <string>

#include "module/Public/Singleton.h"
#include "support/TempDir.h"
#include "ui/Public/Common/ProgramPath.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/Shell/ClientPropertyMgr.h"
#include "ui/UiTestApp.h"

using Corvane::CSingleton;

namespace {

// Runs each test against an empty client configuration. The configuration is a process-wide
// singleton, so it is cleared before and after every test, and the program path set by a test is
// reset too. Each test sets that path before it creates its ClientPropertyMgr, which then finds
// the translations meant for it.
class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override { Config()->Clear(); }
    void TearDown() override
    {
        Config()->Clear();
        qCorvane::SetTargetPathForTest(QString());
    }
    static ClientConfigMgr* Config() { return CSingleton<ClientConfigMgr>::Instance(); }
    void LoadSetup(const std::string& strSettings)
    {
        TestSupport::WriteFile(m_dir / "Setup.xml", "<Setup>" + strSettings + "</Setup>");
        ASSERT_TRUE(Config()->LoadConfigXml(QString::fromStdString(m_dir / "Setup.xml")));
    }
    // A program folder whose Resources hold only the named translations.
    void ProgramWith(const QStringList& files)
    {
        // bin and Resources are siblings, the same layout as the build's own bundle from which the
        // files are copied. QFile::copy refuses to overwrite, so a file can be added just once per
        // temporary folder.
        const std::string strBin = m_dir / "bundle/bin";
        const std::string strTr = m_dir / "bundle/Resources/translations";
        ASSERT_TRUE(CDir::MkPath(QString::fromStdString(strBin)));
        ASSERT_TRUE(CDir::MkPath(QString::fromStdString(strTr)));
        for (const QString& f : files)
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_BIN_DIR "/../Resources/translations/") + f,
                                    QString::fromStdString(strTr) + '/' + f))
                << f.toStdString();
        qCorvane::SetTargetPathForTest(QString::fromStdString(strBin));
    }

    TestSupport::TempDir m_dir{"uilang_"};
};

TEST_F(LanguageTest, ShippedLanguagesAllLoadAndTheChoiceFollowsTheVariant)
{
    qCorvane::SetTargetPathForTest(QStringLiteral(CORVANE_BIN_DIR));
    ClientPropertyMgr mgr;
    for (int nType = 0; nType < ClientPropertyMgr::TypeCount; ++nType)
        EXPECT_NE(mgr.GetClientLanguageProperty(nType), nullptr) << nType;

    // The main brand's types lie 12 above the plain ones. Language 0 with no VersionType becomes
    // 12, and language 1 with VersionType 0 becomes 13; with VersionType 1 it stays 1.
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetKey(), 12) << "no settings: English, main brand";

    LoadSetup("<Translator><Value>1</Value></Translator><VersionType><Value>0</Value></VersionType>");
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetKey(), 13);
    EXPECT_EQ(ClientPropertyMgr::SplashPath(13), ":images/Loading_bg_Chinese_Velmora.png");
    // Clearing before the next load ensures that the answer comes from the new file alone.
    Config()->Clear();
    LoadSetup("<Translator><Value>1</Value></Translator><VersionType><Value>1</Value></VersionType>");
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetKey(), 1);
    EXPECT_EQ(ClientPropertyMgr::SplashPath(1), ":images/Loading_bg_Chinese.png");
    Config()->Clear();
    // 15 already names a complete type, so neither the variant nor the offset of 12 changes it.
    LoadSetup("<Translator><Value>15</Value></Translator><VersionType><Value>1</Value></VersionType>");
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetKey(), 15) << "a full type is used as it is";
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetLocale().language(), QLocale::Dutch);
    // Types other than the Chinese ones share the English picture, and a type of 12 or more, such
    // as 20, gets the brand's version of it.
    EXPECT_EQ(ClientPropertyMgr::SplashPath(0), ":images/Loading_bg_English.png");
    EXPECT_EQ(ClientPropertyMgr::SplashPath(20), ":images/Loading_bg_English_Velmora.png");
    EXPECT_EQ(ClientPropertyMgr::FontFamily(21), "Batang");
    EXPECT_EQ(ClientPropertyMgr::FontFamily(10), "Tahoma");
    EXPECT_EQ(ClientPropertyMgr::FontFamily(3), "Arial");
}

TEST_F(LanguageTest, InstalledTranslatorTranslatesAndAnEmptyLanguageShowsTheSource)
{
    qCorvane::SetTargetPathForTest(QStringLiteral(CORVANE_BIN_DIR));
    ClientPropertyMgr mgr;
    const ClientLanguageProperty* pChinese = mgr.GetClientLanguageProperty(13);
    ASSERT_NE(pChinese, nullptr);
    QCoreApplication::installTranslator(pChinese->GetTranslator());
    // tr() looks up the text with its %1 still in place and arg() fills in the number afterwards,
    // so a translation has to keep the placeholder.
    EXPECT_EQ(QObject::tr("Error code is %1.").arg(7), QString::fromUtf8("错误码为7。"));
    // The translator belongs to a record of the local manager, while the application keeps using
    // it until it is removed. Left in place, it would also answer the French lookup below.
    QCoreApplication::removeTranslator(pChinese->GetTranslator());

    const ClientLanguageProperty* pFrench = mgr.GetClientLanguageProperty(18);
    ASSERT_NE(pFrench, nullptr);
    QCoreApplication::installTranslator(pFrench->GetTranslator());
    // The French record exists, but its translator has no text for this string, so tr() returns
    // the source text.
    EXPECT_EQ(QObject::tr("Error code is %1.").arg(7), "Error code is 7.");
    QCoreApplication::removeTranslator(pFrench->GetTranslator());
}

TEST_F(LanguageTest, MissingTranslationDropsTheLanguageAndTheChoiceFallsBackToTypeZero)
{
    // Only the Chinese file is present. English, types 0 and 12, needs none, while 9 and 21 lose
    // theirs and have no record.
    ProgramWith({"Corvane_zh.qm"});
    ClientPropertyMgr mgr;
    EXPECT_NE(mgr.GetClientLanguageProperty(0), nullptr) << "English is kept without its file";
    EXPECT_NE(mgr.GetClientLanguageProperty(12), nullptr);
    EXPECT_NE(mgr.GetClientLanguageProperty(13), nullptr);
    EXPECT_EQ(mgr.GetClientLanguageProperty(9), nullptr);
    EXPECT_EQ(mgr.GetClientLanguageProperty(21), nullptr);

    // Language 9 with VersionType 0 stands for type 21, which is 9 + 12. That record is missing,
    // so the choice falls back to 0, not to 12, the main brand's English.
    LoadSetup("<Translator><Value>9</Value></Translator><VersionType><Value>0</Value></VersionType>");
    EXPECT_EQ(mgr.GetClientCurLanguageProperty()->GetKey(), 0);
}

} // namespace
