/*
 * Parses camera parameter documents, which describe either a list of channels or one channel
 * directly under the root. The document record collects channel entries, and each entry parses its
 * own settings into nested records. The cases fix which entries are kept, when an entry counts as
 * present, and how the fixed search order treats swapped or repeated elements. Parsing appends to
 * the entries already held, so a record that is used again has to be reset first.
 */
#include "module/InfoMgr/CapabilitySet/CameraPara.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(CameraParaTest, EmptyOrForeignTextReadsNothing)
{
    // A channel number under a foreign root must not be taken for a channel, and neither foreign
    // nor unreadable text may leave an entry behind.
    for (const char* text : {"", "<Other><ChannelNumber>2</ChannelNumber></Other>", "garbage"})
    {
        const CameraPara para(text);
        EXPECT_FALSE(para.m_bPresent) << text;
        EXPECT_TRUE(para.m_ChannelEntryList.empty()) << text;
    }
    const CameraParaChannelEntry entry("");
    EXPECT_FALSE(entry.m_bPresent);
    // The channel number starts at 1, not 0, so an entry that states no number stands for channel
    // 1.
    EXPECT_EQ(1u, entry.m_ChannelNumber);
    EXPECT_FALSE(entry.m_WDR.m_bPresent);
    EXPECT_FALSE(entry.m_OnepushFocus);
}

TEST(CameraParaTest, ListFormWithEveryChannelSetting)
{
    const CameraPara para(LoadFixture("camerapara_list.xml"));
    ASSERT_TRUE(para.m_bPresent);
    // The empty entry is skipped; an entry of unknown elements is kept.
    ASSERT_EQ(3u, para.m_ChannelEntryList.size());

    const CameraParaChannelEntry& e = para.m_ChannelEntryList[0];
    EXPECT_TRUE(e.m_bPresent);
    EXPECT_EQ(1u, e.m_ChannelNumber);
    // A comma list is read as numbers and kept in document order. Settings with bounds use "Min"
    // and "Max" instead, and some settings take either form.
    EXPECT_EQ(std::vector<int>({0, 1}), e.m_PowerLineFrequencyMode.m_Range);
    EXPECT_TRUE(e.m_WhiteBalance.m_bPresent);
    EXPECT_EQ(100u, e.m_WhiteBalance.m_WhiteBalanceModeBGain.m_Max);
    EXPECT_EQ(40000u, e.m_Exposure.m_exposureUSERSET.m_Max);
    EXPECT_EQ(50u, e.m_BrightnessLevel.m_Default);
    EXPECT_TRUE(e.m_SharpnessLevel.m_Range.m_bPresent);
    // Saturation and hue stand after sharpness and before the apertures.
    EXPECT_TRUE(e.m_SaturationLevel.m_bPresent);
    EXPECT_TRUE(e.m_HueLevel.m_bPresent);
    EXPECT_EQ(10u, e.m_HorizonAperture.m_Max);
    EXPECT_EQ(5u, e.m_ChromaSuppress.m_Max);
    EXPECT_TRUE(e.m_GammaCorrection.m_bPresent);
    EXPECT_EQ(15u, e.m_WDR.m_WDRLevel1.m_MinMax.m_Max);
    EXPECT_TRUE(e.m_DayNightFilter.m_SwitchSchedule.m_bPresent);
    EXPECT_EQ(120u, e.m_DayNightFilter.m_SwitchSchedule.m_DayNightFilterTime.m_MinMax.m_Max);
    // The two switch times show both forms of a bounds-or-list setting: the day-to-night time
    // gives bounds up to 120, this one gives the list 5, 10 and 30.
    EXPECT_EQ(std::vector<int>({5, 10, 30}), e.m_DayNightFilter.m_SwitchSchedule.m_NightDayFilterTime.m_Range.m_Range);
    EXPECT_TRUE(e.m_Backlight.m_bPresent);
    EXPECT_TRUE(e.m_LowLightLimit.m_bPresent);
    EXPECT_TRUE(e.m_ImageStabilize.m_bPresent);
    // Support elements: only a "Range" reading exactly 1 counts.
    EXPECT_TRUE(e.m_HighSensitivitySupport);
    EXPECT_FALSE(e.m_InitializeLensSupport);
    EXPECT_TRUE(e.m_CameraResetSupport);
    EXPECT_FALSE(e.m_CameraRestoreSupport); // "0,1" reads 0
    EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), e.m_Mirror.m_Range);
    EXPECT_TRUE(e.m_DigitalNoiseReduction.m_DigitalNoiseTemporalLevel.m_bPresent);
    EXPECT_EQ(std::vector<int>({1, 2, 4}), e.m_DigitalZoom.m_Range);
    EXPECT_TRUE(e.m_OnepushFocus);
    EXPECT_EQ(std::vector<int>({0, 1}), e.m_Dehaze.m_DehazeEnable);
    EXPECT_TRUE(e.m_Dehaze.m_bPresent);
    EXPECT_EQ(7u, e.m_FocusSpeed.m_Max);
    EXPECT_EQ(std::vector<int>({10, 50, 100}), e.m_AutoFocusMode.m_MinFocusDistance.m_Range);
    // Signs survive in the list form, so exposure compensation can run from -7 to 7.
    EXPECT_EQ(std::vector<int>({-7, 0, 7}), e.m_AutoExposureMode.m_ExposureComp.m_Range.m_Range);
    // "DigitalZoom" inside "ZoomPara" is bounds-or-list.
    EXPECT_EQ(16u, e.m_ZoomPara.m_DigitalZoom.m_MinMax.m_Max);
    EXPECT_TRUE(e.m_SnapExposure.m_SnapGain2.m_bPresent);
    EXPECT_TRUE(e.m_DynamicContrast.m_bPresent);

    EXPECT_EQ(1u, para.m_ChannelEntryList[1].m_ChannelNumber); // no "ChannelNumber"
    EXPECT_EQ(255u, para.m_ChannelEntryList[1].m_BrightnessLevel.m_Max);
    EXPECT_EQ(3u, para.m_ChannelEntryList[2].m_ChannelNumber);
    // The entry is kept with its number 3 but is not present, so code walking the list must check
    // the flag and not rely on membership.
    EXPECT_FALSE(para.m_ChannelEntryList[2].m_bPresent);
}

