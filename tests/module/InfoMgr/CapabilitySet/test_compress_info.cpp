/*
 * Checks how the compression capability documents are read into nested objects, from the whole
 * document down to channels, streams and resolutions. Two fixtures cover the full documents, and
 * short inline texts cover fallbacks, element order and truncated input. Two rules recur: a search
 * moves forward only, so a misplaced element is missed, and an entry that states too little is
 * either dropped or kept as not present, depending on the kind of list. Code that walks these
 * lists therefore has to check the presence flag of an entry, not just the list size.
 */
#include "module/InfoMgr/CapabilitySet/CompressInfo.h"

#include "CapabilityFixture.h"

#include <gtest/gtest.h>

using namespace Corvane;

namespace
{

TEST(CompressInfoTest, EmptyTextGivesTheEmptyDocuments)
{
    const AudioVideoCompressInfo avci("");
    EXPECT_FALSE(avci.m_bPresent);
    EXPECT_FALSE(avci.m_AudioCompressInfo.m_bPresent);
    EXPECT_TRUE(avci.m_AudioCompressInfo.m_Audio.m_ChannelList.empty());
    EXPECT_TRUE(avci.m_VideoCompressInfo.m_ChannelList.empty());
    // An index that was not read is -1, which keeps it distinct from an index of 0. A name alone
    // does not change that.
    EXPECT_EQ(-1, VideoResolutionEntryOfAVCI("").m_Index);
    EXPECT_EQ(-1, VideoResolutionEntryOfAVCI("<Name>x</Name>").m_Index);

    const CurrentCompressInfo cci("");
    EXPECT_FALSE(cci.m_bPresent);
    EXPECT_TRUE(cci.m_SubChannelList.empty());
}

TEST(CompressInfoTest, WholeAudioPart)
{
    const AudioVideoCompressInfo avci(LoadFixture("compress_full.xml"));
    ASSERT_TRUE(avci.m_bPresent);
    ASSERT_TRUE(avci.m_AudioCompressInfo.m_bPresent);

    // The empty entry is skipped and the one with only a channel number dropped.
    const auto& audio = avci.m_AudioCompressInfo.m_Audio.m_ChannelList;
    // The size checks use ASSERT because it leaves the test on failure, before the indexing below
    // could run past the end of the list.
    ASSERT_EQ(2u, audio.size());
    const ChannelEntryOfAudio& first = audio[0];
    EXPECT_EQ(1u, first.m_ChannelNumber);
    EXPECT_EQ(std::vector<int>({0, 1, 2}), first.m_MainAudioEncodeType.m_Range);
    EXPECT_EQ(1u, first.m_MainAudioEncodeType.m_Default);
    EXPECT_EQ(std::vector<int>({1}), first.m_SubAudioEncodeType.m_Range);
    EXPECT_FALSE(first.m_EventAudioEncodeType.m_bPresent);
    EXPECT_EQ(std::vector<int>({0, 1}), first.m_AudioInType.m_Range);
    EXPECT_EQ(100u, first.m_AudioInVolume.m_Max);
    EXPECT_EQ(50u, first.m_AudioInVolume.m_Default);
    // Second pass: "AudioEncodeType" after "AudioInVolume" is still read.
    EXPECT_EQ(std::vector<int>({0, 1, 2, 6}), first.m_AudioEncodeType.m_Range);

    // "AudioInType" after "AudioEncodeType" is read again by the second pass.
    EXPECT_EQ(3u, audio[1].m_ChannelNumber);
    EXPECT_EQ(std::vector<int>({2}), audio[1].m_AudioEncodeType.m_Range);
    EXPECT_EQ(std::vector<int>({1}), audio[1].m_AudioInType.m_Range);

    // Voice talk has its own channel list, separate from the audio one, so its size need not
    // match: one entry here against two above.
    const auto& talk = avci.m_AudioCompressInfo.m_VoiceTalk.m_ChannelList;
    ASSERT_EQ(1u, talk.size());
    EXPECT_EQ(std::vector<int>({0, 1}), talk[0].m_VoiceTalkEncodeType.m_Range);
    EXPECT_EQ(std::vector<int>({0}), talk[0].m_VoiceTalkInType.m_Range);
}

TEST(CompressInfoTest, WholeVideoPart)
{
    const AudioVideoCompressInfo avci(LoadFixture("compress_full.xml"));
    const VideoCompressInfo& video = avci.m_VideoCompressInfo;
    ASSERT_TRUE(video.m_bPresent);
    // The empty entry is skipped; the one with only a channel number is kept.
    ASSERT_EQ(2u, video.m_ChannelList.size());
    // Video differs from audio here: an entry with just a channel number stays in the list, so its
    // flag is the only sign that it describes no stream.
    EXPECT_EQ(2u, video.m_ChannelList[1].m_ChannelNumber);
    EXPECT_FALSE(video.m_ChannelList[1].m_bPresent);

    const ChannelEntryOfVCI& entry = video.m_ChannelList[0];
    EXPECT_TRUE(entry.m_bPresent);
    EXPECT_EQ(1u, entry.m_ChannelNumber);
    const MainChannel& main = entry.m_MainChannel;
    EXPECT_TRUE(main.m_bPresent);
    EXPECT_EQ(std::vector<int>({1, 5}), main.m_VideoEncodeType.m_Range);
    EXPECT_TRUE(main.m_VideoCabac);
    ASSERT_EQ(2u, main.m_VideoResolutionList.size()); // the empty entry is skipped
    const VideoResolutionEntryOfAVCI& res = main.m_VideoResolutionList[0];
    EXPECT_TRUE(res.m_bPresent);
    // The resolution keeps m_Name and m_Resolution as separate texts, "1280*720" and "1280x720";
    // neither is converted into the other's form.
    EXPECT_EQ(19, res.m_Index);
    EXPECT_EQ("1280*720", res.m_Name);
    EXPECT_EQ("1280x720", res.m_Resolution);
    // The frame rates of a resolution are a plain list, while those of the stream below are an
    // element with its own flag and default.
    EXPECT_EQ(std::vector<int>({1, 2, 25}), res.m_VideoFrameRate);
    EXPECT_EQ(8192u, res.m_VideoBitrate.m_MinMax.m_Max);
    // Only a name and a resolution: kept, not present.
    EXPECT_FALSE(main.m_VideoResolutionList[1].m_bPresent);
    EXPECT_EQ(-1, main.m_VideoResolutionList[1].m_Index);
    EXPECT_EQ("704*576", main.m_VideoResolutionList[1].m_Name);
    EXPECT_EQ(std::vector<int>({0, 5, 10, 25}), main.m_VideoFrameRate.m_Range);
    // A bitrate may be given as bounds or as a list. The resolution above uses bounds, with 8192
    // as the maximum; the stream uses a list, so its default of 512 must be taken from m_Range.
    EXPECT_TRUE(main.m_VideoBitrate.m_bPresent);
    EXPECT_FALSE(main.m_VideoBitrate.m_MinMax.m_bPresent);
    EXPECT_EQ(512u, main.m_VideoBitrate.m_Range.m_Default);
    EXPECT_EQ(std::vector<int>({2}), main.m_IntervalBPFrame.m_Range);

    // Sub-streams: one with only "VideoCabac" is dropped; "index" may stand anywhere.
    ASSERT_EQ(2u, entry.m_SubChannelList.size());
    // A sub-stream is identified by the m_index it states, not by its position: the first list
    // item has index 1.
    EXPECT_EQ(1u, entry.m_SubChannelList[0].m_index);
    EXPECT_EQ(std::vector<int>({1}), entry.m_SubChannelList[0].m_VideoEncodeType.m_Range);
    EXPECT_EQ(2u, entry.m_SubChannelList[1].m_index);
    EXPECT_EQ(std::vector<int>({6}), entry.m_SubChannelList[1].m_VideoFrameRate.m_Range);

    EXPECT_TRUE(entry.m_EventChannel.m_bPresent);
    // A stream of only "VideoCabac" has it set but is not present.
    EXPECT_TRUE(entry.m_Stream3.m_VideoCabac);
    EXPECT_FALSE(entry.m_Stream3.m_bPresent);
}

TEST(CompressInfoTest, AudioFallbacksReadTheWholeText)
{
    // A "ChannelList" directly in "AudioCompressInfo" fills audio and voice talk.
    const AudioCompressInfo direct("<ChannelList><ChannelEntry><ChannelNumber>4</ChannelNumber>"
                                   "<AudioInType><Range>1</Range></AudioInType>"
                                   "<VoiceTalkEncodeType><Range>2</Range></VoiceTalkEncodeType>"
                                   "</ChannelEntry></ChannelList>");
    // The same entry is read twice, once for each list. The audio side takes "AudioInType" from it
    // and the voice talk side takes "VoiceTalkEncodeType", so both lists get one item.
    EXPECT_TRUE(direct.m_bPresent);
    ASSERT_EQ(1u, direct.m_Audio.m_ChannelList.size());
    EXPECT_EQ(4u, direct.m_Audio.m_ChannelList[0].m_ChannelNumber);
    ASSERT_EQ(1u, direct.m_VoiceTalk.m_ChannelList.size());
    EXPECT_EQ(std::vector<int>({2}), direct.m_VoiceTalk.m_ChannelList[0].m_VoiceTalkEncodeType.m_Range);

    // An "Audio" without "ChannelList" is one entry.
    const AudioCompressInfo single("<Audio><ChannelNumber>2</ChannelNumber>"
                                   "<MainAudioEncodeType><Range>0,1</Range></MainAudioEncodeType></Audio>");
    // The content of "Audio" is itself treated as the entry, which is why the channel number 2
    // ends up in the single list item.
    ASSERT_EQ(1u, single.m_Audio.m_ChannelList.size());
    EXPECT_EQ(2u, single.m_Audio.m_ChannelList[0].m_ChannelNumber);
    EXPECT_TRUE(single.m_Audio.m_bPresent);

    // An entry of only a channel number states nothing and is dropped.
    const Audio nothing("<ChannelNumber>2</ChannelNumber>");
    EXPECT_TRUE(nothing.m_ChannelList.empty());
    EXPECT_FALSE(nothing.m_bPresent);
}

TEST(CompressInfoTest, VideoWithoutChannelListReadsNothing)
{
    // The entry is complete, but video has no fallback like the one for audio: without the
    // surrounding "ChannelList" the stream is not looked for.
    const VideoCompressInfo video("<ChannelEntry><ChannelNumber>1</ChannelNumber>"
                                  "<MainChannel><EFrame>1</EFrame></MainChannel></ChannelEntry>");
    EXPECT_FALSE(video.m_bPresent);
    EXPECT_TRUE(video.m_ChannelList.empty());
}

TEST(CompressInfoTest, OutOfOrderElementsAreNotSeen)
{
    // "VideoCompressInfo" before "AudioCompressInfo": only the audio part is found.
    const AudioVideoCompressInfo avci("<AudioVideoCompressInfo><VideoCompressInfo><ChannelList><ChannelEntry>"
                                      "<ChannelNumber>1</ChannelNumber></ChannelEntry></ChannelList></VideoCompressInfo>"
                                      "<AudioCompressInfo><VoiceTalk><VoiceTalkInType><Range>1</Range>"
                                      "</VoiceTalkInType></VoiceTalk></AudioCompressInfo></AudioVideoCompressInfo>");
    // Finding the audio part is enough to make the whole document present, so the flag at the top
    // says nothing about video.
    EXPECT_TRUE(avci.m_bPresent);
    EXPECT_FALSE(avci.m_VideoCompressInfo.m_bPresent);
    EXPECT_TRUE(avci.m_AudioCompressInfo.m_VoiceTalk.m_bPresent);

    // Within a stream, "VideoFrameRate" before "VideoEncodeType" is missed.
    const MainChannel main("<VideoFrameRate><Range>25</Range></VideoFrameRate>"
                           "<VideoEncodeType><Range>1</Range></VideoEncodeType>");
    // The search for "VideoEncodeType" comes first and moves the reader past the frame rate, so
    // the later search finds nothing.
    EXPECT_TRUE(main.m_VideoEncodeType.m_bPresent);
    EXPECT_FALSE(main.m_VideoFrameRate.m_bPresent);
}

TEST(CompressInfoTest, CurrentCompressionDocument)
{
    const CurrentCompressInfo cci(LoadFixture("current_compress.xml"));
    EXPECT_TRUE(cci.m_bPresent);
    EXPECT_EQ(1u, cci.m_ChannelNumber);
    // Encode types and resolutions are bare lists of numbers in this document, without a flag or
    // default, while the frame rate remains a range element.
    EXPECT_EQ(std::vector<int>({1, 5}), cci.m_VideoEncodeType);
    EXPECT_EQ(std::vector<int>({19, 27}), cci.m_VideoResolution);
    EXPECT_EQ(std::vector<int>({1, 25}), cci.m_VideoFrameRate.m_Range);
    EXPECT_EQ(4096u, cci.m_VideoBitrate.m_MinMax.m_Max);
    // Sub-streams and resolutions of only an index are dropped here.
    ASSERT_EQ(1u, cci.m_SubChannelList.size());
    const SubChannelEntryOfCCI& sub = cci.m_SubChannelList[0];
    EXPECT_EQ(1u, sub.m_index);
    ASSERT_EQ(1u, sub.m_VideoResolutionList.size());
    // The list position and the stated index differ again: item 0 carries index 6, and its bitrate
    // is a list rather than bounds.
    EXPECT_EQ(6u, sub.m_VideoResolutionList[0].m_Index);
    EXPECT_EQ(std::vector<int>({128, 256}), sub.m_VideoResolutionList[0].m_VideoBitrate.m_Range.m_Range);

    // An empty "VideoEncodeType" yields no values, so nothing but the channel number was read. The
    // number is kept, yet it does not make the document present.
    const CurrentCompressInfo emptyLists("<CurrentCompressInfo><ChannelNumber>3</ChannelNumber>"
                                         "<VideoEncodeType></VideoEncodeType></CurrentCompressInfo>");
    EXPECT_FALSE(emptyLists.m_bPresent);
    EXPECT_EQ(3u, emptyLists.m_ChannelNumber);
}

TEST(CompressInfoTest, MalformedTextKeepsWhatCouldBeRead)
{
    std::string text = LoadFixture("compress_full.xml");
    // The cut falls 9 characters after the 11 characters of the opening VoiceTalk tag, leaving the
    // enclosing elements unclosed. The fixture must contain that tag, written exactly so, for the
    // cut to land there.
    text.resize(text.find("<VoiceTalk>") + 20);
    const AudioVideoCompressInfo avci(text);
    EXPECT_TRUE(avci.m_bPresent);
    // Both audio entries stand before the cut and survive in full count; the video part lay behind
    // it and is gone.
    EXPECT_EQ(2u, avci.m_AudioCompressInfo.m_Audio.m_ChannelList.size());
    EXPECT_FALSE(avci.m_VideoCompressInfo.m_bPresent);
}

} // namespace
