/*
 * Parses the picture settings of a channel (text overlay, motion, hidden and masked areas, image
 * effects) and its recording plan, and checks values and presence flags. The full documents come
 * from fixtures, while the edge cases build one inner record from a line of XML. What makes a
 * record present differs by element: some count by merely standing there, others need a usable
 * value. Switches are true for one exact word, and date formats are turned into codes.
 */
#include "module/InfoMgr/CapabilitySet/ChannelInputAbility.h"
#include "module/InfoMgr/CapabilitySet/VideoPicAbility.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(VideoPicAbilityTest, EmptyTextGivesDefaults)
{
    const VideoPicAbility pic("");
    EXPECT_FALSE(pic.m_bPresent);
    EXPECT_FALSE(pic.m_OSD.m_bPresent);
    EXPECT_FALSE(pic.m_MotionDetection.m_Grid.m_bPresent);
    EXPECT_FALSE(pic.m_HideDetection.m_HideArea.m_PAL.m_bPresent);
    EXPECT_FALSE(pic.m_VideoInputEffect.m_bPresent);
}

TEST(VideoPicAbilityTest, WholeDocument)
{
    const VideoPicAbility pic(LoadFixture("videopic_full.xml"));
    ASSERT_TRUE(pic.m_bPresent);
    EXPECT_EQ(2u, pic.m_channelNO);

    const OSD& osd = pic.m_OSD;
    EXPECT_TRUE(osd.m_ChannelName.m_enabled);
    EXPECT_TRUE(osd.m_Week.m_bPresent);
    // Week was read and is off; a false switch does not make its record absent.
    EXPECT_FALSE(osd.m_Week.m_enabled);
    // Known date formats become codes in the order given; unknown ones are dropped.
    EXPECT_EQ(std::vector<std::string>({"1", "0", "5"}), osd.m_OSDType.m_Opt);
    EXPECT_EQ(3u, osd.m_FontSize.m_Opt.size());

    const MotionDetection& motion = pic.m_MotionDetection;
    EXPECT_EQ(18u, motion.m_Grid.m_VideoFormatP.m_rowGranularity);
    EXPECT_EQ(15u, motion.m_Grid.m_VideoFormatN.m_rowGranularity);
    EXPECT_EQ(5u, motion.m_sensitivityLevel.m_Max);
    EXPECT_EQ(8u, motion.m_alarmTime);
    EXPECT_EQ(4u, motion.m_trigRecordChan.m_Opt.size());

    EXPECT_TRUE(pic.m_VILostDetection.m_bPresent);
    const HideDetection& hide = pic.m_HideDetection;
    EXPECT_EQ(1u, hide.m_HideAreaNum);
    EXPECT_EQ(1u, hide.m_HideArea.m_id); // the first area only
    EXPECT_EQ(480u, hide.m_HideArea.m_NTSC.m_AreaY.m_Max);
    EXPECT_EQ(3u, hide.m_sensitivity.m_Opt.size());
    EXPECT_EQ(4u, pic.m_PrivacyMask.m_PrivacyMaskAreaNum);
    EXPECT_EQ(576u, pic.m_PrivacyMask.m_PrivacyMaskArea.m_PAL.m_AreaY.m_Max);
    // The mask area gives limits for one of the two picture formats, and the other stays absent
    // instead of taking the same values.
    EXPECT_FALSE(pic.m_PrivacyMask.m_PrivacyMaskArea.m_NTSC.m_bPresent);

    const VideoInputEffect& effect = pic.m_VideoInputEffect;
    EXPECT_EQ(5u, effect.m_mode.m_Opt.size());
    EXPECT_TRUE(effect.m_bright.m_bPresent);
    EXPECT_EQ(100u, effect.m_denoising.m_Max);
}

