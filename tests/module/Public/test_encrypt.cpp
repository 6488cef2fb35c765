/*
 * Covers the stored form of secret values and the parts it is made of. Base64AESEncode turns a
 * value into Base64, encrypts that text with AES-128 in CFB mode and writes the cipher bytes as
 * Base64 again; AESBase64Decode undoes the steps in reverse order. The inner Base64 matters
 * because AesEncrypt::Decrypt ends its result at the first zero byte, which Base64 text does not
 * contain. The tests also pin down the differing rules of the Base64 decoders and the way a
 * settings file replaces the default key and vector.
 */
#include "module/Public/Encrypt.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "module/Public/Utility.h"
#include "support/TempDir.h"

namespace {

std::string FromHex(const std::string& strHex)
{
    std::string out;
    // Two digits make one byte, so "2b7e" gives 0x2b and 0x7e; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < strHex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Base64Of(const std::string& bytes)
{
    std::string out;
    Encrypt::Base64Encode(out, bytes);
    return out;
}

class CTempDir
{
public:
    std::string File(const std::string& strName, const std::string& strText, mode_t mode = 0600) const
    {
        const std::string strPath = m_dir / strName;
        TestSupport::WriteFile(strPath, strText);
        chmod(strPath.c_str(), mode);
        return strPath;
    }

private:
    TestSupport::TempDir m_dir{"corvane_encrypt_"};
};

} // namespace

TEST(EncryptTest, EmptyValueIsStoredAsEmptyText)
{
    std::string strStored = "x";
    EXPECT_TRUE(Encrypt::Base64AESEncode(strStored, ""));
    EXPECT_EQ(strStored, "");
    std::string strPlain = "x";
    EXPECT_TRUE(Encrypt::AESBase64Decode(strPlain, ""));
    EXPECT_EQ(strPlain, "");
}

TEST(EncryptTest, StoredLengthIsDeterministicAndHasNoLineBreaks)
{
    struct Case
    {
        size_t nPlain;
        size_t nStored;
    };
    // For 64 bytes the inner Base64 has 88 characters, the cipher keeps that length, and the outer
    // Base64 of 88 bytes has 120. In the same way 765 goes to 1020 and then 1360.
    for (const Case& c : {Case{1, 8}, Case{8, 16}, Case{64, 120}, Case{765, 1360}})
    {
        const std::string strPlain(c.nPlain, 'p');
        std::string strFirst, strSecond;
        ASSERT_TRUE(Encrypt::Base64AESEncode(strFirst, strPlain));
        ASSERT_TRUE(Encrypt::Base64AESEncode(strSecond, strPlain));
        EXPECT_EQ(strFirst.size(), c.nStored) << c.nPlain;
        EXPECT_EQ(strFirst, strSecond) << "equal values give equal stored texts";
        EXPECT_EQ(strFirst.find_first_of("\r\n"), std::string::npos);
    }
}

TEST(EncryptTest, EveryLengthRoundTripsExactly)
{
    std::mt19937 rng(7);
    // Zero bytes among the random ones survive because their Base64 text is what gets encrypted.
    // The range covers every remainder of 3 for Base64 and of 16 for the cipher block.
    for (size_t n = 1; n <= 900; ++n)
    {
        std::string strPlain(n, '\0');
        for (char& ch : strPlain)
            ch = static_cast<char>(rng());
        std::string strStored, strBack;
        ASSERT_TRUE(Encrypt::Base64AESEncode(strStored, strPlain)) << n;
        ASSERT_TRUE(Encrypt::AESBase64Decode(strBack, strStored)) << n;
        ASSERT_EQ(strBack, strPlain) << n;
    }
}

TEST(EncryptTest, CipherIsAes128Cfb128WithRawKeyAndVectorBytes)
{
    // NIST SP 800-38A, CFB128-AES128, first two blocks, then a partial block.
    AesEncrypt aes;
    aes.SetAesKeyAndVector(FromHex("2b3f4c92420bce57e3989dce43c2c7c5"),
                           FromHex("000102030405060708090a0b0c0d0e0f"));
    const std::string strPlain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::string strCipher = FromHex("3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b");
    std::string strOut;
    ASSERT_EQ(aes.Encrypt(strPlain, strOut), 0);
    EXPECT_EQ(strOut, Base64Of(strCipher));
    // CFB needs no padding, so five plain bytes give five cipher bytes. They equal the start of
    // the previous result, which also shows that each Encrypt call begins again from the vector
    // rather than continuing the stream.
    ASSERT_EQ(aes.Encrypt(strPlain.substr(0, 5), strOut), 0);
    EXPECT_EQ(strOut, Base64Of(strCipher.substr(0, 5)));

    // Decrypt stops at the first zero byte of the plain bytes.
    std::string strWithZero;
    // The explicit length keeps the bytes behind the zero; a plain literal would end at "ab".
    ASSERT_EQ(aes.Encrypt(std::string("ab\0cd", 5), strWithZero), 0);
    ASSERT_EQ(aes.Decrypt(strWithZero, strOut), 0);
    EXPECT_EQ(strOut, "ab");

    // A key or vector of the wrong size is refused, never read past its end.
    aes.SetAesKeyAndVector("short", "0102030405060708");
    // The vector has its 16 bytes, so the five-byte key alone causes the refusal.
    EXPECT_EQ(aes.Encrypt("abc", strOut), 1);
    // QUJD is well-formed Base64, so the failure comes from the key and not from the text.
    EXPECT_EQ(aes.Decrypt("QUJD", strOut), 1);
}

TEST(EncryptTest, MalformedStoredTextFailsAndLeavesOutUntouched)
{
    std::string strGood;
    ASSERT_TRUE(Encrypt::Base64AESEncode(strGood, "secret-password"));
    // strGood is 28 characters long: 15 plain bytes become 20 of Base64, and 20 cipher bytes
    // become 28. Cutting it to 6 or 27 characters leaves an incomplete group of four.
    const std::vector<std::string> bad = {
        "A!CD",                   // second character outside the alphabet
        "AB!D",                   // third
        "ABC!",                   // fourth
        "AB=D",                   // '=' third but not fourth
        "ABC",                    // ends inside a group
        strGood.substr(0, 6),     // truncated stored text
        strGood.substr(0, strGood.size() - 1), // last group cut short
    };
    for (const std::string& strStored : bad)
    {
        std::string strOut = "untouched";
        EXPECT_FALSE(Encrypt::AESBase64Decode(strOut, strStored)) << strStored;
        EXPECT_EQ(strOut, "untouched") << strStored;
    }
}

TEST(EncryptTest, TextFromAnotherKeyNeverDecodesToTheValue)
{
    AesEncrypt writer, reader;
    writer.SetAesKeyAndVector("WriterKey0123456", "1111111111111111");
    reader.SetAesKeyAndVector("ReaderKey0123456", "2222222222222222");
    for (int i = 0; i < 300; ++i)
    {
        const std::string strPlain = "password" + std::to_string(i);
        std::string strInner, strStored, strDecrypted, strOut;
        // These two steps do by hand what Base64AESEncode does, so that the writer can use its own
        // key.
        Encrypt::Base64Encode(strInner, strPlain);
        ASSERT_EQ(writer.Encrypt(strInner, strStored), 0);
        // A wrong key does not have to be noticed: CFB carries no check value, and the garbage may
        // by chance pass as Base64. The test therefore accepts either a failure or a different
        // value.
        if (reader.Decrypt(strStored, strDecrypted) == 0 && Encrypt::Base64Decode(strOut, strDecrypted))
        {
            EXPECT_NE(strOut, strPlain);
        }
    }
}

TEST(EncryptTest, Base64DecoderRules)
{
    struct Case
    {
        const char* szText;
        int nResult;
        const char* szBytes;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"QUJD", 3, "ABC"},
        {"QUI=", 2, "AB"},
        {"QQ==", 1, "A"},
        {"QQ==garbage", 1, "A"},  // anything after the padding is ignored
        {"QUJD!UJD", 3, "ABC"},   // a group starting outside the alphabet ends the text
        {"QUJDQ", -1, ""},        // ends inside a group
        {"Q!JD", -1, ""},
        {"QU!D", -1, ""},
        {"QU=D", -1, ""},
        {"QUJ!", -1, ""},
    };
    for (const Case& c : cases)
    {
        unsigned char buffer[32] = {0};
        const int n = base64_decode(c.szText, buffer);
        EXPECT_EQ(n, c.nResult) << c.szText;
        if (n >= 0)
        {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), c.szBytes) << c.szText;
        }
    }

    std::string strOut = "keep";
    for (const char* szBad : {"QUJ", "QUJD=", "Q===", "QU!D"})
    {
        EXPECT_FALSE(Encrypt::Base64Decode(strOut, szBad)) << szBad;
        EXPECT_EQ(strOut, "keep");
    }
    EXPECT_TRUE(Encrypt::Base64Decode(strOut, "QUI="));
    EXPECT_EQ(strOut, "AB");
}

