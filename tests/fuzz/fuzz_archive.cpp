// Fuzz target: the database tool's archive unpacker. Each input is written
// to a file and unpacked into a fresh folder, which is removed afterwards.
#include "DBArchive.h"
#include "support/TempDir.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestSupport::TempDir dir("corvane_fuzz_archive_");
    const std::string strArchive = dir / "input.zip";
    TestSupport::WriteFile(strArchive, std::string(reinterpret_cast<const char*>(data), size));
    std::string strError;
    DBTool::DecompressArchive(strArchive, dir / "out", strError);
    return 0;
}
