// Run-time key of the device network library: the built-in key sets, their
// selection by "config2.xml", and the filling of the library's local
// configuration record.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

#include "platform/orbnet/OrbNet.h"

class EncpyLoader
{
public:
    // A key-set number; "config2.xml" selects 0 to 7 except 4.
    enum EncpySectionValue : int32_t
    {
        SECTION_0 = 0,
        SECTION_1 = 1,
        SECTION_2 = 2,
        SECTION_3 = 3,
        SECTION_5 = 5,
        SECTION_6 = 6,
        SECTION_7 = 7,
    };

    struct EncpyData
    {
        int32_t nMode = 0;   // written into the library's record
        QByteArray byteKey;  // key blob (20 to 35 bytes), empty for none
    };

    // The one loader, built on first use.
    static EncpyLoader& Instance();

    // Reads the selection from the file: the first child of the root element
    // named "EP_SOLUTION" (any case) whose text is one digit 0 to 7 other
    // than 4. Without one, set 0 is selected and the result is false.
    bool LoadKeyXml(const QString& strPath);

    // The key set of the selected number (mode 0 and no blob when the number
    // has no set).
    EncpyData GetKeyConfig() const;
    EncpySectionValue GetSection() const { return m_eSection; }

    // Empties the key table.
    void Clear() { m_mapKeys.clear(); }

    EncpyLoader(const EncpyLoader&) = delete;
    EncpyLoader& operator=(const EncpyLoader&) = delete;

private:
    EncpyLoader();

    std::map<EncpySectionValue, EncpyData> m_mapKeys;
    EncpySectionValue m_eSection = SECTION_0;
};

namespace Corvane {

// Reads the library's local configuration into the record, writes the
// run-time key built from the blob (unless it is empty) into bytes 384 to
// 511, byte 0 (1 when the mode is non-zero) and byte 3 (the mode). Returns
// the mode.
int InitEncpyKey(ORBNET_SDKLOCAL_CFG& struCfg, const QByteArray& byteKey, int nMode);

} // namespace Corvane

// Builds the 128-byte run-time key from the input: 16 entries of two 32-bit
// words (a non-zero random number, and a 4-byte group of the Base64 of the
// input with the current time woven in, offset by the low 16 bits of the
// random number and the entry's index). A null or empty input takes the
// built-in default. Returns 0, or -1 for a length of 1 to 20 or above 39, a
// null output or a size other than 128 (the output is then left as it was).
int ENCRYPT_GetKey(const unsigned char* pInput, int nLength, unsigned char* pOutput, int nSize);