TEST(EncryptTest, LineBreakingBase64)
{
    std::vector<unsigned char> bytes(61);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 37 + 1);
    char out[200] = {0};

    // 60 bytes make 80 characters, a full line, and the line break follows although no text comes
    // after it: 82.
    EXPECT_EQ(Encrypt_Base64(bytes.data(), 60, out), 82);
    EXPECT_EQ(std::string(out + 80, 2), "\r\n");
    const std::string strPlain60 = Base64Of(std::string(bytes.begin(), bytes.begin() + 60));
    EXPECT_EQ(std::string(out, 80), strPlain60);

    std::fill(std::begin(out), std::end(out), 0);
    // The 61st byte adds a group of four behind the break: 80 + 2 + 4 = 86.
    ASSERT_EQ(Encrypt_Base64(bytes.data(), 61, out), 86);
    EXPECT_EQ(std::string(out + 80, 2), "\r\n");
    EXPECT_EQ(std::string(out + 84, 2), "==");

    EXPECT_EQ(Encrypt_Base64(nullptr, 3, out), -1);
    EXPECT_EQ(Encrypt_Base64(bytes.data(), 0, out), -1);

    // Line breaks make no difference to the decoder.
    unsigned char withBreaks[100], without[100];
    const int nWith = Decrypt_Base64(out, withBreaks, 86);
    const std::string strNoBreaks = std::string(out, 80) + std::string(out + 82, 4);
    const int nWithout = Decrypt_Base64(strNoBreaks.c_str(), without, static_cast<int>(strNoBreaks.size()));
    ASSERT_EQ(nWith, 61);
    ASSERT_EQ(nWithout, 61);
    EXPECT_EQ(std::vector<unsigned char>(withBreaks, withBreaks + 61), bytes);
    EXPECT_EQ(std::vector<unsigned char>(without, without + 61), bytes);
    EXPECT_EQ(withBreaks[61], 0) << "terminated";

    // A short last group is decoded without reading past the length.
    unsigned char partial[8];
    // QUJD gives ABC, and the two characters QU carry enough bits for one more byte, A.
    // base64_decode refuses such an ending with -1.
    EXPECT_EQ(Decrypt_Base64("QUJDQU", partial, 6), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(partial), 4), "ABCA");
    EXPECT_EQ(Decrypt_Base64(nullptr, partial, 4), -1);
    EXPECT_EQ(Decrypt_Base64("QUJD", partial, 0), -1);
}