TEST(CameraParaTest, SingleFormAndBareChannelList)
{
    // With no "ChannelList", the children of the root are read as one entry for channel 2. It is
    // kept because the "WDR" setting marks it present.
    const CameraPara single("<CAMERAPARA><ChannelNumber>2</ChannelNumber>"
                            "<WDR><WDREnabled><Range>0,1</Range></WDREnabled></WDR></CAMERAPARA>");
    ASSERT_TRUE(single.m_bPresent);
    ASSERT_EQ(1u, single.m_ChannelEntryList.size());
    EXPECT_EQ(2u, single.m_ChannelEntryList[0].m_ChannelNumber);
    EXPECT_TRUE(single.m_ChannelEntryList[0].m_WDR.m_bPresent);

    // A channel number does not mark an entry. In the single form an entry that is not present is
    // dropped, so nothing is left.
    const CameraPara onlyNumber("<CAMERAPARA><ChannelNumber>2</ChannelNumber></CAMERAPARA>");
    EXPECT_FALSE(onlyNumber.m_bPresent);
    EXPECT_TRUE(onlyNumber.m_ChannelEntryList.empty());

    // The list is also found without its root. This entry holds nothing but a number and is kept
    // all the same, unlike in the single form above.
    const CameraPara bare("<ChannelList><ChannelEntry><ChannelNumber>5</ChannelNumber></ChannelEntry></ChannelList>");
    ASSERT_EQ(1u, bare.m_ChannelEntryList.size());
    EXPECT_EQ(5u, bare.m_ChannelEntryList[0].m_ChannelNumber);

    // An empty list: no entries, and the other children are not one channel.
    const CameraPara emptyList("<CAMERAPARA><ChannelList/><IrisMode><Range>1</Range></IrisMode></CAMERAPARA>");
    EXPECT_FALSE(emptyList.m_bPresent);
    EXPECT_TRUE(emptyList.m_ChannelEntryList.empty());
}

TEST(CameraParaTest, OutOfOrderAndRepeatedChildren)
{
    // "WhiteBalance" is searched for before "Exposure", so in swapped text the first one found
    // hides the other.
    const CameraParaChannelEntry swapped("<Exposure><ExposureMode><Range>1</Range></ExposureMode></Exposure>"
                                         "<WhiteBalance><WhiteBalanceMode><Range>1</Range></WhiteBalanceMode></WhiteBalance>");
    EXPECT_TRUE(swapped.m_WhiteBalance.m_bPresent);
    EXPECT_FALSE(swapped.m_Exposure.m_bPresent);

    // The forward search applies inside nested records too: level 1 is looked for first, and
    // finding it passes the level 2 that stands before it.
    const WDR wdr("<WDRLevel2><Min>0</Min><Max>9</Max></WDRLevel2><WDRLevel1><Min>0</Min><Max>5</Max></WDRLevel1>");
    EXPECT_TRUE(wdr.m_WDRLevel1.m_bPresent);
    EXPECT_FALSE(wdr.m_WDRLevel2.m_bPresent);

    // Where an element is repeated, the first one wins and the second is not merged in.
    const CameraParaChannelEntry twice("<IrisMode><Range>1</Range></IrisMode><IrisMode><Range>2</Range></IrisMode>");
    EXPECT_EQ(std::vector<int>({1}), twice.m_IrisMode.m_Range);
}

