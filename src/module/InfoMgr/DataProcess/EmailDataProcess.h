#pragma once

namespace Corvane {

// The one row of TCfg_Email. User name and password are plain in memory and
// stored encoded.
struct tagEmailData
{
    char SMTPAddr[257];
    unsigned short SMTPPort;
    char SMTPUserName[65];
    char SMTPPwd[65];
    char EmailFrom[257];
    char EmailTo[257];
    bool IsSSL;
    bool IsSTARTTLS;

    // Empty texts, both flags off, port 25.
    tagEmailData();
};

class CEmailDataProcess
{
public:
    // The first row; false with empty fields and port 25 when there is none.
    static bool Select(tagEmailData& data);
    // Changes the row, or inserts it when the table is empty.
    static void Update(const tagEmailData& data);
    static void DeleteAll();
};

} // namespace Corvane
