/*
 * Converts secrets between plain and stored text, and supplies three Base64 codec pairs that share
 * one character decoder and one group encoder. A value to be stored passes through
 * modp_b64_encode, one cipher pass and base64_encode; reading back runs base64_decode, a cipher
 * pass and modp_b64_decode. The key and vector live in the AesEncrypt singleton, whose constructor
 * fills them before the first conversion; the conversions read them without a lock. Failures come
 * back as return values, and the caller's string is written only once the conversion has
 * succeeded. The codec pairs differ mainly in how they treat line breaks and malformed text.
 */
#include "module/Public/Encrypt.h"

#include <openssl/evp.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"
#include "module/Public/Utility.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for alphabet characters, -1 otherwise.
int DecodeChar(unsigned char c)
{
    // Relies on letters and digits being contiguous: 'A' gives 0, 'a' 26 and '0' 52. '=' gives -1,
    // so each decoder has to handle padding itself.
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Four characters of one group; n (1..3) bytes of input.
void EncodeGroup(const unsigned char* p, size_t n, char* out)
{
    // Bytes beyond n are not read and count as zero. The single byte 0x41 gives the indices 16 and
    // 16, hence "QQ=="; 0x41 0x42 gives 16, 20 and 8, hence "QUI=".
    const unsigned int b0 = p[0];
    const unsigned int b1 = n > 1 ? p[1] : 0;
    const unsigned int b2 = n > 2 ? p[2] : 0;
    out[0] = kAlphabet[b0 >> 2];
    out[1] = kAlphabet[((b0 & 0x03) << 4) | (b1 >> 4)];
    out[2] = n > 1 ? kAlphabet[((b1 & 0x0F) << 2) | (b2 >> 6)] : '=';
    out[3] = n > 2 ? kAlphabet[b2 & 0x3F] : '=';
}

// Sizes the cipher's buffers: at least the fixed 1024 bytes, more for longer
// values, so a long value is encoded whole instead of overrunning a buffer.
size_t BufferSize(size_t nNeeded)
{
    return nNeeded < 1024 ? 1024 : nNeeded;
}

// One cipher pass (encrypt or decrypt) over the input; false on failure.
bool RunCipher(const std::string& strKey, const std::string& strVector, int nEncrypt,
               const unsigned char* pIn, size_t nIn, std::vector<unsigned char>& out, size_t& nOut)
{
    // OpenSSL reads 16 bytes through each raw pointer below, so both lengths are checked first.
    // The vector need not be digits here; that rule is applied by LoadSettings.
    if (!AesEncrypt::IsValidKey(strKey) || strVector.size() != 16)
        return false;
    // Owns the context, so every early return below releases it.
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(),
                                                                  EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cfb128(), nullptr,
                          reinterpret_cast<const unsigned char*>(strKey.data()),
                          reinterpret_cast<const unsigned char*>(strVector.data()), nEncrypt) != 1)
        return false;
    // CFB gives one output byte per input byte, 5 in and 5 out, so no padding is needed and nOut
    // ends up equal to nIn.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

    // At least 1024 bytes even for empty input, so out.data() is a usable pointer here and in the
    // callers.
    out.assign(BufferSize(nIn + 16), 0);
    int nUpdate = 0;
    // Empty input skips the update and still succeeds with nOut 0, so an empty value can be stored
    // and read back.
    if (nIn > 0 && EVP_CipherUpdate(ctx.get(), out.data(), &nUpdate, pIn, static_cast<int>(nIn)) != 1)
        return false;
    int nFinal = 0;
    // The stream mode adds nothing here; its result does not matter.
    (void)EVP_CipherFinal_ex(ctx.get(), out.data() + nUpdate, &nFinal);
    nOut = static_cast<size_t>(nUpdate) + static_cast<size_t>(nFinal);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Base64 functions

int base64_encode(const void* pData, int nLength, char** ppOut)
{
    // A null pData is accepted with length 0: the loop never runs, and the caller gets an
    // allocated empty text that it still has to free.
    if (ppOut == nullptr || nLength < 0 || (pData == nullptr && nLength > 0))
        return -1;
    const size_t n = static_cast<size_t>(nLength);
    // The added 4 covers the terminator and the rounding of the division: n = 4 needs two groups
    // and a terminator, 9 bytes, and 4 * 4 / 3 + 4 is 9.
    char* pText = static_cast<char*>(std::malloc(4 * n / 3 + 4));
    if (pText == nullptr)
        return -1;
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    size_t nPos = 0;
    for (size_t i = 0; i < n; i += 3, nPos += 4)
        EncodeGroup(p + i, n - i < 3 ? n - i : 3, pText + nPos);
    pText[nPos] = '\0';
    *ppOut = pText;
    return static_cast<int>(nPos);
}