TEST(CameraParaTest, SupportAndOnePushRules)
{
    // A support flag needs a "Range" child that reads exactly 1. The list "0,1" reads as 0, and a
    // 1 written directly in the element does not count. A false flag does not mark the entry
    // either, so one expected value serves both checks.
    const struct
    {
        const char* xml;
        bool value;
    } support[] = {
        {"<HighSensitivitySupport><Range>1</Range></HighSensitivitySupport>", true},
        {"<HighSensitivitySupport><Range>0</Range></HighSensitivitySupport>", false},
        {"<HighSensitivitySupport><Range>0,1</Range></HighSensitivitySupport>", false},
        {"<HighSensitivitySupport>1</HighSensitivitySupport>", false},
    };
    for (const auto& c : support)
    {
        const CameraParaChannelEntry e(c.xml);
        EXPECT_EQ(c.value, e.m_HighSensitivitySupport) << c.xml;
        EXPECT_EQ(c.value, e.m_bPresent) << c.xml;
    }
    // The search goes on after a support element.
    const CameraParaChannelEntry after("<CameraResetSupport><Range>1</Range><Mirror><Range>9</Range></Mirror></CameraResetSupport>"
                                       "<Mirror><Range>2</Range></Mirror>");
    // The 9 sits inside the support element. The search continues behind its closing tag, so the
    // nested "Mirror" is skipped and the outer one with 2 is read.
    EXPECT_EQ(std::vector<int>({2}), after.m_Mirror.m_Range);

    // This element holds its number directly, without a "Range". As with the support flags, and
    // unlike the flags of the basic document, a 0 leaves the entry not present.
    EXPECT_TRUE(CameraParaChannelEntry("<OnepushFocus>1</OnepushFocus>").m_bPresent);
    const CameraParaChannelEntry off("<OnepushFocus>0</OnepushFocus>");
    EXPECT_FALSE(off.m_OnepushFocus);
    EXPECT_FALSE(off.m_bPresent);
}

TEST(CameraParaTest, RecordPresence)
{
    // An empty list states nothing, so the record stays not present.
    EXPECT_FALSE(Dehaze("<DehazeEnable></DehazeEnable>").m_bPresent);
    EXPECT_TRUE(LowLightLimit("<LowLightLimitEnabled><Range>1</Range></LowLightLimitEnabled>").m_bPresent);
    // Presence climbs from the level list to the schedule and from there to the filter.
    const DayNightFilter filter("<SwitchSchedule><DayToNightFilterLevel><Range>1</Range></DayToNightFilterLevel></SwitchSchedule>");
    EXPECT_TRUE(filter.m_bPresent);
    EXPECT_TRUE(filter.m_SwitchSchedule.m_bPresent);
    // A lower bound without an upper one does not count as bounds, so the record is not marked.
    EXPECT_FALSE(WhiteBalance("<WhiteBalanceModeRGain><Min>1</Min></WhiteBalanceModeRGain>").m_bPresent);
}

TEST(CameraParaTest, ParsingAgainAppendsAndMalformedTextKeepsWhatWasRead)
{
    CameraPara para(LoadFixture("camerapara_list.xml"));
    para.Parse("<CAMERAPARA><ChannelList><ChannelEntry><ChannelNumber>9</ChannelNumber></ChannelEntry></ChannelList></CAMERAPARA>");
    // Three entries come from the fixture and one from the second text. The new one is added at
    // the end, so channel 9 stands at index 3.
    ASSERT_EQ(4u, para.m_ChannelEntryList.size());
    EXPECT_EQ(9u, para.m_ChannelEntryList[3].m_ChannelNumber);

    std::string text = LoadFixture("camerapara_list.xml");
    // Cuts just before the first "Mirror", which lies in the first channel entry. The fixture must
    // contain that tag, because resizing to the position of a failed search would throw.
    text.resize(text.find("<Mirror>"));
    const CameraPara cut(text);
    ASSERT_EQ(1u, cut.m_ChannelEntryList.size());
    // The unfinished entry keeps what stood before the cut, while the entries behind it are gone.
    EXPECT_TRUE(cut.m_ChannelEntryList[0].m_HighSensitivitySupport);
    EXPECT_FALSE(cut.m_ChannelEntryList[0].m_Mirror.m_bPresent);
}

} // namespace
