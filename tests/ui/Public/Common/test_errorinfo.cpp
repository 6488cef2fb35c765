// The error-text catalogue by source and main module.

#include <gtest/gtest.h>

#include "module/Public/Error.h"
#include "ui/Public/Common/ErrorInfoMgr.h"

using Corvane::CErrorMgr;

namespace {

// Main module and source are packed into one module code, the form GetErrorInfo takes. Each call
// uses a new manager, so no row depends on an earlier one.
QString Info(uint32_t uMain, uint32_t uSource, uint32_t uNumber)
{
    return CErrorInfoMgr().GetErrorInfo(CErrorMgr::CreateModuleCode(uMain, uSource), uNumber);
}

TEST(ErrorInfo, CompositionBySourceAndMainModule)
{
    // The number is printed in unsigned decimal: 0x10101 gives 65793, and -20 wraps to 4294967296
    // - 20 = 4294967276. Details from sources 1, 2 and 3 stand in parentheses, those from 0, 4, 8
    // and 9 do not. Where no text is found the sentence ends after the number, with no empty
    // parentheses.
    const struct
    {
        uint32_t uMain, uSource, uNumber;
        const char* pszExpected;
    } cases[] = {
        {2, 0, 0x10101, "Error code is 65793.Device not logged in."},
        {1, 1, 7, "Error code is 7.(Failed to connect to the device.)"},
        {7, 1, 7, "Error code is 7.(Failed to connect to the device.)"},
        {10, 1, 401, "Error code is 401.(Not enough permissions.)"},
        {2, 1, 51, "Error code is 51."},
        {0, 8, static_cast<uint32_t>(-20), "Error code is 4294967276.Parameters are incorrect."},
        {0, 2, 4, "Error code is 4.(Open the file failed.)"},
        {0, 3, 203, "Error code is 203.(The database is locked.)"},
        {9, 4, 0x10004, "Error code is 65540.Query the database field!"},
        {1, 0, 0x10002, "Error code is 65538.Import the databse field!"},
        {3, 0, 16, "Error code is 16.Cannot find the file at this time."},
        {4, 0, 33, "Error code is 33.Device does not have picture capability set."},
        {6, 0, 3, "Error code is 3.Send email failed."},
        {0, 9, 20014, "Error code is 20014.Illegal deviceSerial."},
        {3, 5, 1, "Error code is 1."},
        {3, 6, 1, "Error code is 1."},
        {3, 7, 1, "Error code is 1."},
        {3, 10, 1, "Error code is 1."},
        {5, 0, 1, "Error code is 1."},
        {9, 0, 1, "Error code is 1."},
        {0, 0, 1, "Error code is 1."},
    };
    // Comparing std::string values makes a mismatch print as readable text, and the streamed
    // triple identifies the row.
    for (const auto& c : cases)
        EXPECT_EQ(Info(c.uMain, c.uSource, c.uNumber).toStdString(), c.pszExpected)
            << c.uMain << "/" << c.uSource << "/" << c.uNumber;
}

TEST(ErrorInfo, SharedTextsAndExactSpacing)
{
    CErrorInfoMgr mgr;
    // Different numbers may share one text, even across two catalogues as on the next line.
    EXPECT_EQ(mgr.GetOrbnetSDKErrorInfo(2), mgr.GetOrbnetSDKErrorInfo(13));
    EXPECT_EQ(mgr.GetFilvaneErrorInfo(7), mgr.GetOrbnetSDKErrorInfo(46));
    EXPECT_TRUE(mgr.GetOrbnetSDKErrorInfo(31).contains("voice talk  with")) << "two blanks kept";
    // The per-source getters return an empty string for a number without text, which is how the
    // composed message knows to leave the detail out.
    EXPECT_EQ(mgr.GetSMSErrorInfo(1), "") << "no parentheses around nothing";
    EXPECT_EQ(mgr.GetUiErrorInfo(2), "The space of hard drive is not enough.");
    EXPECT_EQ(mgr.GetUiErrorInfo(1001), "Can not get enable decode channel!");
    EXPECT_EQ(mgr.GetUiErrorInfo(4), "");
    // Known numbers need not be contiguous, so a number inside the range of a group can still have
    // no text.
    EXPECT_EQ(mgr.GetInfoMgrErrorInfo(0x10109), "") << "a gap in the device rows";
    EXPECT_EQ(mgr.GetPlaybackErrorInfo(0), "") << "a wrong state or argument";
    EXPECT_EQ(mgr.GetPlaybackErrorInfo(9), "");
    EXPECT_EQ(mgr.GetPlaybackErrorInfo(26), "Smart files lookup failed.");
    EXPECT_EQ(mgr.GetInfoMgrErrorInfo(0x80108), "Language mismatch between the device and client.");
}

} // namespace
