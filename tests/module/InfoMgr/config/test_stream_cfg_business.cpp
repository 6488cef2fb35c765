// Channel configuration wrappers against the simulated site.
#include "ConfigFixture.h"

#include <functional>
#include <memory>

#include "module/InfoMgr/config/StreamCfgBusiness.h"
#include "platform/orbnet/OrbNetSim.h"

using Corvane::CStreamCfgBusiness;
using namespace ConfigTest;

namespace {

// Checks the channel configuration wrappers of CStreamCfgBusiness by comparing what they send with
// what the simulated device journals and stores. Plain get and set pairs are run from one table,
// while wrappers that change part of the picture record are checked by the byte ranges they touch.
// Failures are injected into single device calls to show what the caller's record and the device
// hold afterwards. The last tests need no device and feed the static parsing and conversion
// functions directly.
const int kChannel = 2;

// One row per get and set pair. The record type is hidden behind void* so that wrappers for
// different records fit in one table; dwSize keeps the true record size for the comparisons.
struct PairCase {
    const char* pszName;
    uint32_t dwRead;
    uint32_t dwWrite;
    uint32_t dwSize;
    unsigned uFlags;
    std::function<int(CStreamCfgBusiness&, int, int, void*)> get;
    std::function<int(CStreamCfgBusiness&, int, int, void*)> set;
};

// Builds the table from the CORVANE_STREAM_CFG_PAIRS list: CASE pastes the name into Get and Set
// calls and casts the buffer to the record type. A pair added to that list is therefore tested
// without a change here.
std::vector<PairCase> Pairs()
{
    std::vector<PairCase> vec;
#define CASE(name, rec, r, w, fl) \
    vec.push_back({#name, r, w, sizeof(rec), fl, \
                   [](CStreamCfgBusiness& b, int u, int c, void* p) { return b.Get##name(u, c, static_cast<rec*>(p)); }, \
                   [](CStreamCfgBusiness& b, int u, int c, void* p) { return b.Set##name(u, c, static_cast<rec*>(p)); }});
    CORVANE_STREAM_CFG_PAIRS(CASE)
#undef CASE
    // The holiday schedules go out with the caller's commands.
    for (uint32_t cmd : {1242u, 1244u, 1246u})
        vec.push_back({"HolidaySchedule", cmd, cmd + 1, sizeof(ORBNET_HOLIDAY_HANDLE), Corvane::kCfgPresetWrite,
                       [cmd](CStreamCfgBusiness& b, int u, int c, void* p) {
                           // The command is captured by value because the function object outlives
                           // the loop variable. A read with 1242 pairs with a write with 1243, and
                           // likewise 1244 with 1245 and 1246 with 1247.
                           return b.GetMotionHolidayParameters(u, c, static_cast<int>(cmd),
                                                               static_cast<ORBNET_HOLIDAY_HANDLE*>(p));
                       },
                       [cmd](CStreamCfgBusiness& b, int u, int c, void* p) {
                           return b.SetMotionHolidayParameters(u, c, static_cast<int>(cmd + 1),
                                                               static_cast<ORBNET_HOLIDAY_HANDLE*>(p));
                       }});
    return vec;
}

class StreamCfg : public Fixture
{
protected:
    // Reads the stored record from the simulator itself, so the wrappers under test play no part
    // in the check.
    std::vector<uint8_t> Picture()
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(OrbNetSim::StoredRecord("CFG-REC", ORBNET_GET_PICCFG_V30, kChannel, &bytes));
        return bytes;
    }
    // A picture configuration with every part set to its own pattern.
    void FillPicture()
    {
        std::vector<uint8_t> bytes(sizeof(ORBNET_PICCFG_V30));
        // Neighbouring bytes differ, so shifted or cleared data shows up: byte 0 is 3, byte 1 is
        // 10, and byte 37 is 262 cut to 6.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 3);
        // The record starts with its own size, so the pattern in the first four bytes is replaced
        // before the write.
        const uint32_t dwSize = static_cast<uint32_t>(bytes.size());
        std::memcpy(bytes.data(), &dwSize, 4);
        ASSERT_TRUE(ORBNET_SetDVRConfig(m_lUserID, ORBNET_SET_PICCFG_V30, kChannel, bytes.data(), dwSize));
        // Drops the set-up write from the journal, so that later checks count just the write under
        // test.
        OrbNetSim::ClearJournal();
    }
    // Offsets where two pictures differ.
    static std::pair<size_t, size_t> ChangedRange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        // Both ends are inclusive. Identical inputs give {size, 0}, and b must be at least as long
        // as a.
        size_t first = a.size(), last = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                first = std::min(first, i);
                last = i;
            }
        return {first, last};
    }

    CStreamCfgBusiness m_cfg;
};

} // namespace

TEST_F(StreamCfg, PairsUseTheChannelCommandAndSize)
{
    // One buffer serves all rows, so it must be at least as large as the largest record in the
    // table.
    std::vector<uint8_t> buf(4096);
    for (const PairCase& c : Pairs()) {
        EXPECT_EQ(-1, c.get(m_cfg, -1, kChannel, buf.data())) << c.pszName;
        EXPECT_EQ(-1, c.get(m_cfg, m_lUserID, -1, buf.data())) << c.pszName;
        EXPECT_EQ(-1, c.set(m_cfg, m_lUserID, -1, buf.data())) << c.pszName;
    }
    // Invalid users and channels have to be refused by the wrapper itself: not one call may have
    // reached the device.
    EXPECT_TRUE(OrbNetSim::Journal().empty());
    for (const PairCase& c : Pairs()) {
        OrbNetSim::ClearJournal();
        std::fill(buf.begin(), buf.end(), 0xA5);
        ASSERT_EQ(0, c.get(m_cfg, m_lUserID, kChannel, buf.data())) << c.pszName;
        // Exactly one read, with this row's command and on the requested channel.
        ASSERT_EQ(std::vector<int>({kChannel}), Channels("ORBNET_GetDVRConfig", c.dwRead)) << c.pszName;
        // Changing the last byte makes the record differ from the one read and reveals a write
        // that is cut short.
        buf[c.dwSize - 1] ^= 0x33;
        // A wrong size word is planted on purpose. Pairs marked kCfgPresetWrite must replace it
        // with the record size before sending; the others must send the caller's 1 unchanged.
        const uint32_t dwStale = 1;
        std::memcpy(buf.data(), &dwStale, 4);
        std::vector<uint8_t> sent(buf.begin(), buf.begin() + c.dwSize);
        if (c.uFlags & Corvane::kCfgPresetWrite)
            std::memcpy(sent.data(), &c.dwSize, 4);
        ASSERT_EQ(0, c.set(m_cfg, m_lUserID, kChannel, buf.data())) << c.pszName;
        const auto writes = OrbNetSim::Writes();
        ASSERT_EQ(1u, writes.size()) << c.pszName;
        EXPECT_EQ(c.dwWrite, writes[0].command) << c.pszName;
        EXPECT_EQ(kChannel, writes[0].channel) << c.pszName;
        // Comparing whole vectors checks the length sent as well as the contents.
        EXPECT_EQ(sent, writes[0].bytes) << c.pszName;
    }
    // A failed read leaves the caller's record as it was.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", -1, ORBNET_OPERATION_FAILED);
    for (const PairCase& c : Pairs()) {
        std::fill(buf.begin(), buf.end(), 0xA5);
        EXPECT_EQ(-1, c.get(m_cfg, m_lUserID, kChannel, buf.data())) << c.pszName;
        // The size word counts too: a wrapper that prepared it in the caller's record before the
        // failed read would break the 0xA5 pattern.
        EXPECT_EQ(std::vector<uint8_t>(c.dwSize, 0xA5), std::vector<uint8_t>(buf.begin(), buf.begin() + c.dwSize))
            << c.pszName;
    }
}

TEST_F(StreamCfg, PicturePartWritesChangeOnlyTheirBytes)
{
    // The limits are inclusive offsets into the picture record. Motion, cover and privacy adjoin
    // (7303 to 7304, 7639 to 7640), so a write that runs one byte too far already leaves its
    // range.
    struct Case {
        const char* pszName;
        size_t uFirst, uLast; // bytes the write may change
        std::function<int(CStreamCfgBusiness&, int)> write;
    } cases[] = {
        {"motion", 768, 7303,
         [](CStreamCfgBusiness& b, int u) {
             ORBNET_MOTION_V30 m;
             std::memset(&m, 0x11, sizeof m);
             return b.SetMotionParameters(u, kChannel, &m);
         }},
        {"video loss", 112, 439,
         [](CStreamCfgBusiness& b, int u) {
             ORBNET_VILOST_V30 v;
             std::memset(&v, 0x22, sizeof v);
             return b.SetVideoLossParameters(u, kChannel, &v);
         }},
        {"cover", 7304, 7639,
         [](CStreamCfgBusiness& b, int u) {
             ORBNET_HIDEALARM_V30 c;
             std::memset(&c, 0x33, sizeof c);
             return b.SetCoverParameters(u, kChannel, &c);
         }},
        {"privacy", 7640, 7675,
         [](CStreamCfgBusiness& b, int u) {
             Corvane::_tagPrivacyParameters p;
             std::memset(&p, 0x44, sizeof p);
             return b.SetPrivacyParameters(u, kChannel, &p);
         }},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so that every part starts from the pattern and the journal is
        // empty; the single expected write below depends on that.
        FillPicture();
        const std::vector<uint8_t> before = Picture();
        ASSERT_EQ(0, c.write(m_cfg, m_lUserID)) << c.pszName;
        const auto range = ChangedRange(before, Picture());
        EXPECT_GE(range.first, c.uFirst) << c.pszName;
        EXPECT_LE(range.second, c.uLast) << c.pszName;
        EXPECT_EQ(std::vector<int>({kChannel}), Channels("ORBNET_SetDVRConfig", ORBNET_SET_PICCFG_V30));
    }

    // Nothing is written after a failed read.
    OrbNetSim::ClearJournal();
    // These setters read the picture, replace their part and send the whole record back. Without a
    // good read there is nothing valid to merge into, so the write must not happen.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", 1, ORBNET_OPERATION_FAILED, "", ORBNET_GET_PICCFG_V30);
    EXPECT_EQ(-1, cases[0].write(m_cfg, m_lUserID));
    EXPECT_EQ(0, OrbNetSim::CountCalls("ORBNET_SetDVRConfig"));
}

TEST_F(StreamCfg, OSDWriteKeepsTheNameOnRequest)
{
    for (bool bKeep : {true, false}) {
        FillPicture();
        const std::vector<uint8_t> before = Picture();
        Corvane::_tagOSDParameters osd{};
        ASSERT_EQ(0, m_cfg.GetOSDParameters(m_lUserID, kChannel, &osd));
        // The channel name takes bytes 4 to 35 of the picture record.
        EXPECT_EQ(0, std::memcmp(osd.sChanName, before.data() + 4, 32));
        // Cleared first because strcpy sets just eight bytes and would leave the rest of the old
        // name behind the terminator.
        std::memset(osd.sChanName, 0, sizeof osd.sChanName);
        std::strcpy(osd.sChanName, "Renamed");
        osd.wOSDTopLeftX = 77;
        osd.byFontSize = 3;
        ASSERT_EQ(0, m_cfg.SetOSDParameters(m_lUserID, kChannel, &osd, bKeep));
        const std::vector<uint8_t> after = Picture();
        ORBNET_PICCFG_V30 pic;
        std::memcpy(&pic, after.data(), sizeof pic);
        EXPECT_EQ(77, pic.wOSDTopLeftX);
        EXPECT_EQ(3, pic.byFontSize);
        // With bKeep the stored name wins over the caller's "Renamed", while the position and font
        // size from the same call are still applied.
        if (bKeep) {
            EXPECT_EQ(0, std::memcmp(after.data() + 4, before.data() + 4, 32));
        } else {
            EXPECT_STREQ("Renamed", pic.sChanName);
        }
        // Bytes outside the OSD fields stay.
        EXPECT_EQ(0, std::memcmp(after.data() + 36, before.data() + 36, 104 - 36));
        // Together the three comparisons leave out bytes 0 to 35, 104 to 111 and 7676 to 7688: the
        // size and name, and the two places where OSD fields lie.
        EXPECT_EQ(0, std::memcmp(after.data() + 112, before.data() + 112, 7676 - 112));
        EXPECT_EQ(0, std::memcmp(after.data() + 7689, before.data() + 7689, after.size() - 7689));
    }
}

TEST_F(StreamCfg, HolidayEnableTest)
{
    auto table = std::make_unique<ORBNET_HOLIDAY_PARAM_CFG>();
    std::memset(table.get(), 0, sizeof *table);
    table->dwSize = sizeof *table;
    ASSERT_TRUE(ORBNET_SetDVRConfig(m_lUserID, 1241, -1, table.get(), sizeof *table));
    EXPECT_EQ(0, m_cfg.ParaseAllHolidayEnable(m_lUserID));
    // One enabled entry is enough for the answer 1. Index 31 makes the scan go through to the 32nd
    // entry.
    table->struHolidayParam[31].byEnable = 1;
    ASSERT_TRUE(ORBNET_SetDVRConfig(m_lUserID, 1241, -1, table.get(), sizeof *table));
    EXPECT_EQ(1, m_cfg.ParaseAllHolidayEnable(m_lUserID));
    // The table still holds the enabled entry, so this 0 comes from the failed read: callers get
    // the same answer for a failure as for no enabled holiday.
    OrbNetSim::FailCall("ORBNET_GetDVRConfig", 1, ORBNET_OPERATION_FAILED, "", 1240);
    EXPECT_EQ(0, m_cfg.ParaseAllHolidayEnable(m_lUserID));
}

TEST_F(StreamCfg, ColoursAndVideoEffects)
{
    Corvane::_tagPictureColor colors{10, 20, 30, 40};
    ASSERT_EQ(0, m_cfg.SetVideoPictureParameters(m_lUserID, kChannel, &colors));
    Corvane::_tagPictureColor read{};
    ASSERT_EQ(0, m_cfg.GetVideoPictureParameters(m_lUserID, kChannel, &read));
    EXPECT_EQ(0, std::memcmp(&colors, &read, sizeof read));
    // A channel the device does not have gives the device's error code, whereas a null record
    // gives plain -1.
    EXPECT_EQ(ORBNET_CHANNEL_ERROR, m_cfg.SetVideoPictureParameters(m_lUserID, 9, &colors));
    EXPECT_EQ(-1, m_cfg.SetVideoPictureParameters(m_lUserID, kChannel, nullptr));

    // One video parameter changes one colour.
    ORBNET_VIDEOPARA_V40 value{};
    value.dwChannel = kChannel;
    // Parameter type 1 is the contrast, so the 20 stored above becomes 99.
    value.dwVideoParamType = 1;
    value.dwVideoParamValue = 99;
    ASSERT_EQ(0, m_cfg.SetSingleVideoEffect(m_lUserID, kChannel, &value));
    ASSERT_EQ(0, m_cfg.GetVideoPictureParameters(m_lUserID, kChannel, &read));
    EXPECT_EQ(99u, read.dwContrast);
    EXPECT_EQ(-1, m_cfg.SetSingleVideoEffect(m_lUserID, -1, &value));

    // The default effect asks one entry; a refused handle gives -1.
    ORBNET_DEFAULT_VIDEO_COND cond{};
    cond.dwSize = sizeof cond;
    cond.dwChannel = kChannel;
    cond.dwVideoMode = 1;
    ORBNET_VIDEO_EFFECT effect;
    // The pattern and the status value 7 are there to be overwritten: they show that the call
    // filled in both outputs.
    std::memset(&effect, 0xA5, sizeof effect);
    uint32_t dwStatus = 7;
    ASSERT_EQ(0, m_cfg.GetDefaultVideoEffect(m_lUserID, kChannel, &cond, &effect, &dwStatus));
    EXPECT_EQ(0u, dwStatus);
    EXPECT_NE(0xA5A5A5A5u, effect.dwBrightValue);
    const auto journal = OrbNetSim::Journal();
    EXPECT_NE(std::string::npos, journal.back().args.find("count=1"));
    Corvane::_tagPictureColor untouched{1, 2, 3, 4};
    // A handle that is refused must leave the output as it was.
    EXPECT_EQ(-1, m_cfg.GetPictureColors(5, &untouched));
    EXPECT_EQ(1u, untouched.dwBrightness);
    EXPECT_EQ(-1, m_cfg.SetPictureColors(5, &colors));
    EXPECT_EQ(-1, m_cfg.GetPictureColors(-1, &untouched));
}

TEST_F(StreamCfg, ProtocolListsAndCompressionAbility)
{
    auto list = std::make_unique<ORBNET_PTZCFG>();
    ASSERT_EQ(0, m_cfg.GetPTZProtocol(m_lUserID, list.get()));
    EXPECT_GT(list->dwPtzNum, 0u);
    ASSERT_EQ(0, m_cfg.GetPTZProtocolEx(m_lUserID, kChannel, list.get()));
    EXPECT_EQ(-1, m_cfg.GetPTZProtocolEx(m_lUserID, kChannel, nullptr));
    // The device names this record by its preset size word.
    ORBNET_ACCESS_CAMERA_INFO access{};
    EXPECT_EQ(0, m_cfg.GetAccessCameraInfo(m_lUserID, kChannel, &access));
    EXPECT_EQ(-1, m_cfg.GetAccessCameraInfo(m_lUserID, -1, &access));
    auto ability = std::make_unique<ORBNET_COMPRESSIONCFG_ABILITY>();
    // The refusal makes the request itself the subject: the call is journalled although it fails,
    // so its command and channel can still be checked.
    OrbNetSim::FailCall("ORBNET_GetDeviceAbility", 1, ORBNET_NOSUPPORT);
    EXPECT_EQ(-1, m_cfg.GetCompressionAbility(m_lUserID, kChannel, ability.get()));
    const auto journal = OrbNetSim::Journal();
    // Stops the test here, because back() on an empty journal is undefined.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(1024u, journal.back().command);
    EXPECT_NE(std::string::npos, journal.back().args.find("channel=2"));
}

TEST_F(StreamCfg, IPCEncodeCapability)
{
    auto record = std::make_unique<Corvane::_tagIPCEncodeParameters>();
    ASSERT_EQ(0, m_cfg.GetIPCEncodeParameters(m_lUserID, kChannel, record.get()));
    EXPECT_EQ(2u, record->dwChannel);
    EXPECT_EQ(0, record->iMainEncodeType[0]);
    EXPECT_EQ(5, record->iMainEncodeType[2]);
    // The list has three values; the places after them keep the prepared -1.
    EXPECT_EQ(-1, record->iMainEncodeType[3]);
    EXPECT_EQ(19u, record->dwMainResolutionIndex[0]);
    EXPECT_STREQ("HD720P", record->sMainResolutionName[0]);
    EXPECT_EQ(0xFFFFFFFFu, record->dwMainResolutionIndex[1]) << "position 1 is not an entry";
    // The array place follows the position in the list, not the number of entries found.
    EXPECT_EQ(27u, record->dwMainResolutionIndex[2]);
    // The name fills its 32 bytes completely, so it has no terminator and must be compared by
    // length.
    EXPECT_EQ(0, std::memcmp("HD1080P-WITH-A-NAME-OF-MORE-THAN", record->sMainResolutionName[2], 32));
    EXPECT_EQ(8192u, record->dwMainMaxBitrate);
    EXPECT_EQ(std::vector<int>({4, 1, -1}),
              std::vector<int>(record->iMainFrameRate, record->iMainFrameRate + 3));
    EXPECT_EQ(2, record->iSubEncodeType[0]);
    EXPECT_EQ(1024u, record->dwSubMaxBitrate);
    // Type 8 answered, so no second ability request may follow.
    EXPECT_EQ(std::vector<uint32_t>({8u}), [] {
        std::vector<uint32_t> v;
        for (const auto& e : OrbNetSim::Journal())
            if (e.call == "ORBNET_GetDeviceAbility")
                v.push_back(e.command);
        return v;
    }());

    // Type 8 refused: type 3 answers. Both refused: -1, prepared values.
    OrbNetSim::SetAbilityRefusal("CFG-REC", 8, ORBNET_NOSUPPORT);
    ASSERT_EQ(0, m_cfg.GetIPCEncodeParameters(m_lUserID, kChannel, record.get()));
    EXPECT_EQ(19u, record->dwMainResolutionIndex[0]);
    EXPECT_EQ(1, OrbNetSim::CountCalls("ORBNET_GetDeviceAbility", 3));
    OrbNetSim::SetAbilityRefusal("CFG-REC", 3, ORBNET_NOSUPPORT);
    EXPECT_EQ(-1, m_cfg.GetIPCEncodeParameters(m_lUserID, kChannel, record.get()));
    // The record still held channel 2 and a resolution name from the call before, so these values
    // show that it is prepared afresh even when no answer comes.
    EXPECT_EQ(0u, record->dwChannel);
    EXPECT_EQ(-1, record->iMainEncodeType[0]);
    EXPECT_EQ(0, record->sMainResolutionName[0][0]);
}

TEST(StreamCfgParse, ResolutionListHoldsThirtyAndUnknownRootsAreIgnored)
{
    std::string xml = "<AudioVideoCompressInfo><VideoCompressInfo><ChannelList><ChannelEntry><MainChannel>"
                      "<VideoResolutionList>";
    // The indexes run from 100 to 130. The thirtieth entry, at position 29, holds 129, and the one
    // with 130 finds no place.
    for (int i = 0; i < 31; ++i)
        xml += "<VideoResolutionEntry><Index>" + std::to_string(i + 100) + "</Index><Name>R</Name>"
               "</VideoResolutionEntry>";
    xml += "</VideoResolutionList></MainChannel></ChannelEntry></ChannelList></VideoCompressInfo>"
           "</AudioVideoCompressInfo>";
    auto record = std::make_unique<Corvane::_tagIPCEncodeParameters>();
    // The parser is called directly here and does not prepare the record, so the test clears it
    // and unused places read 0 rather than 0xFFFFFFFF.
    std::memset(record.get(), 0, sizeof *record);
    CStreamCfgBusiness::ParseIPCEncodeInfo(xml.c_str(), record.get());
    EXPECT_EQ(129u, record->dwMainResolutionIndex[29]);
    EXPECT_EQ(0u, record->dwSubResolutionIndex[0]) << "the 31st entry is ignored";

    auto untouched = std::make_unique<Corvane::_tagIPCEncodeParameters>();
    std::memset(untouched.get(), 0x5A, sizeof *untouched);
    auto copy = std::make_unique<Corvane::_tagIPCEncodeParameters>(*untouched);
    // A foreign root, broken XML and empty text must each leave the record untouched.
    for (const char* doc : {"<Other><VideoCompressInfo/></Other>", "<AudioVideoCompressInfo><", ""})
        CStreamCfgBusiness::ParseIPCEncodeInfo(doc, untouched.get());
    EXPECT_EQ(0, std::memcmp(copy.get(), untouched.get(), sizeof *copy));
}

TEST(StreamCfgParse, ValueLists)
{
    // Parsing ends at the first value outside 0 to 29 and keeps those before it: "0,35,5" gives
    // just 0, and "4,1,30" gives 4 and 1. Text that is not a number counts as 0, so "x,7" gives 0
    // and 7.
    struct Case {
        const char* pszText;
        std::vector<int> vecFilled;
    } cases[] = {
        {"0,3,5", {0, 3, 5}}, {"0,35,5", {0}}, {"2", {2}}, {"4,1,30", {4, 1}}, {"-1", {}}, {"x,7", {0, 7}},
    };
    for (const Case& c : cases) {
        int32_t values[32];
        // -9 marks untouched places, as it can be confused neither with a parsed value nor with
        // the usual -1.
        std::fill(values, values + 32, -9);
        CStreamCfgBusiness::PraseStrIndex(c.pszText, values, 30);
        std::vector<int> vecExpected = c.vecFilled;
        vecExpected.resize(32, -9);
        EXPECT_EQ(vecExpected, std::vector<int>(values, values + 32)) << c.pszText;
    }
    std::string strLong;
    for (int i = 0; i < 40; ++i)
        strLong += (i ? "," : "") + std::to_string(i % 30);
    // One place more than the limit of 30, as a guard. The 31st value in the text is 0, so writing
    // it would change the -9.
    int32_t values[31];
    std::fill(values, values + 31, -9);
    CStreamCfgBusiness::PraseStrIndex(strLong, values, 30);
    EXPECT_EQ(29, values[29]);
    EXPECT_EQ(-9, values[30]) << "at most 30 values";
}

TEST(StreamCfgConvert, BitRatesAndResolutions)
{
    // Small codes are looked up in a table, and an unknown one such as 31 gives 0. With the top
    // bit set, the rest is the rate itself in units of 1024: 4000 << 10 comes back as 4000.
    const std::pair<uint32_t, uint32_t> rates[] = {
        {0, 0}, {7, 128}, {23, 2048}, {30, 8192}, {31, 0}, {0x80000000u | (4000u << 10), 4000}};
    for (const auto& r : rates)
        EXPECT_EQ(r.second, CStreamCfgBusiness::TransCompresstoNum(r.first)) << r.first;

    // bPAL decides between sizes where the standards differ, as for DCIF with 384 or 320 lines.
    // Known names come back in display spelling with their size; an unknown one such as "Foo" is
    // returned unchanged.
    struct Name {
        const char* pszName;
        bool bPAL;
        const char* pszText;
    } names[] = {
        {"hd720p", true, "HD720p(1280*720)"}, {"dcif", false, "DCIF(528*320)"}, {"dcif", true, "DCIF(528*384)"},
        {"Foo", true, "Foo"},                 {"HD900", false, "HD900p(1600*912)"}, {"qcif", false, "QCIF(176*120)"},
        {"cif", false, "CIF(352*240)"},       {"sxgap", true, "SXGAp(1280*1024)"}, {"1080i", true, "HD1080i(1920*1080)"},
        {"1080P", true, "HD1080p(1920*1080)"}, {"qqvga", false, "QQVGA(160*120)"}, {"xga", true, "XGA(1024*768)"},
    };
    for (const Name& n : names)
        EXPECT_EQ(n.pszText, CStreamCfgBusiness::TransResolution(n.pszName, n.bPAL)) << n.pszName;

    // Code 0 gives the 384-line DCIF size, since no standard is passed. Gaps such as 5 and 23 and
    // values beyond the table give an empty text, unlike unknown names above.
    const std::pair<int, const char*> codes[] = {
        {0, "DCIF(528*384)"}, {5, ""}, {6, "QVGA(320*240)"}, {19, "HD720p(1280*720)"}, {23, ""},
        {27, "HD1080i(1920*1080)"}, {34, "XGA(1024*768)"}, {35, ""}, {-1, ""}};
    for (const auto& c : codes)
        EXPECT_EQ(c.second, CStreamCfgBusiness::TransResolutionByValue(c.first)) << c.first;
}