// On -1 the buffer may already hold the bytes of earlier groups, so its content counts only when
// the result is not negative.
int base64_decode(const char* szText, unsigned char* pBuffer)
{
    if (szText == nullptr || pBuffer == nullptr)
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    int nOut = 0;
    for (;;)
    {
        if (p[0] == '\0')
            return nOut;
        const int c0 = DecodeChar(p[0]);
        if (c0 < 0)
            return nOut; // a group that starts outside the alphabet ends the text
        // The terminator is tested before the next character is read. A text cut inside a group,
        // such as "QUI", therefore gives -1 and nothing behind its end is touched.
        if (p[1] == '\0')
            return -1;
        const int c1 = DecodeChar(p[1]);
        if (c1 < 0)
            return -1;
        if (p[2] == '\0')
            return -1;
        // '=' in third place counts as 0 for now. It is accepted only if the fourth character is
        // '=' too, so "QQ=A" is refused further down.
        const bool bThirdPad = p[2] == '=';
        const int c2 = bThirdPad ? 0 : DecodeChar(p[2]);
        if (c2 < 0)
            return -1;
        if (p[3] == '\0')
            return -1;
        // Padding ends the decoding; text behind it is not looked at. "QQ==" gives one byte, (16
        // << 2) | (16 >> 4) = 65, and "QUI=" gives two.
        if (p[3] == '=')
        {
            pBuffer[nOut++] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
            if (!bThirdPad)
                pBuffer[nOut++] = static_cast<unsigned char>(((c1 & 0x0F) << 4) | (c2 >> 2));
            return nOut;
        }
        if (bThirdPad)
            return -1;
        const int c3 = DecodeChar(p[3]);
        if (c3 < 0)
            return -1;
        pBuffer[nOut++] = static_cast<unsigned char>((c0 << 2) | (c1 >> 4));
        pBuffer[nOut++] = static_cast<unsigned char>(((c1 & 0x0F) << 4) | (c2 >> 2));
        pBuffer[nOut++] = static_cast<unsigned char>(((c2 & 0x03) << 6) | c3);
        p += 4;
    }
}

size_t modp_b64_encode(char* pOut, const char* pData, size_t nLength)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pData);
    size_t nPos = 0;
    for (size_t i = 0; i < nLength; i += 3, nPos += 4)
        EncodeGroup(p + i, nLength - i < 3 ? nLength - i : 3, pOut + nPos);
    pOut[nPos] = '\0';
    return nPos;
}

int modp_b64_decode(char* pOut, const char* szText, size_t nLength)
{
    if (nLength == 0)
        return 0;
    // Stricter than base64_decode: the length must cover whole groups, and a character outside the
    // alphabet gives -1 even at the start of a group.
    if (nLength < 4 || nLength % 4 != 0)
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    size_t n = nLength;
    // At most two '=' are dropped from the end. One in any other place reaches DecodeChar and
    // makes the text malformed.
    if (p[n - 1] == '=')
    {
        --n;
        if (p[n - 1] == '=')
            --n;
    }
    unsigned int nBits = 0;
    int nBitCount = 0;
    int nOut = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const int c = DecodeChar(p[i]);
        if (c < 0)
            return -1;
        nBits = (nBits << 6) | static_cast<unsigned int>(c);
        nBitCount += 6;
        // nBitCount is the number of bits not yet written. "QUI=" reaches 12 after two characters
        // and writes 65, keeps 4, reaches 10 and writes 66; the last 2 bits are dropped. Bits
        // shifted out at the top of nBits were written earlier.
        if (nBitCount >= 8)
        {
            nBitCount -= 8;
            pOut[nOut++] = static_cast<char>((nBits >> nBitCount) & 0xFF);
        }
    }
    return nOut;
}

int Encrypt_Base64(const unsigned char* pData, int nLength, char* pOut)
{
    if (pData == nullptr || pOut == nullptr || nLength <= 0)
        return -1;
    const size_t n = static_cast<size_t>(nLength);
    size_t nPos = 0;
    int nGroups = 0;
    for (size_t i = 0; i < n; i += 3)
    {
        const size_t nTake = n - i < 3 ? n - i : 3;
        EncodeGroup(pData + i, nTake, pOut + nPos);
        nPos += 4;
        // Only full groups count towards a line, and the break follows at once, even at the end of
        // the data: 60 bytes give 80 characters plus CR LF, 82 in all.
        if (nTake == 3 && ++nGroups % 20 == 0)
        {
            pOut[nPos++] = '\r';
            pOut[nPos++] = '\n';
        }
    }
    return static_cast<int>(nPos);
}

