// Replays inputs through a fuzz target's entry function in the normal test
// suite: every file under regressions/<target>/ (inputs that once made the
// target fail, kept after the fix) and the target's seed inputs. A fault
// fails or ends the test named after the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// One input: its path below the source tree, which also names its test.
struct Input
{
    std::string strPath;
};

void PrintTo(const Input& input, std::ostream* os)
{
    *os << input.strPath;
}

// The listed files and the regular files below the listed folders, in a
// fixed order; a missing folder adds none. Hidden files (.gitkeep) are skipped.
std::vector<Input> Inputs()
{
    const std::string strRoot = CORVANE_SOURCE_DIR "/";
    std::vector<std::string> vecFiles;
    std::istringstream list(CORVANE_FUZZ_INPUTS);
    std::string strPath;
    while (std::getline(list, strPath, ';'))
    {
        std::error_code ec;
        if (fs::is_regular_file(strPath, ec))
        {
            vecFiles.push_back(strPath);
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(strPath, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
        {
            if (it->is_regular_file() && it->path().filename().string()[0] != '.')
                vecFiles.push_back(it->path().string());
        }
    }
    std::sort(vecFiles.begin(), vecFiles.end());
    std::vector<Input> vecInputs;
    for (const std::string& strFile : vecFiles)
        vecInputs.push_back({strFile.compare(0, strRoot.size(), strRoot) == 0 ? strFile.substr(strRoot.size()) : strFile});
    return vecInputs;
}

class FuzzReplay : public ::testing::TestWithParam<Input>
{
};

TEST_P(FuzzReplay, InputIsHandled)
{
    const std::string strPath = std::string(CORVANE_SOURCE_DIR "/") + GetParam().strPath;
    std::ifstream in(strPath, std::ios::binary);
    ASSERT_TRUE(in) << strPath;
    const std::string strData((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(strData.data()), strData.size()));
}

INSTANTIATE_TEST_SUITE_P(CORVANE_FUZZ_NAME, FuzzReplay, ::testing::ValuesIn(Inputs()));

} // namespace
