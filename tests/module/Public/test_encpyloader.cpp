/*
 * Checks how an encryption set is selected from an XML file, how a 128-byte key is built from its
 * text, and how both reach the network library's local configuration. The first valid EP_SOLUTION
 * element selects the set, GetKeyConfig returns its blob and mode, ENCRYPT_GetKey mixes the
 * current time into a text, and InitEncpyKey writes key and mode into the structure. The loader is
 * one shared instance, so each load has to replace what the one before it left. WorkingTextOf
 * reverses the key format so that the tests can read the text inside.
 */
#include "module/Public/EncpyLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "module/Public/Encrypt.h"
#include "module/Public/GenericDS.h"
#include "module/Public/Utility.h"
#include "support/TempDir.h"

namespace {

class CTempDir
{
public:
    QString File(const std::string& strName, const std::string& strText) const
    {
        const std::string strPath = m_dir / strName;
        TestSupport::WriteFile(strPath, strText);
        return QString::fromStdString(strPath);
    }

private:
    TestSupport::TempDir m_dir{"corvane_encpy_"};
};

uint32_t Word(const unsigned char* p)
{
    // Builds the value from the lowest byte up, so neither host byte order nor alignment matters:
    // 05 01 00 00 gives 0x105. Widening before the shift keeps a high top byte out of a sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Recovers the working text from a key: undoes the masking of every entry,
// joins the Base64 groups and decodes them.
std::string WorkingTextOf(const unsigned char* pKey)
{
    std::string strEncoded;
    for (int i = 0; i < 16; ++i)
    {
        const uint32_t uRandom = Word(pKey + 8 * i);
        // A zero random word marks the end of the used entries.
        if (uRandom == 0)
            break;
        // An entry is 8 bytes: a random word, then the group plus the low 16 bits of that word
        // plus the index. With a random word of 0x00020005 in entry 3, 5 and 3 are taken off.
        // Unsigned wrap-around cancels out.
        const uint32_t uGroup = Word(pKey + 8 * i + 4) - (uRandom & 0xFFFF) - static_cast<uint32_t>(i);
        for (int k = 0; k < 4; ++k)
            if (char c = static_cast<char>(uGroup >> (8 * k)))
                strEncoded.push_back(c);
    }
    // Sixteen groups decode to at most 48 bytes, which leaves room for the terminator.
    unsigned char out[64] = {0};
    const int n = Decrypt_Base64(strEncoded.c_str(), out, static_cast<int>(strEncoded.size()));
    return n > 0 ? std::string(reinterpret_cast<char*>(out), n) : std::string();
}

} // namespace

TEST(EncpyLoaderTest, SelectionFromConfigFile)
{
    CTempDir dir;
    struct Case
    {
        const char* szName;
        std::string strXml;
        bool bFound;
        int nSection;
    };
    const Case cases[] = {
        {"three", "<Config><EP_SOLUTION>3</EP_SOLUTION></Config>", true, 3},
        {"four", "<Config><EP_SOLUTION>4</EP_SOLUTION></Config>", false, 0},
        {"eight", "<Config><EP_SOLUTION>8</EP_SOLUTION></Config>", false, 0},
        {"padded", "<Config><EP_SOLUTION>03</EP_SOLUTION></Config>", false, 0},
        {"spaced", "<Config><EP_SOLUTION> 3</EP_SOLUTION></Config>", false, 0},
        {"empty", "<Config><EP_SOLUTION></EP_SOLUTION></Config>", false, 0},
        {"lower", "<x><ep_solution>5</ep_solution></x>", true, 5},
        {"mixed", "<x><Ep_Solution>7</Ep_Solution></x>", true, 7},
        {"first wins", "<x><EP_SOLUTION>2</EP_SOLUTION><EP_SOLUTION>6</EP_SOLUTION></x>", true, 2},
        {"invalid skipped", "<x><EP_SOLUTION>4</EP_SOLUTION><Other>1</Other><EP_SOLUTION>6</EP_SOLUTION></x>", true, 6},
        {"nested ignored", "<x><Group><EP_SOLUTION>3</EP_SOLUTION></Group></x>", false, 0},
        {"broken", "<x><EP_SOLUTION>3</EP_SOLUTION>", false, 0},
    };
    EncpyLoader& loader = EncpyLoader::Instance();
    for (const Case& c : cases)
    {
        EXPECT_EQ(loader.LoadKeyXml(dir.File(c.szName, c.strXml)), c.bFound) << c.szName;
        // A failed load must put the section back to 0; "four" directly after "three" would show a
        // stale 3.
        EXPECT_EQ(loader.GetSection(), c.nSection) << c.szName;
    }
    EXPECT_FALSE(loader.LoadKeyXml(dir.File("x", "<x><EP_SOLUTION>3</EP_SOLUTION></x>") + ".missing"));
    EXPECT_EQ(loader.GetSection(), 0);
}

TEST(EncpyLoaderTest, BuiltInSetsFitTheKeyBuilder)
{
    CTempDir dir;
    EncpyLoader& loader = EncpyLoader::Instance();
    for (int n : {0, 1, 2, 3, 5, 6, 7})
    {
        loader.LoadKeyXml(dir.File("c", "<c><EP_SOLUTION>" + std::to_string(n) + "</EP_SOLUTION></c>"));
        const EncpyLoader::EncpyData data = loader.GetKeyConfig();
        if (data.byteKey.isEmpty())
        {
            EXPECT_EQ(data.nMode, 0) << n;
            continue;
        }
        // Counted with its terminator, a blob of 20 to 35 bytes has length 21 to 36, inside the 21
        // to 39 that the builder accepts in the tests below.
        EXPECT_GE(data.byteKey.size(), 20) << n;
        EXPECT_LE(data.byteKey.size(), 35) << n;
        EXPECT_TRUE(data.byteKey.startsWith("corvane-test-keyset-")) << "test values only";
    }
}

TEST(EncpyLoaderTest, KeyBuilderWeavesTimeIntoTheInput)
{
    const std::string strInput = "ABCDEFGHIJKLMNOPQrstuvwxyz0123";
    unsigned char key[128];
    // With this filler, the zero entries checked further down show that the builder cleared them.
    std::memset(key, 0xEE, sizeof(key));
    const long nBefore = static_cast<long>(std::time(nullptr));
    ASSERT_EQ(ENCRYPT_GetKey(reinterpret_cast<const unsigned char*>(strInput.c_str()),
                             static_cast<int>(strInput.size() + 1), key, 128),
              0);
    const long nAfter = static_cast<long>(std::time(nullptr));

    const std::string strWork = WorkingTextOf(key);
    // The length passed includes the terminator: 31 gives 30 characters of text, and ten digits of
    // time make 40. The digits go in after the first 17 characters, so the rest of the input moves
    // from offset 17 to 27.
    ASSERT_EQ(strWork.size(), strInput.size() + 10);
    EXPECT_EQ(strWork.substr(0, 17), strInput.substr(0, 17));
    EXPECT_EQ(strWork.substr(27), strInput.substr(17));
    const long nTime = std::stol(strWork.substr(17, 10));
    EXPECT_GE(nTime, nBefore);
    EXPECT_LE(nTime, nAfter) << "so keys of two starts at different seconds differ";

    // 40 characters of working text take 14 entries; the rest stay zero.
    for (int i = 14; i < 16; ++i)
    {
        // 40 bytes become 56 Base64 characters, which is 14 groups of four.
        EXPECT_EQ(Word(key + 8 * i), 0u);
        EXPECT_EQ(Word(key + 8 * i + 4), 0u);
    }

    // The default input is used for a null or empty input.
    std::memset(key, 0, sizeof(key));
    EXPECT_EQ(ENCRYPT_GetKey(nullptr, 0, key, 128), 0);
    // Less the ten time digits, the default input gives 21 characters.
    EXPECT_EQ(WorkingTextOf(key).size(), 31u);
}

TEST(EncpyLoaderTest, KeyBuilderRefusesBadArguments)
{
    const unsigned char input[64] = "corvane-test-keyset-9-abcdefghijklmnopqrstuvwxyz";
    unsigned char key[128];
    struct Case
    {
        int nLength;
        unsigned char* pOut;
        int nSize;
    };
    // 20 and 40 lie just outside the accepted lengths, and 127 is one byte short of the key.
    for (const Case& c : {Case{1, key, 128}, Case{20, key, 128}, Case{40, key, 128}, Case{-1, key, 128},
                          Case{21, nullptr, 128}, Case{21, key, 127}})
    {
        std::memset(key, 0x5A, sizeof(key));
        EXPECT_EQ(ENCRYPT_GetKey(input, c.nLength, c.pOut, c.nSize), -1) << c.nLength << " " << c.nSize;
        EXPECT_EQ(key[0], 0x5A) << "a refused call writes nothing";
    }
    EXPECT_EQ(ENCRYPT_GetKey(input, 21, key, 128), 0);
    // 39 is the largest length that fits: 38 characters and ten digits are 48 bytes, exactly 16
    // groups of three.
    EXPECT_EQ(ENCRYPT_GetKey(input, 39, key, 128), 0);
}

TEST(EncpyLoaderTest, InitEncpyKeyFillsOnlyKeyAndModeBytes)
{
    ASSERT_TRUE(ORBNET_Init());
    ORBNET_SDKLOCAL_CFG struLibrary;
    // The 0x33 filler marks bytes that come from the library. struCfg is cleared before each call,
    // so a run of 0x33 found in it was read from the library's configuration.
    std::memset(&struLibrary, 0x33, sizeof(struLibrary));
    ASSERT_TRUE(ORBNET_SetSDKLocalConfig(&struLibrary));

    // A set with a blob: key bytes rebuilt, bytes 0 and 3 from the mode.
    ORBNET_SDKLOCAL_CFG struCfg;
    std::memset(&struCfg, 0, sizeof(struCfg));
    EXPECT_EQ(Corvane::InitEncpyKey(struCfg, QByteArray("corvane-test-keyset-x-0123456789"), 3), 3);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&struCfg);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 3);
    for (int i : {1, 2, 4, 200, 383})
        EXPECT_EQ(p[i], 0x33) << i;
    EXPECT_EQ(WorkingTextOf(struCfg.byRunTimeKey).substr(0, 17), "corvane-test-keys");

    // No blob and mode 0: the library's key bytes stay as read.
    std::memset(&struCfg, 0, sizeof(struCfg));
    EXPECT_EQ(Corvane::InitEncpyKey(struCfg, QByteArray(), 0), 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 0);
    for (int i = 384; i < 512; ++i)
        ASSERT_EQ(p[i], 0x33) << i;

    // A blob too short for the builder leaves the key bytes zero.
    std::memset(&struCfg, 0, sizeof(struCfg));
    Corvane::InitEncpyKey(struCfg, QByteArray("short"), 2);
    // Neither the library's 0x33 nor a partial key may remain, yet the mode byte is still written.
    for (int i = 384; i < 512; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[3], 2);
    ORBNET_Cleanup();
}

