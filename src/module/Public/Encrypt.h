// Encoding of the secrets kept in the database, and the Base64 codecs of the
// module layer.
//
// Stored form: Base64( AES-128-CFB128( Base64(plain) ) ), standard alphabet,
// '=' padding, no line breaks. Every call starts from the same vector, so
// equal values give equal stored texts.
//
// The key (16 characters) and the vector (16 decimal digits, used as their
// character codes) are deployment settings, read from the file
// AesEncrypt::kSettingsFileName beside the program when the encoder is first
// used. Without the file the built-in defaults apply. A database stays
// readable only under the key and vector it was written with.
#pragma once

#include <cstddef>
#include <string>

// Stateless encoder and decoder of stored secrets. On failure the out text is
// left as it was.
class Encrypt
{
public:
    // out := stored form of plain; true on success.
    static bool Base64AESEncode(std::string& strOut, const std::string& strPlain);
    // out := plain value of a stored text; false for a malformed text.
    static bool AESBase64Decode(std::string& strOut, const std::string& strStored);

    // Plain-form Base64; always true.
    static bool Base64Encode(std::string& strOut, const std::string& strIn);
    // false on a malformed text (out untouched).
    static bool Base64Decode(std::string& strOut, const std::string& strIn);
};

// The AES-128-CFB128 cipher under the configured key and vector. Reached
// through Corvane::CSingleton<AesEncrypt>::Instance().
class AesEncrypt
{
public:
    // Name of the settings file beside the program. Its lines are
    // "key=<16 characters>" and "vector=<16 digits>"; '#' starts a comment.
    // It holds secrets: keep it owner-only (0600).
    static const char* const kSettingsFileName;
    static const char* const kDefaultKey;
    static const char* const kDefaultVector;

    // Takes the settings from the file beside the program, or the defaults.
    AesEncrypt();

    // Encrypts the input and writes the Base64 of the cipher bytes into out.
    // 0 success, 1 failure.
    int Encrypt(std::string strIn, std::string& strOut);
    // Decodes the Base64 input and decrypts it; out receives the bytes up to
    // the first zero byte. 0 success, 1 failure.
    int Decrypt(std::string strIn, std::string& strOut);

    // Not meant to run while other threads encode.
    void SetAesKeyAndVector(std::string strKey, std::string strVector);
    std::string GetAesKey() const { return m_strKey; }
    std::string GetAesVector() const { return m_strVector; }

    // Reads the settings file at strPath. Values that are valid replace the
    // given key or vector; a missing, malformed or unreadable entry keeps
    // them. Returns false when the file cannot be read. Never logs a value.
    static bool LoadSettings(const std::string& strPath, std::string& strKey, std::string& strVector);

    static bool IsValidKey(const std::string& strKey);
    static bool IsValidVector(const std::string& strVector);

private:
    std::string m_strKey;
    std::string m_strVector;
};

// Plain Base64 into a newly allocated text (release with free()). Returns its
// length, -1 when allocation fails. n = 0 gives the empty text.
int base64_encode(const void* pData, int nLength, char** ppOut);
// Decodes a terminated text in groups of four. A group that starts outside the
// alphabet ends the decoding; other malformed groups give -1. The buffer must
// hold 3 bytes per 4 characters.
int base64_decode(const char* szText, unsigned char* pBuffer);

// Plain Base64 of nLength bytes into pOut, followed by a terminator; returns
// the length written. pOut must hold 4 * ceil(n / 3) + 1 bytes.
size_t modp_b64_encode(char* pOut, const char* pData, size_t nLength);
// Decodes nLength characters into pOut; -1 on a malformed text.
int modp_b64_decode(char* pOut, const char* szText, size_t nLength);

// Line-breaking Base64: CR LF after every 80 characters, no terminator.
// Returns the characters written, -1 for a null argument or a zero length.
// pOut must hold 4 * ceil(n / 3) + 2 * floor(floor(n / 3) / 20) bytes.
int Encrypt_Base64(const unsigned char* pData, int nLength, char* pOut);
// Decodes nLength characters of line-breaking Base64 (CR and LF skipped,
// characters outside the alphabet count as 0) and writes a terminator behind
// the bytes. Returns their number, -1 for a null argument or a zero length.
// pOut must hold 3 * ceil(n / 4) + 1 bytes.
int Decrypt_Base64(const char* szText, unsigned char* pOut, int nLength);
