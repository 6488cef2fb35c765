// The database tool beside the client. Exit code 1 is success.
//
//   VovUzoApp -update -level=<n> <source.db> <target.db>
//       carries the source's data into the target (a copy of the template
//       database), which keeps its own version
//   VovUzoApp -compress <file> <archive.zip>
//       the archive path must not name the file itself
//   VovUzoApp -decompress <archive.zip> <folder>
//       the folder must be missing or empty; it is filled completely or
//       left as it was
//   VovUzoApp -fromjr <source> <target>
//       refused: no older database kind is known to this tool
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DBArchive.h"
#include "module/InfoMgr/DataImport/DBApp.h"

namespace {

enum ExitCode
{
    EXIT_OK = 1,
    EXIT_USAGE = 2,
    EXIT_FAILED = 3,
    EXIT_UNSUPPORTED = 4
};

int Usage()
{
    fprintf(stderr,
            "usage: VovUzoApp -update -level=<n> <source> <target>\n"
            "       VovUzoApp -compress <file> <archive>\n"
            "       VovUzoApp -decompress <archive> <folder>\n");
    return EXIT_USAGE;
}

bool ParseLevel(const char* pszArg, uint32_t& uiLevel)
{
    static const char kPrefix[] = "-level=";
    if (strncmp(pszArg, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char* pszNum = pszArg + sizeof kPrefix - 1;
    char* pszEnd = nullptr;
    errno = 0;
    unsigned long ul = strtoul(pszNum, &pszEnd, 10);
    if (!*pszNum || *pszEnd || errno != 0 || ul > 0xFFFFFFFFul)
        return false;
    uiLevel = static_cast<uint32_t>(ul);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string strCmd = argv[1];

    if (strCmd == "-update")
    {
        uint32_t uiLevel = 0;
        if (argc != 5 || !ParseLevel(argv[2], uiLevel))
            return Usage();
        Corvane::CDBApp app;
        if (!app.ImportData(argv[3], argv[4], uiLevel))
        {
            fprintf(stderr, "VovUzoApp: update failed: %s\n", app.m_strErrorInfo.c_str());
            return EXIT_FAILED;
        }
        return EXIT_OK;
    }
    if (strCmd == "-compress" || strCmd == "-decompress")
    {
        if (argc != 4)
            return Usage();
        std::string strError;
        bool bOk = strCmd == "-compress" ? DBTool::CompressFile(argv[2], argv[3], strError)
                                         : DBTool::DecompressArchive(argv[2], argv[3], strError);
        if (!bOk)
        {
            fprintf(stderr, "VovUzoApp: %s failed: %s\n", strCmd.c_str() + 1, strError.c_str());
            return EXIT_FAILED;
        }
        return EXIT_OK;
    }
    if (strCmd == "-fromjr")
    {
        fprintf(stderr, "VovUzoApp: -fromjr is not supported: no older database format is known to this tool.\n");
        return EXIT_UNSUPPORTED;
    }
    return Usage();
}
