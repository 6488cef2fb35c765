// Pooled alarm objects: kinds, levels, copies and release.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <set>
#include <string>

#include "module/Alarm/Core/AlarmInfo.h"

using namespace Corvane;

namespace {

// Checks the pooled alarm objects through their CAlarmInfo base. A table pairs a numeric kind with
// its scope and a maker function, and one test walks it, comparing the getters with the arguments
// passed in. The other tests cover copies, refused releases, reuse of storage and the default
// content text. Objects obtained from Construct or Duplicate go back through CAlarmInfo::Destruct,
// and their addresses may then be handed out again.
const unsigned int kNone = 0xFFFFFFFFu;

struct Kind {
    int code;
    bool channel;
    // One signature serves both scopes, so the loop can build a kind without knowing its class.
    CAlarmInfo* (*make)(unsigned int device, unsigned int channel, const std::string& details);
};

// Drops the channel argument, so a device-wide kind has to report kNone as its channel although
// the test passes 17.
template <class T>
CAlarmInfo* MakeDevice(unsigned int d, unsigned int, const std::string& s)
{
    // Device-wide kinds are built with SourceNVR and channel kinds with SourceDevice, so a run
    // over the table covers both sources.
    return T::Construct(CAlarmInfo::SourceNVR, d, s);
}
template <class T>
CAlarmInfo* MakeChannel(unsigned int d, unsigned int c, const std::string& s)
{
    return T::Construct(CAlarmInfo::SourceDevice, d, c, s);
}

// The codes have gaps: 11, 14 and 900 have no row here, and the test of refused releases relies on
// that.
const Kind kKinds[] = {
    {0, true, MakeChannel<CSemaphoreAlarmInfo>},
    {1, false, MakeDevice<CHDDFullAlarmInfo>},
    {2, true, MakeChannel<CSignalLossAlarmInfo>},
    {3, true, MakeChannel<CMotionDetectionAlarmInfo>},
    {4, false, MakeDevice<CHDDNotFormattedAlarmInfo>},
    {5, false, MakeDevice<CHDDReadAndWriteFailedAlarmInfo>},
    {6, true, MakeChannel<CMaskAlarmAlarmInfo>},
    {7, false, MakeDevice<CVideoStandardNotMatchAlarmInfo>},
    {8, false, MakeDevice<CIllegalAccessAlarmInfo>},
    {9, true, MakeChannel<CVidoSignalExceptedAlarmInfo>},
    {10, true, MakeChannel<CRecordExceptedAlarmInfo>},
    {12, false, MakeDevice<CRaidExceptedAlarmInfo>},
    {13, true, MakeChannel<CResolutionNotMatchAlarmInfo>},
    {901, true, MakeChannel<CVcaTraversePlaneAlarmInfo>},
    {904, true, MakeChannel<CVcaIntrusionAlarmInfo>},
    {1001, true, MakeChannel<CUploadFaceSnapAlarmInfo>},
    {1101, true, MakeChannel<CDefocusAlarmInfo>},
    {1102, true, MakeChannel<CSceneChangeAlarmInfo>},
    {1201, true, MakeChannel<CAudioExceptionAlarmInfo>},
    {1202, true, MakeChannel<CAudioMutationAlarmInfo>},
};

// A kind without class, as a customised build might produce.
class CStrangeAlarm : public CAlarmInfo
{
public:
    CStrangeAlarm(int code) : CAlarmInfo(SourceDevice, 1, 0, "x"), m_code(code) {}
    // The cast lets the object report a code that no class stands for, such as 11 or -1.
    AlarmType::Type GetAlarmType() const override { return static_cast<AlarmType::Type>(m_code); }
    const char* GetContent() const override { return ""; }
    CAlarmInfo* Duplicate() const override { return nullptr; }

private:
    int m_code;
};

TEST(AlarmInfo, EveryKindKeepsItsMembersAndLevel)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.code);
        // Seconds read before and after the construction enclose the alarm time, so a clock tick
        // in between does not fail the test.
        const int before = static_cast<int>(time(nullptr));
        CAlarmInfo* p = k.make(7, 17, "Gate DVR Camera 01");
        EXPECT_EQ(k.code, static_cast<int>(p->GetAlarmType()));
        EXPECT_EQ(7u, p->GetDeviceLSH());
        // Code 0 expects the 17 passed in, while code 1 expects 0xFFFFFFFF.
        EXPECT_EQ(k.channel ? 17u : kNone, p->GetChannelLSH());
        EXPECT_EQ(k.channel ? CAlarmInfo::SourceDevice : CAlarmInfo::SourceNVR, p->GetSource());
        EXPECT_EQ("Gate DVR Camera 01", p->GetDetails());
        EXPECT_GE(p->GetAlarmTime(), before);
        EXPECT_LE(p->GetAlarmTime(), static_cast<int>(time(nullptr)));
        EXPECT_EQ(AlarmContentText(k.code), p->GetContent());
        EXPECT_TRUE(CAlarmInfo::Destruct(p));
    }
}