TEST(EncryptSettingsTest, FileOverridesDefaultsEntryByEntry)
{
    CTempDir dir;
    struct Case
    {
        const char* szName;
        std::string strText;
        bool bRead;
        std::string strKey;
        std::string strVector;
    };
    const std::string strK = "DeployKey-16char";
    const std::string strV = "9876543210123456";
    // bRead tells that the file could be read, not that an entry was accepted: "noise" gives true
    // and keeps both defaults. The carriage return in "both" is dropped, but the space in "spaces"
    // makes the key 17 characters long and unusable. The vector in "badvector" has 16 characters
    // and fails because of its letters.
    const Case cases[] = {
        {"both", "# deployment\nkey=" + strK + "\r\nvector=" + strV + "\n", true, strK, strV},
        {"keyonly", "key=" + strK + "\n", true, strK, AesEncrypt::kDefaultVector},
        {"badkey", "key=tooshort\nvector=" + strV + "\n", true, AesEncrypt::kDefaultKey, strV},
        {"badvector", "key=" + strK + "\nvector=12345678901234ab\n", true, strK, AesEncrypt::kDefaultVector},
        {"spaces", "key=" + strK + " \nvector=" + strV + "\n", true, AesEncrypt::kDefaultKey, strV},
        {"noise", "nonsense\nother=1\n", true, AesEncrypt::kDefaultKey, AesEncrypt::kDefaultVector},
    };
    for (const Case& c : cases)
    {
        // A rejected or absent entry leaves its argument alone, so the caller has to put the
        // defaults in first.
        std::string strKey = AesEncrypt::kDefaultKey, strVector = AesEncrypt::kDefaultVector;
        const std::string strPath = dir.File(c.szName, c.strText);
        EXPECT_EQ(AesEncrypt::LoadSettings(strPath, strKey, strVector), c.bRead) << c.szName;
        EXPECT_EQ(strKey, c.strKey) << c.szName;
        EXPECT_EQ(strVector, c.strVector) << c.szName;
    }

    // Values other than the defaults show that a missing file leaves the arguments alone instead
    // of resetting them.
    std::string strKey = "k", strVector = "v";
    EXPECT_FALSE(AesEncrypt::LoadSettings("/nonexistent/SecretKey.conf", strKey, strVector));
    EXPECT_EQ(strKey, "k");
    EXPECT_EQ(strVector, "v");
}

TEST(EncryptSettingsTest, DefaultsAreValidSettings)
{
    EXPECT_TRUE(AesEncrypt::IsValidKey(AesEncrypt::kDefaultKey));
    EXPECT_TRUE(AesEncrypt::IsValidVector(AesEncrypt::kDefaultVector));
    // Without a settings file beside the test program the defaults apply.
    AesEncrypt aes;
    EXPECT_EQ(aes.GetAesKey(), AesEncrypt::kDefaultKey);
    EXPECT_EQ(aes.GetAesVector(), AesEncrypt::kDefaultVector);
}
