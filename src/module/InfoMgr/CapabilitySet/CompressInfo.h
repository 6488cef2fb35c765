/*
 * Holds two parsed XML documents as trees of plain value records with public fields.
 * AudioVideoCompressInfo is the root of the larger one and nests audio, voice-talk and video
 * records down to single channels, streams and resolutions; CurrentCompressInfo is the root of the
 * other and describes one channel. Every record has the same shape: a constructor and a Parse that
 * take XML text, and m_bPresent, which starts false. Nested records are held by value, so they
 * exist even when nothing was sent for them, and readers must test the flag before using the
 * defaults.
 */
#pragma once

// The audio and video compression capability document and the current
// compression document.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

// One audio channel.
class ChannelEntryOfAudio
{
public:
    // The default argument makes this the default constructor as well, and explicit keeps a string
    // from silently turning into a record.
    explicit ChannelEntryOfAudio(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // 0 is also the starting value, so it does not by itself say that a channel number was read.
    unsigned int m_ChannelNumber = 0;
    RangeElement m_AudioEncodeType;
    RangeElement m_MainAudioEncodeType;
    RangeElement m_SubAudioEncodeType;
    RangeElement m_EventAudioEncodeType;
    RangeElement m_Stream3AudioEncodeType;
    RangeElement m_AudioInType;
    MinMaxElement m_AudioInVolume;
};

class Audio
{
public:
    explicit Audio(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<ChannelEntryOfAudio> m_ChannelList;
};

// One voice-talk channel.
class ChannelEntryOfVoiceTalk
{
public:
    explicit ChannelEntryOfVoiceTalk(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_ChannelNumber = 0;
    RangeElement m_VoiceTalkEncodeType;
    RangeElement m_VoiceTalkInType;
};

class VoiceTalk
{
public:
    explicit VoiceTalk(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<ChannelEntryOfVoiceTalk> m_ChannelList;
};

class AudioCompressInfo
{
public:
    explicit AudioCompressInfo(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    Audio m_Audio;
    VoiceTalk m_VoiceTalk;
};

// One resolution a stream offers.
class VideoResolutionEntryOfAVCI
{
public:
    explicit VideoResolutionEntryOfAVCI(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Signed, so the starting value of -1 cannot be confused with an index of 0;
    // VideoResolutionEntry starts at an unsigned 0 instead, so there only the flag can help.
    int m_Index = -1;
    std::string m_Name;
    std::string m_Resolution;
    // A plain list of rates for this one resolution; the stream-wide field of the same name in
    // MainChannel is a RangeElement.
    std::vector<int> m_VideoFrameRate;
    MinMaxOrRangeElement m_VideoBitrate;
};

// The options of one stream (main, event or third stream).
class MainChannel
{
public:
    explicit MainChannel(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_VideoEncodeType;
    RangeElement m_VideoEncodeEfficiency;
    bool m_VideoCabac = false;
    std::vector<VideoResolutionEntryOfAVCI> m_VideoResolutionList;
    RangeElement m_VideoFrameRate;
    MinMaxOrRangeElement m_VideoBitrate;
    RangeElement m_IntervalBPFrame;
    unsigned int m_EFrame = 0;
};

// One sub-stream: the options of a stream and its index.
class SubChannelEntry : public MainChannel
{
public:
    explicit SubChannelEntry(const std::string& strXml = std::string());
    // Reads only "index"; the stream options are read by the base.
    void Parse(const std::string& strXml);

    // Parse here hides the one in the base and is not virtual, so refilling an existing entry
    // takes a call to each, and a call through a MainChannel reference skips this index. Copying
    // an entry into a MainChannel drops it too.
    unsigned int m_index = 0;
};

// One video channel.
class ChannelEntryOfVCI
{
public:
    explicit ChannelEntryOfVCI(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_ChannelNumber = 0;
    // The main, event and third streams share one type and are always there as objects, each with
    // its own flag; sub-streams vary in number, so they are a list.
    MainChannel m_MainChannel;
    std::vector<SubChannelEntry> m_SubChannelList;
    MainChannel m_EventChannel;
    MainChannel m_Stream3;
};

class VideoCompressInfo
{
public:
    explicit VideoCompressInfo(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    std::vector<ChannelEntryOfVCI> m_ChannelList;
};

// The audio and video compression document (ability types 3 and 8).
class AudioVideoCompressInfo
{
public:
    explicit AudioVideoCompressInfo(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // The audio and video halves carry separate flags, so one can be present without the other.
    AudioCompressInfo m_AudioCompressInfo;
    VideoCompressInfo m_VideoCompressInfo;
};

// One resolution of a sub-stream in the current compression document.
class VideoResolutionEntry
{
public:
    explicit VideoResolutionEntry(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_Index = 0;
    RangeElement m_VideoFrameRate;
    MinMaxOrRangeElement m_VideoBitrate;
};

// One sub-stream in the current compression document.
class SubChannelEntryOfCCI
{
public:
    explicit SubChannelEntryOfCCI(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_index = 0;
    std::vector<VideoResolutionEntry> m_VideoResolutionList;
};

// The current compression document (ability type 4).
class CurrentCompressInfo
{
public:
    explicit CurrentCompressInfo(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // The channel number sits in the root itself, so one object describes one channel, unlike
    // VideoCompressInfo with its list of channels.
    unsigned int m_ChannelNumber = 0;
    std::vector<int> m_VideoEncodeType;
    std::vector<int> m_VideoResolution;
    RangeElement m_VideoFrameRate;
    MinMaxOrRangeElement m_VideoBitrate;
    std::vector<SubChannelEntryOfCCI> m_SubChannelList;
};

} // namespace Corvane