int Decrypt_Base64(const char* szText, unsigned char* pOut, int nLength)
{
    if (szText == nullptr || pOut == nullptr || nLength <= 0)
        return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText);
    int nOut = 0;
    int nPos = 0;
    while (nPos < nLength)
    {
        // Collect up to four characters of one group, skipping line breaks.
        unsigned char group[4];
        int nHave = 0;
        while (nHave < 4 && nPos < nLength)
        {
            const unsigned char c = p[nPos++];
            if (c == '\r' || c == '\n')
                continue;
            group[nHave++] = c;
        }
        if (nHave < 2)
            break; // a lone character carries no whole byte
        // A text that stops inside a group is treated as padded: "QQ" becomes "QQ==" and gives one
        // byte.
        for (int i = nHave; i < 4; ++i)
            group[i] = '=';
        int v[4];
        for (int i = 0; i < 4; ++i)
        {
            const int c = DecodeChar(group[i]);
            v[i] = c < 0 ? 0 : c;
        }
        pOut[nOut++] = static_cast<unsigned char>((v[0] << 2) | (v[1] >> 4));
        // Padding ends this group only. The outer loop goes on, so padded pieces joined together
        // are decoded one after the other.
        if (group[2] == '=')
            continue;
        pOut[nOut++] = static_cast<unsigned char>(((v[1] & 0x0F) << 4) | (v[2] >> 2));
        if (group[3] == '=')
            continue;
        pOut[nOut++] = static_cast<unsigned char>(((v[2] & 0x03) << 6) | v[3]);
    }
    pOut[nOut] = '\0';
    return nOut;
}

// ---------------------------------------------------------------------------
// Encrypt

bool Encrypt::Base64AESEncode(std::string& strOut, const std::string& strPlain)
{
    AesEncrypt* pAes = Corvane::CSingleton<AesEncrypt>::Instance();
    if (pAes == nullptr)
        return false; // only after the exit-time destruction
    std::string strBase64;
    // The inner Base64 keeps zero bytes out of the cipher's input. AesEncrypt::Decrypt cuts its
    // result at the first zero byte, so a raw value containing one would come back shortened.
    Base64Encode(strBase64, strPlain);
    return pAes->Encrypt(strBase64, strOut) == 0;
}

bool Encrypt::AESBase64Decode(std::string& strOut, const std::string& strStored)
{
    AesEncrypt* pAes = Corvane::CSingleton<AesEncrypt>::Instance();
    if (pAes == nullptr)
        return false;
    std::string strBase64;
    if (pAes->Decrypt(strStored, strBase64) != 0)
        return false;
    // CFB yields some bytes under any key, so a text written under another key is normally noticed
    // only here, when those bytes are not well-formed Base64.
    return Base64Decode(strOut, strBase64);
}

bool Encrypt::Base64Encode(std::string& strOut, const std::string& strIn)
{
    // The extra byte takes the terminator that modp_b64_encode writes; the resize removes it
    // again.
    std::string strTemp(4 * ((strIn.size() + 2) / 3) + 1, '\0');
    const size_t n = modp_b64_encode(&strTemp[0], strIn.data(), strIn.size());
    strTemp.resize(n);
    strOut.swap(strTemp);
    return true;
}

bool Encrypt::Base64Decode(std::string& strOut, const std::string& strIn)
{
    std::string strTemp(strIn.size() / 4 * 3 + 2, '\0');
    const int n = modp_b64_decode(&strTemp[0], strIn.data(), strIn.size());
    if (n < 0)
        return false;
    strTemp.resize(static_cast<size_t>(n));
    // Swapping last lets strIn and strOut be the same string.
    strOut.swap(strTemp);
    return true;
}

// ---------------------------------------------------------------------------
// AesEncrypt

const char* const AesEncrypt::kSettingsFileName = "SecretKey.conf";
// Both defaults must satisfy IsValidKey and IsValidVector, because the constructor takes them
// unchecked and RunCipher refuses other lengths. Changing either makes values stored under the
// defaults unreadable.
const char* const AesEncrypt::kDefaultKey = "CorvaneStoreKey1";
const char* const AesEncrypt::kDefaultVector = "0102030405060708";

AesEncrypt::AesEncrypt() : m_strKey(kDefaultKey), m_strVector(kDefaultVector)
{
    // The name is appended directly, so the directory text has to end with a separator. The result
    // of LoadSettings can be ignored, since the members already hold the defaults and only valid
    // entries replace them.
    const std::string strPath = Corvane::GetCurExeDir() + kSettingsFileName;
    LoadSettings(strPath, m_strKey, m_strVector);
}

// The input is a copy, so a caller may pass the same string for both arguments.
int AesEncrypt::Encrypt(std::string strIn, std::string& strOut)
{
    std::vector<unsigned char> cipher;
    size_t nCipher = 0;
    if (!RunCipher(m_strKey, m_strVector, 1, reinterpret_cast<const unsigned char*>(strIn.data()),
                   strIn.size(), cipher, nCipher))
        return 1;
    char* pText = nullptr;
    if (base64_encode(cipher.data(), static_cast<int>(nCipher), &pText) < 0)
        return 1;
    strOut.assign(pText);
    std::free(pText);
    return 0;
}