TEST(GenericDSTest, ChildElementsNamesAndValues)
{
    CTempDir dir;
    CGenericDS root;
    // The root mixes text and a comment with three elements, so counting nodes instead of elements
    // would give more than 3.
    ASSERT_TRUE(root.LoadXML(dir.File("g.xml", "<Root>text<A> a </A><!-- c --><B/><C><![CDATA[x]]></C></Root>")));
    EXPECT_EQ(root.GetName(), "Root");
    EXPECT_EQ(root.GetNumberOfChildren(), 3) << "elements only";
    QString strValue;
    EXPECT_TRUE(root.GetChild(0).GetValue(strValue));
    EXPECT_EQ(strValue, " a ") << "untrimmed";
    EXPECT_FALSE(root.GetChild(1).GetValue(strValue));
    EXPECT_EQ(strValue, " a ") << "untouched without a text child";
    EXPECT_TRUE(root.GetChild(2).GetValue(strValue));
    EXPECT_EQ(strValue, "x");
    EXPECT_TRUE(root.GetChild(3).IsNull());
    EXPECT_TRUE(root.GetChild(-1).IsNull());
    EXPECT_EQ(root.GetChild(3).GetName(), "");
    EXPECT_EQ(root.GetChild(3).GetNumberOfChildren(), 0);
    EXPECT_FALSE(root.LoadXML(dir.File("bad.xml", "<Root>")));
    EXPECT_EQ(root.GetName(), "Root") << "a failed load leaves the element";
}