TEST(VideoPicAbilityTest, EdgeRules)
{
    const VideoPicAbility noRoot("<channelNO>4</channelNO><VILostDetection><alarmTime>3</alarmTime></VILostDetection>");
    EXPECT_EQ(4u, noRoot.m_channelNO);
    EXPECT_TRUE(noRoot.m_VILostDetection.m_bPresent);

    const OSD weekFirst("<Week><enabled>true</enabled></Week><ChannelName><enabled>true</enabled></ChannelName>");
    // ChannelName is searched for before Week. It is found behind Week, so the Week element has
    // been passed and its "true" is not read.
    EXPECT_TRUE(weekFirst.m_ChannelName.m_enabled);
    EXPECT_FALSE(weekFirst.m_Week.m_bPresent);

    // The word is compared as written: a reference is not decoded first.
    for (const char* text : {"TRUE", " true", "1", "&#116;rue", "<![CDATA[true]]>"})
    {
        const ChannelName name(std::string("<enabled>") + text + "</enabled>");
        // The element being there marks the record, whatever the text says; the value is true just
        // for the exact text "true".
        EXPECT_TRUE(name.m_bPresent) << text;
        EXPECT_FALSE(name.m_enabled) << text;
    }

    const OSD unknownTypes("<OSDType opt=\"dd.mm.yyyy\"/>");
    EXPECT_TRUE(unknownTypes.m_OSDType.m_Opt.empty());
    // An OSDType whose formats were all dropped leaves the overlay record absent, although the
    // element was there.
    EXPECT_FALSE(unknownTypes.m_bPresent);
    OSD added("<OSDType opt=\"xxxxYxxMxxD\"/>");
    // Parsing again into the same record adds to the list instead of replacing it: the constructor
    // left "2", and this call appends "3" and "4".
    added.Parse("<OSDType opt=\"xxMxxDxxxxY,xx-xx-xxxxDMY\"/>");
    EXPECT_EQ(std::vector<std::string>({"2", "3", "4"}), added.m_OSDType.m_Opt);

    const MotionDetection bare("<sensitivityLevel/>");
    // An empty sensitivityLevel counts for the motion record but not for the range itself, unlike
    // the OSDType case above.
    EXPECT_TRUE(bare.m_bPresent);
    EXPECT_FALSE(bare.m_sensitivityLevel.m_bPresent);
    EXPECT_TRUE(VideoInputEffect("<contrast/>").m_bPresent);
}

TEST(ChannelInputAbilityTest, RecordPlan)
{
    const ChannelInputAbility input(LoadFixture("channel_input.xml"));
    EXPECT_TRUE(input.m_bPresent);
    EXPECT_EQ(1u, input.m_channelNO);
    EXPECT_TRUE(input.m_RecordPlan.m_bPresent);
    EXPECT_TRUE(input.m_RecordPlan.m_recorderDuration.m_bPresent);
    EXPECT_EQ(0u, input.m_RecordPlan.m_recorderDuration.m_Min);
    EXPECT_EQ(300u, input.m_RecordPlan.m_recorderDuration.m_Max);

    // A missing max and an empty one both fall back to 60 seconds' worth of default, the value 60,
    // and the duration counts as present.
    for (const char* xml : {"<recorderDuration/>", "<recorderDuration max=\"\"/>"})
    {
        const RecordPlan plan(xml);
        EXPECT_EQ(60u, plan.m_recorderDuration.m_Max) << xml;
        EXPECT_TRUE(plan.m_recorderDuration.m_bPresent) << xml;
    }
    // A max of 0 that is written out is kept and not replaced by 60. The duration then runs from 0
    // to 0 and is absent, while the plan and the ability around it stay present.
    const ChannelInputAbility zero("<ChannelInputAbility><RecordPlan><recorderDuration max=\"0\"/></RecordPlan></ChannelInputAbility>");
    EXPECT_TRUE(zero.m_bPresent);
    EXPECT_TRUE(zero.m_RecordPlan.m_bPresent);
    EXPECT_FALSE(zero.m_RecordPlan.m_recorderDuration.m_bPresent);

    // A plan without recorderDuration is absent however much else it holds, and so is the ability
    // around it. The default of 60 needs the element to be there.
    const ChannelInputAbility noDuration("<ChannelInputAbility><RecordPlan><other/></RecordPlan></ChannelInputAbility>");
    EXPECT_FALSE(noDuration.m_RecordPlan.m_bPresent);
    EXPECT_FALSE(noDuration.m_bPresent);
    EXPECT_FALSE(ChannelInputAbility("").m_bPresent);
}

} // namespace
