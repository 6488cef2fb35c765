/*
 * Turns one of several built-in key blobs into the run-time key and mode fields of the network
 * library's configuration record. The loader unscrambles its table once, on construction;
 * LoadKeyXml then picks a section, and GetKeyConfig returns that section's blob and mode. The
 * caller hands these to InitEncpyKey, which has ENCRYPT_GetKey mix the blob with the time and
 * random numbers. Without a LoadKeyXml call, section 0 applies. The loader's table and selection
 * have no lock.
 */
#include "module/Public/EncpyLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "module/Public/Encrypt.h"
#include "module/Public/GenericDS.h"

namespace {

// The built-in key sets, kept scrambled so that they do not show as text in
// the program. These are test values of this build (texts of the form
// "corvane-test-keyset-N-..."), not real key material; sets 6 and 7 are
// left empty on purpose.
const unsigned char kScramble[] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x44, 0xB8, 0x6D};

const unsigned char kSet0[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x2E, 0x76, 0xB4, 0x5A, 0xBC, 0x2F, 0xDD,
                               0x14, 0x29, 0x76, 0xB3, 0x03, 0xA1, 0x69, 0xD9, 0x5C, 0x38, 0x21, 0xA4, 0x1D, 0xF5, 0x70};
const unsigned char kSet1[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x2E, 0x76, 0xB4, 0x5A, 0xBC,
                               0x2F, 0xDD, 0x14, 0x29, 0x76, 0xB3, 0x03, 0xA0, 0x69, 0xDD, 0x58, 0x3C, 0x25};
const unsigned char kSet2[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x2E, 0x76, 0xB4,
                               0x5A, 0xBC, 0x2F, 0xDD, 0x14, 0x29, 0x76, 0xB3, 0x03, 0xA3, 0x69,
                               0x88, 0x5A, 0x6B, 0x2A, 0xF5, 0x16, 0xA2, 0x73, 0x8C, 0x5B};
const unsigned char kSet3[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x2E, 0x76, 0xB4, 0x5A,
                               0xBC, 0x2F, 0xDD, 0x14, 0x29, 0x76, 0xB3, 0x03, 0xA2, 0x69, 0xC0};
const unsigned char kSet5[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x2E, 0x76, 0xB4,
                               0x5A, 0xBC, 0x2F, 0xDD, 0x14, 0x29, 0x76, 0xB3, 0x03, 0xA4, 0x69,
                               0xC9, 0x1F, 0x29, 0x67, 0xB2, 0x58, 0xE6, 0x3C, 0xC1, 0x17};

// The length travels with the pointer because the bytes are binary and have no terminator. The
// mode is separate from the section number: sections 0 and 1 both use mode 1.
struct BuiltInSet
{
    EncpyLoader::EncpySectionValue eSection;
    int32_t nMode;
    const unsigned char* pBytes;
    int nLength;
};

const BuiltInSet kBuiltInSets[] = {
    {EncpyLoader::SECTION_0, 1, kSet0, sizeof(kSet0)},
    {EncpyLoader::SECTION_1, 1, kSet1, sizeof(kSet1)},
    {EncpyLoader::SECTION_2, 2, kSet2, sizeof(kSet2)},
    {EncpyLoader::SECTION_3, 3, kSet3, sizeof(kSet3)},
    {EncpyLoader::SECTION_5, 5, kSet5, sizeof(kSet5)},
};

// XOR with a repeating 8-byte pattern, so index 8 uses kScramble[0] again. The same operation
// scrambles and unscrambles. pOut needs room for nLength bytes, and no zero is added.
void Unscramble(const unsigned char* pIn, int nLength, unsigned char* pOut)
{
    for (int i = 0; i < nLength; ++i)
        pOut[i] = static_cast<unsigned char>(pIn[i] ^ kScramble[i % sizeof(kScramble)]);
}

// The default input of the key builder, assembled at run time.
void DefaultInput(unsigned char* pOut)
{
    // Its 21 bytes must match the size of byDefault in ENCRYPT_GetKey, which receives them; a
    // longer table would write past that buffer.
    static const unsigned char kParts[] = {0x39, 0x7C, 0xB5, 0x58, 0xF0, 0x2A, 0xDD, 0x40, 0x3E, 0x76, 0xA1,
                                           0x4F, 0xE4, 0x28, 0xCC, 0x40, 0x33, 0x7D, 0xB7, 0x5B, 0xE5};
    Unscramble(kParts, sizeof(kParts), pOut);
}

// Little-endian, whatever the host.
void PutWord(unsigned char* p, uint32_t u)
{
    // The lowest byte goes first: 0x11223344 is stored as 44 33 22 11.
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(u >> (8 * k));
}

} // namespace

// ---------------------------------------------------------------------------

EncpyLoader& EncpyLoader::Instance()
{
    static EncpyLoader mgr;
    return mgr;
}

EncpyLoader::EncpyLoader()
{
    for (const BuiltInSet& set : kBuiltInSets)
    {
        EncpyData data;
        data.nMode = set.nMode;
        // The array must have its full size first, as Unscramble writes straight into its storage.
        data.byteKey.resize(set.nLength);
        Unscramble(set.pBytes, set.nLength, reinterpret_cast<unsigned char*>(data.byteKey.data()));
        m_mapKeys[set.eSection] = data;
    }
}

