// Text codecs by the configured language, the GBK test, forbidden
// characters and the validators.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextCodec>

#include <string>

#include "module/Public/Singleton.h"
#include "support/TempDir.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/Common/Validator.h"
#include "ui/Shell/ClientConfigMgr.h"
#include "ui/UiTestApp.h"

using Corvane::CSingleton;

namespace {

// The configuration manager is one object shared by the whole process, so TearDown empties it;
// otherwise the language set by one test would still hold in the next.
class CodecTest : public ::testing::Test
{
protected:
    void TearDown() override { Config()->Clear(); }
    static ClientConfigMgr* Config() { return CSingleton<ClientConfigMgr>::Instance(); }
    // Clearing first keeps values from an earlier call out of the new load. A failed ASSERT_TRUE
    // returns only from this helper, so the calling test still runs on.
    void Language(const char* pszValue)
    {
        Config()->Clear();
        TestSupport::WriteFile(m_dir / "Setup.xml",
                               std::string("<S><Translator><Value>") + pszValue + "</Value></Translator></S>");
        ASSERT_TRUE(Config()->LoadConfigXml(QString::fromStdString(m_dir / "Setup.xml")));
    }
    TestSupport::TempDir m_dir{"uicodec_"};
};

// Two characters that take four bytes in GBK and six in UTF-8, so a wrong codec shows up in the
// bytes.
const QString kNorthGate = QString::fromUtf8("北门");

TEST_F(CodecTest, DeviceTextIsGbkUnlessTheLanguageIsAboveOne)
{
    // The expected bytes come straight from Qt's GBK codec, so the functions under test are not
    // compared with themselves.
    const QByteArray gbk = QTextCodec::codecForName("GBK")->fromUnicode(kNorthGate);
    for (const char* pszValue : {"0", "1"})
    {
        Language(pszValue);
        EXPECT_EQ(qCorvane::ConvertToUnicode(gbk.constData(), true), kNorthGate) << pszValue;
        EXPECT_EQ(qCorvane::ConvertFromUnicodeByteArray(kNorthGate, true), gbk);
    }
    // Both values lead to UTF-8, the negative one too, so GBK bytes no longer decode to the
    // original text.
    for (const char* pszValue : {"2", "-3"})
    {
        Language(pszValue);
        EXPECT_NE(qCorvane::ConvertToUnicode(gbk.constData(), true), kNorthGate) << pszValue;
        EXPECT_EQ(qCorvane::ConvertFromUnicodeByteArray(kNorthGate, true), kNorthGate.toUtf8());
    }
    EXPECT_EQ(qCorvane::ConvertFromUnicodeQString(kNorthGate, false), kNorthGate.toUtf8().toStdString());
    EXPECT_EQ(qCorvane::ConvertToUnicode("", false), "");
    // A null pointer reads as empty text.
    EXPECT_EQ(qCorvane::ConvertToUnicode(nullptr, false), "");
}

TEST_F(CodecTest, StringFormStopsAtNulButByteArrayKeepsEveryByte)
{
    // The text is 2 + 1 + 2 = 5 characters with a NUL in the middle. The string form ends before
    // the NUL and keeps "ab"; the byte array keeps all five.
    const QString strText = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_EQ(qCorvane::ConvertFromUnicodeQString(strText, false), "ab");
    EXPECT_EQ(qCorvane::ConvertFromUnicodeByteArray(strText, false).size(), 5);
}

TEST_F(CodecTest, RoundTripThroughTheDeviceCodec)
{
    Language("0");
    // Mixes Chinese, ASCII and a circled digit. The result passes through c_str(), which works
    // because none of these characters encodes to a zero byte.
    const QString strText = QString::fromUtf8("大门口 Camera-01 ①");
    const std::string strBytes = qCorvane::ConvertFromUnicodeQString(strText, true);
    EXPECT_EQ(qCorvane::ConvertToUnicode(strBytes.c_str(), true), strText);
}

TEST(Gbk, PairsOfLeadAndTrailBytes)
{
    // One valid pair anywhere is enough, as in "A\xB0\xA1", and pure ASCII gives false. A lead
    // byte with nothing after it does not count. The trail byte decides between \x81\x40, which
    // passes, and \x81\x39, which does not.
    const struct
    {
        const char* pszText;
        bool bExpected;
    } cases[] = {{"", false}, {"plain ascii", false}, {"\xB0", false}, {"A\xB0\xA1", true},
                 {"A\xC4", false}, {"\x81\x40", true}, {"\x81\x39", false}, {"\xFF\xFF", false}};
    for (const auto& c : cases)
        EXPECT_EQ(qCorvane::ParseGBK(c.pszText), c.bExpected) << c.pszText;
}

TEST(ForbiddenCharacters, TenAndNine)
{
    // The apostrophe is the one character that separates the two checks; the nine in the loop are
    // refused by both.
    EXPECT_FALSE(qCorvane::IsInputValid("it's"));
    EXPECT_TRUE(qCorvane::IsInputValidV2("it's"));
    for (const char* pszText : {"a|b", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b"})
    {
        EXPECT_FALSE(qCorvane::IsInputValid(pszText)) << pszText;
        EXPECT_FALSE(qCorvane::IsInputValidV2(pszText)) << pszText;
    }
    EXPECT_TRUE(qCorvane::IsInputValid("(parentheses) [and] .dots"));
    EXPECT_TRUE(qCorvane::IsInputValid(""));
}

// Types the text one character at a time the way a line edit asks its
// validator; returns what the field keeps.
QString Type(const QValidator& validator, const QString& strText)
{
    QString strField;
    for (const QChar c : strText)
    {
        QString strNext = strField + c;
        int nPos = strNext.size();
        // The returned state is ignored: validate takes the text by reference, and whatever it
        // leaves there becomes the field. The helper therefore shows only what a validator
        // removes.
        validator.validate(strNext, nPos);
        strField = strNext;
    }
    return strField;
}

TEST_F(CodecTest, ByteLimitIsCountedInTheCharsetTheTextIsKeptIn)
{
    Language("0");
    // In GBK 16 characters fill the 32 bytes exactly and the 17th would need 34. In UTF-8 ten take
    // 30 bytes and an eleventh would need 33.
    const QString strChinese = QString(17, QChar(0x5317));
    CRegExpValidator device(32, nullptr);
    device.SetTextCodec(Config()->GetDeviceCodec());
    EXPECT_EQ(Type(device, strChinese).size(), 16) << "two bytes each in GBK";

    // With no codec set, the limit counts UTF-8 bytes.
    CRegExpValidator local(32, nullptr);
    EXPECT_EQ(Type(local, strChinese).size(), 10) << "three bytes each in UTF-8";
    EXPECT_EQ(Type(local, QString(33, 'a')).size(), 32);

    // Exactly 32 bytes is still within the limit.
    QString strFull(32, 'a');
    int nPos = 32;
    EXPECT_EQ(local.validate(strFull, nPos), QValidator::Acceptable);
}

TEST(Validators, ForbiddenPatternRemovesTheTypedCharacter)
{
    // The pattern describes what is forbidden, not what is allowed. On a match the character
    // before the cursor is removed and the cursor steps back, here from 3 to 2.
    CRegExpValidator slash(QRegularExpression("/"), nullptr);
    QString strText = "ab/";
    int nPos = 3;
    EXPECT_EQ(slash.validate(strText, nPos), QValidator::Intermediate);
    EXPECT_EQ(strText, "ab");
    EXPECT_EQ(nPos, 2);
    strText = "abc";
    EXPECT_EQ(slash.validate(strText, nPos), QValidator::Acceptable);

    EXPECT_EQ(Type(slash, "x/y"), "xy") << "the refused key never appears";
}

TEST(Validators, StrictIntegerRanges)
{
    CIntValidator positive(1, 100, nullptr);
    CIntValidator symmetric(-10, 10, nullptr);
    // A number below the minimum is refused at once instead of being treated as partly typed, so
    // "1" is Invalid for 10 to 99.
    CIntValidator tens(10, 99, nullptr);
    // A lone minus sign is Intermediate only where the range reaches below zero. Empty text stays
    // Intermediate so that a field can be cleared, and a trailing blank is refused.
    const struct
    {
        const QValidator* pValidator;
        const char* pszText;
        QValidator::State eExpected;
    } cases[] = {{&positive, "", QValidator::Intermediate},  {&positive, "0", QValidator::Invalid},
                 {&positive, "100", QValidator::Acceptable}, {&positive, "101", QValidator::Invalid},
                 {&positive, "5 ", QValidator::Invalid},     {&positive, "-", QValidator::Invalid},
                 {&symmetric, "-", QValidator::Intermediate}, {&symmetric, "-10", QValidator::Acceptable},
                 {&symmetric, "-11", QValidator::Invalid},   {&tens, "1", QValidator::Invalid},
                 {&positive, "x", QValidator::Invalid}};
    for (const auto& c : cases)
    {
        QString strText = c.pszText;
        int nPos = strText.size();
        EXPECT_EQ(c.pValidator->validate(strText, nPos), c.eExpected) << c.pszText;
    }
}

TEST(Validators, SpinBoxRefusesPlusAloneAndDoubleZero)
{
    CIntSpinBox spin;
    spin.setRange(0, 50);
    auto state = [&spin](const char* pszText) {
        QString strText = pszText;
        int nPos = strText.size();
        // validate is public in QAbstractSpinBox but protected in QSpinBox, hence the cast. The
        // call is virtual and still reaches the override of the spin box.
        return static_cast<const QAbstractSpinBox&>(spin).validate(strText, nPos);
    };
    EXPECT_EQ(state("+"), QValidator::Invalid);
    EXPECT_EQ(state("00"), QValidator::Invalid);
    EXPECT_EQ(state("0"), QValidator::Acceptable);
    EXPECT_NE(state("+5"), QValidator::Invalid);
    // Only the inner line edit is locked. The read-only flag of the spin box itself, which would
    // also stop stepping, stays off.
    spin.SetInputReadOnly(true);
    EXPECT_TRUE(spin.findChild<QLineEdit*>()->isReadOnly());
    EXPECT_FALSE(spin.isReadOnly());
}

} // namespace