TEST(AlarmInfo, DuplicateCopiesEverythingAndKeepsTheTime)
{
    CAlarmInfo* p = CMotionDetectionAlarmInfo::Construct(CAlarmInfo::SourceDevice, 4, 17, "details");
    CAlarmInfo* q = p->Duplicate();
    // The copy must be a separate object, because both pointers are released below and one shared
    // object would be released twice.
    ASSERT_NE(p, q);
    EXPECT_EQ(3, static_cast<int>(q->GetAlarmType()));
    EXPECT_EQ(p->GetAlarmTime(), q->GetAlarmTime());
    EXPECT_EQ(17u, q->GetChannelLSH());
    EXPECT_EQ("details", q->GetDetails());
    EXPECT_TRUE(CAlarmInfo::Destruct(p));
    // The copy outlives its source.
    EXPECT_EQ("details", q->GetDetails());
    EXPECT_TRUE(CAlarmInfo::Destruct(q));
}

TEST(AlarmInfo, DestructRefusesNullAndKindsWithoutClass)
{
    EXPECT_FALSE(CAlarmInfo::Destruct(nullptr));
    // None of these codes has a row in kKinds, and the objects live on the stack, so a Destruct
    // that accepted one would take in storage it never gave out.
    for (int code : {11, 14, 900, -1}) {
        CStrangeAlarm a(code);
        EXPECT_FALSE(CAlarmInfo::Destruct(&a)) << code;
    }
}

TEST(AlarmInfo, PoolReusesReleasedStorageAndSurvivesBursts)
{
    // A burst larger than the first block: storage grows, every object stays intact.
    std::vector<CAlarmInfo*> vec;
    // Each object carries its own index in the details, so overlapping storage shows up as a wrong
    // text even when the addresses differ.
    for (int i = 0; i < 200; ++i)
        vec.push_back(CHDDFullAlarmInfo::Construct(CAlarmInfo::SourceDevice, static_cast<unsigned int>(i),
                                                   "disk " + std::to_string(i)));
    // A set drops duplicates, so a size of 200 proves that no address was given out twice.
    std::set<CAlarmInfo*> distinct(vec.begin(), vec.end());
    EXPECT_EQ(200u, distinct.size());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ("disk " + std::to_string(i), vec[static_cast<size_t>(i)]->GetDetails());
    CAlarmInfo* pLast = vec.back();
    for (CAlarmInfo* p : vec)
        EXPECT_TRUE(CAlarmInfo::Destruct(p));
    // Released chunks come back from the pool instead of new storage.
    CAlarmInfo* pAgain = CHDDFullAlarmInfo::Construct(CAlarmInfo::SourceDevice, 1, "again");
    // After the release the set is used for its address values alone; the old pointers are
    // compared and not dereferenced.
    EXPECT_TRUE(distinct.count(pAgain) == 1 || pAgain == pLast);
    EXPECT_TRUE(CAlarmInfo::Destruct(pAgain));
}

TEST(AlarmInfo, ContentBeforeTranslationIsTheBuiltInDefault)
{
    CAlarmInfo* p = CSemaphoreAlarmInfo::Construct(CAlarmInfo::SourceDevice, 1, 2, "");
    EXPECT_STRNE("", p->GetContent());
    CAlarmInfo* q = CVcaTraversePlaneAlarmInfo::Construct(CAlarmInfo::SourceDevice, 1, 2, "");
    // Kind 901 must return an empty string and not null, since EXPECT_STREQ tells the two apart;
    // kind 0 above has a text of its own.
    EXPECT_STREQ("", q->GetContent());
    CAlarmInfo::Destruct(p);
    CAlarmInfo::Destruct(q);
}

} // namespace