bool EncpyLoader::LoadKeyXml(const QString& strPath)
{
    // Reset before the file is opened, so a failed load does not keep an earlier selection.
    m_eSection = SECTION_0;
    CGenericDS root;
    if (!root.LoadXML(strPath))
        return false;
    const int nChildren = root.GetNumberOfChildren();
    for (int i = 0; i < nChildren; ++i)
    {
        const CGenericDS child = root.GetChild(i);
        QString strValue;
        child.GetValue(strValue);
        if (QString::fromStdString(child.GetName()).toLower() != QStringLiteral("ep_solution"))
            continue;
        // A text such as "10" is passed over, not treated as an error; a later child can still
        // supply the selection.
        if (strValue.size() != 1)
            continue;
        const QChar c = strValue.at(0);
        if (c < QLatin1Char('0') || c > QLatin1Char('7') || c == QLatin1Char('4'))
            continue;
        // The checks above leave only digits that have an enumerator, so the cast cannot give an
        // undeclared section.
        m_eSection = static_cast<EncpySectionValue>(c.unicode() - '0');
        return true;
    }
    return false;
}

EncpyLoader::EncpyData EncpyLoader::GetKeyConfig() const
{
    auto it = m_mapKeys.find(m_eSection);
    return it == m_mapKeys.end() ? EncpyData() : it->second;
}

// ---------------------------------------------------------------------------

namespace Corvane {

int InitEncpyKey(ORBNET_SDKLOCAL_CFG& struCfg, const QByteArray& byteKey, int nMode)
{
    // Read first, so that the fields not set below keep the library's current values. The record
    // is only prepared here; this function does not hand it back to the library.
    ORBNET_GetSDKLocalConfig(&struCfg);
    if (!byteKey.isEmpty())
    {
        QByteArray byteInput(byteKey);
        // The added zero counts towards the length, so a 20-byte blob arrives as 21, the shortest
        // length ENCRYPT_GetKey accepts. It also ends the text there and is not encoded.
        byteInput.append('\0');
        unsigned char byKey[128] = {0};
        ENCRYPT_GetKey(reinterpret_cast<const unsigned char*>(byteInput.constData()), byteInput.size(), byKey,
                       sizeof(byKey));
        std::memcpy(struCfg.byRunTimeKey, byKey, sizeof(byKey));
    }
    struCfg.byKeyEnabled = nMode != 0 ? 1 : 0;
    struCfg.byKeyMode = static_cast<uint8_t>(nMode);
    return nMode;
}

} // namespace Corvane

// For a 30-byte blob plus its zero, the length is 31. Adding ten time digits gives 41 bytes, of
// which 40 are text if the blob has no zero inside. Base64 makes 56 characters of them, which fill
// 14 entries; the last two entries stay zero.
int ENCRYPT_GetKey(const unsigned char* pInput, int nLength, unsigned char* pOutput, int nSize)
{
    // The working text must fit its 64-byte buffer and its Base64 the 16
    // entries of the key: at most 48 characters before the first zero.
    if ((nLength >= 1 && nLength <= 20) || nLength > 39 || nLength < 0 || pOutput == nullptr || nSize != 128)
        return -1;
    // Declared outside the if because pInput may point to it until the copies below are done.
    unsigned char byDefault[21];
    if (pInput == nullptr || nLength == 0)
    {
        DefaultInput(byDefault);
        pInput = byDefault;
        nLength = sizeof(byDefault);
    }
    std::memset(pOutput, 0, 128);

    char szTime[16] = {0};
    // Zero padding keeps the field at ten digits, so the rest of the input can start at the fixed
    // offset 27.
    std::snprintf(szTime, sizeof(szTime), "%010d", static_cast<int>(std::time(nullptr)));

    // The first 17 input bytes, the ten time digits, then the rest.
    unsigned char byWork[64] = {0};
    std::memcpy(byWork, pInput, 17);
    std::memcpy(byWork + 17, szTime, 10);
    // The accepted lengths, 21 to 39, make this 4 to 22 bytes, so the size cannot go negative and
    // byWork is filled to 49 at most.
    std::memcpy(byWork + 27, pInput + 17, static_cast<size_t>(nLength - 17));

    const int nText = static_cast<int>(strnlen(reinterpret_cast<const char*>(byWork), sizeof(byWork)));
    char szEncoded[68] = {0};
    int nEncoded = Encrypt_Base64(byWork, nText, szEncoded);
    if (nEncoded < 0)
        nEncoded = 0;
    if (nEncoded > 64)
        nEncoded = 64;

    for (int i = 0; i * 4 < nEncoded && i < 16; ++i)
    {
        uint32_t uGroup = 0;
        // The first character lands in the lowest byte: "QUJD" becomes 0x444A5551.
        for (int k = 0; k < 4 && i * 4 + k < nEncoded; ++k)
            uGroup |= static_cast<uint32_t>(static_cast<unsigned char>(szEncoded[i * 4 + k])) << (8 * k);
        uint32_t uRandom = 0;
        while (uRandom == 0)
            uRandom = static_cast<uint32_t>(std::rand());
        PutWord(pOutput + 8 * i, uRandom);
        // The random word stored beside it lets a reader subtract the offset again. With group
        // 0x444A5551, random 0x00012345 and entry 2, the sum is 0x444A7898. Overflow wraps modulo
        // 2^32, which the subtraction undoes.
        PutWord(pOutput + 8 * i + 4, uGroup + (uRandom & 0xFFFF) + static_cast<uint32_t>(i));
    }
    return 0;
}
