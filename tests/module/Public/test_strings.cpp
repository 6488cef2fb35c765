// The module layer's fixed texts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "module/Public/StringResource.h"

using namespace Corvane;

// Checks the fixed texts on two tables: the shared one as it stands before any translation, and a
// fresh local one whose buffers are measured, checked for zero fill and overwritten. Writes go to
// the local table alone, so the shared defaults stay intact for other tests.
TEST(StringResource, DefaultsBeforeTranslation)
{
    const StringResource& r = g_struStrResource;
    EXPECT_STREQ("Sensor alarm", r.szSensorAlarm);
    EXPECT_STREQ("", r.szTraversePlaneAlarm); // no default until translated
    EXPECT_STREQ("", r.szAudioMutationAlarm);
    EXPECT_STREQ("Not the same table: ", r.szNotSameTable);
    EXPECT_STREQ("Input/Recording resolution mismatch alarm", r.szResolutionMismatchAlarm);
    EXPECT_STREQ("Front Panel Excption", r.szFrontPanelException);
    EXPECT_TRUE(r.strDBDir.empty());

    char name[80];
    EXPECT_EQ("IPCamera03", std::string(r.szIPCamera) + "03");
    // The table entry is itself the format string, so its text must keep a string conversion
    // followed by an integer one.
    snprintf(name, sizeof name, r.szSetupAlarmFailedNVR, "nvr1", 7);
    EXPECT_STREQ("Failed to setup alarm, NVR name: nvr1, error code: 7.", name);
}

TEST(StringResource, FieldsAreZeroFilledAndTextsCutToTheirSize)
{
    StringResource r;
    EXPECT_EQ(63u, sizeof r.szCamera);
    EXPECT_EQ(257u, sizeof r.szSensorAlarm);
    EXPECT_EQ(500u, sizeof r.szSetupAlarmFailedDevice);
    for (size_t i = strlen(r.szCamera); i < sizeof r.szCamera; ++i)
        ASSERT_EQ('\0', r.szCamera[i]);

    std::string longText(300, 'y');
    SetResourceText(r.szCamera, longText.c_str());
    // A 63-byte field holds 62 characters and the terminator, so the 300 characters are cut to 62.
    EXPECT_EQ(62u, strlen(r.szCamera));
    SetResourceText(r.szSensorAlarm, "Sensor Alarm");
    EXPECT_STREQ("Sensor Alarm", r.szSensorAlarm);
    EXPECT_EQ('\0', r.szSensorAlarm[12]);
    EXPECT_STREQ("HDD full alarm", r.szHDDFullAlarm); // neighbours untouched
}