int AesEncrypt::Decrypt(std::string strIn, std::string& strOut)
{
    // Each group of four characters gives at most three bytes, so this holds any decoded text.
    std::vector<unsigned char> decoded(BufferSize(strIn.size() / 4 * 3 + 3), 0);
    const int nDecoded = base64_decode(strIn.c_str(), decoded.data());
    if (nDecoded < 0)
        return 1;
    std::vector<unsigned char> plain;
    size_t nPlain = 0;
    if (!RunCipher(m_strKey, m_strVector, 0, decoded.data(), static_cast<size_t>(nDecoded), plain,
                   nPlain))
        return 1;
    // A text made by Base64AESEncode decrypts to Base64 characters without a zero byte, so all
    // nPlain bytes are kept.
    const unsigned char* pEnd = static_cast<const unsigned char*>(std::memchr(plain.data(), 0, nPlain));
    const size_t nText = pEnd ? static_cast<size_t>(pEnd - plain.data()) : nPlain;
    strOut.assign(reinterpret_cast<const char*>(plain.data()), nText);
    return 0;
}

// Nothing is checked here: a key or vector that is not 16 characters long makes every later
// Encrypt and Decrypt return 1.
void AesEncrypt::SetAesKeyAndVector(std::string strKey, std::string strVector)
{
    m_strKey.swap(strKey);
    m_strVector.swap(strVector);
}

bool AesEncrypt::IsValidKey(const std::string& strKey)
{
    return strKey.size() == 16;
}

bool AesEncrypt::IsValidVector(const std::string& strVector)
{
    if (strVector.size() != 16)
        return false;
    for (char c : strVector)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool AesEncrypt::LoadSettings(const std::string& strPath, std::string& strKey, std::string& strVector)
{
    struct stat st;
    if (::stat(strPath.c_str(), &st) != 0)
        return false; // no settings file: the defaults apply
    if (!S_ISREG(st.st_mode))
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][AesEncrypt]Secret settings '%s' is not a regular file, using defaults",
                    strPath.c_str());
        return false;
    }
    // Wide permissions are only reported; the file is still used.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        CORVANE_LOG(LOG_LEVEL_ERR,
                    "[qz][AesEncrypt]Secret settings '%s' can be read by other users, restrict it to its owner (0600)",
                    strPath.c_str());

    std::ifstream in(strPath, std::ios::binary);
    if (!in)
    {
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][AesEncrypt]Cannot read secret settings '%s', using defaults", strPath.c_str());
        return false;
    }
    std::string strLine;
    int nLine = 0;
    while (std::getline(in, strLine))
    {
        ++nLine;
        // With CR LF line ends the '\r' would count as a 17th character and a valid key would be
        // refused.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        const size_t nFirst = strLine.find_first_not_of(" \t");
        if (nFirst == std::string::npos || strLine[nFirst] == '#')
            continue;
        // Splitting at the first '=' lets a key contain '=' itself.
        const size_t nEq = strLine.find('=');
        if (nEq == std::string::npos)
        {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][AesEncrypt]Secret settings '%s' line %d is not name=value",
                        strPath.c_str(), nLine);
            continue;
        }
        std::string strName = strLine.substr(nFirst, nEq - nFirst);
        // For a line such as "=x" the name is empty: the search gives npos, npos + 1 is 0, and the
        // erase does nothing. The line is then reported as an unknown name.
        strName.erase(strName.find_last_not_of(" \t") + 1);
        // The value is taken exactly, blanks included: "key = x" gives " x", so a blank after '='
        // counts towards the 16 characters.
        const std::string strValue = strLine.substr(nEq + 1);
        if (strName == "key")
        {
            // The last valid line wins; a refused one leaves the earlier value in place.
            if (IsValidKey(strValue))
                strKey = strValue;
            else
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][AesEncrypt]Secret settings '%s' line %d: the key must have 16 characters, ignored",
                            strPath.c_str(), nLine);
        }
        else if (strName == "vector")
        {
            if (IsValidVector(strValue))
                strVector = strValue;
            else
                CORVANE_LOG(LOG_LEVEL_ERR,
                            "[qz][AesEncrypt]Secret settings '%s' line %d: the vector must have 16 digits, ignored",
                            strPath.c_str(), nLine);
        }
        else
        {
            CORVANE_LOG(LOG_LEVEL_ERR, "[qz][AesEncrypt]Secret settings '%s' line %d: unknown name, ignored",
                        strPath.c_str(), nLine);
        }
    }
    // True means that the file was read, even if it held no valid entry.
    return true;
}
