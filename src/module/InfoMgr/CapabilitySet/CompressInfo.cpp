/*
 * Turns the compression documents into nested records, driven by step tables. Child and EntryList
 * hand the inner markup of an element down to the next record; the present flag of that record,
 * where the step asks for it, then marks the parent or decides whether an entry is kept. Audio and
 * voice talk take a looser path that also accepts texts without their wrapper elements. The order
 * of the steps is the order of the lookups, so moving one can leave an element unseen. Lists are
 * appended to and flags never cleared, so parsing into a used record adds to its old entries.
 */
#include "module/InfoMgr/CapabilitySet/CompressInfo.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// The two passes of an audio channel: "AudioEncodeType" is looked for again
// from the start, wherever it stands, and "AudioInType" once more after it.
const Table<ChannelEntryOfAudio>& AudioEntryFirstPass()
{
    using E = ChannelEntryOfAudio;
    // Built on the first call and shared afterwards; the steps hold only names, member pointers
    // and options, so one table serves every record. The channel number does not mark the entry,
    // so an entry stating nothing else is dropped by ParseAudioChannels.
    static const Table<E> table = {
        Count("ChannelNumber", &E::m_ChannelNumber, Mark::No),
        Child("MainAudioEncodeType", &E::m_MainAudioEncodeType),
        Child("SubAudioEncodeType", &E::m_SubAudioEncodeType),
        Child("EventAudioEncodeType", &E::m_EventAudioEncodeType),
        Child("Stream3AudioEncodeType", &E::m_Stream3AudioEncodeType),
        Child("AudioInType", &E::m_AudioInType),
        Child("AudioInVolume", &E::m_AudioInVolume),
    };
    return table;
}

const Table<ChannelEntryOfAudio>& AudioEntrySecondPass()
{
    using E = ChannelEntryOfAudio;
    static const Table<E> table = {
        Child("AudioEncodeType", &E::m_AudioEncodeType),
        Child("AudioInType", &E::m_AudioInType),
    };
    return table;
}

const Table<ChannelEntryOfVoiceTalk>& VoiceTalkEntryTable()
{
    using E = ChannelEntryOfVoiceTalk;
    static const Table<E> table = {
        Count("ChannelNumber", &E::m_ChannelNumber, Mark::No),
        Child("VoiceTalkEncodeType", &E::m_VoiceTalkEncodeType),
        Child("VoiceTalkInType", &E::m_VoiceTalkInType),
    };
    return table;
}

const Table<VideoResolutionEntryOfAVCI>& ResolutionOfAVCITable()
{
    using E = VideoResolutionEntryOfAVCI;
    // The flag tells whether a frame rate or bitrate was given; index, name and resolution are
    // filled without setting it.
    static const Table<E> table = {
        Signed("Index", &E::m_Index, Mark::No),
        Text("Name", &E::m_Name, Mark::No, From::Data),
        Text("Resolution", &E::m_Resolution, Mark::No, From::Data),
        IntList("VideoFrameRate", &E::m_VideoFrameRate, From::Content),
        Child("VideoBitrate", &E::m_VideoBitrate),
    };
    return table;
}

const Table<MainChannel>& MainChannelTable()
{
    using E = MainChannel;
    // Resolution entries are kept even when not present, and one is enough to mark the channel.
    // EntryList steps back out of the list, so the "VideoFrameRate" and "VideoBitrate" looked up
    // next are the channel's own, not those of an entry.
    static const Table<E> table = {
        Child("VideoEncodeType", &E::m_VideoEncodeType),
        Child("VideoEncodeEfficiency", &E::m_VideoEncodeEfficiency),
        Flag("VideoCabac", &E::m_VideoCabac, Mark::No),
        EntryList("VideoResolutionList", "VideoResolutionEntry", &E::m_VideoResolutionList, true, Keep::All),
        Child("VideoFrameRate", &E::m_VideoFrameRate),
        Child("VideoBitrate", &E::m_VideoBitrate),
        Child("IntervalBPFrame", &E::m_IntervalBPFrame),
        Count("EFrame", &E::m_EFrame, Mark::Yes),
    };
    return table;
}

const Table<SubChannelEntry>& SubChannelTable()
{
    static const Table<SubChannelEntry> table = {
        Count("index", &SubChannelEntry::m_index, Mark::Yes),
    };
    return table;
}

const Table<ChannelEntryOfVCI>& VideoEntryTable()
{
    using E = ChannelEntryOfVCI;
    static const Table<E> table = {
        Count("ChannelNumber", &E::m_ChannelNumber, Mark::No),
        Child("MainChannel", &E::m_MainChannel),
        EntryList("SubChannelList", "SubChannelEntry", &E::m_SubChannelList, true, Keep::IfPresent),
        Child("EventChannel", &E::m_EventChannel),
        Child("Stream3", &E::m_Stream3),
    };
    return table;
}

const Table<VideoCompressInfo>& VideoCompressTable()
{
    // Unlike the audio lists, this one keeps entries that are not present: an entry holding only
    // channel number 3 stays in the list and marks the whole record, so test each entry's own
    // flag.
    static const Table<VideoCompressInfo> table = {
        EntryList("ChannelList", "ChannelEntry", &VideoCompressInfo::m_ChannelList, true, Keep::All),
    };
    return table;
}

const Table<AudioVideoCompressInfo>& AudioVideoTable()
{
    using E = AudioVideoCompressInfo;
    // The audio part must stand before the video part; in the reverse order the search for video
    // starts behind it and finds nothing.
    static const Table<E> table = {
        Child("AudioCompressInfo", &E::m_AudioCompressInfo),
        Child("VideoCompressInfo", &E::m_VideoCompressInfo),
    };
    return table;
}

const Table<VideoResolutionEntry>& ResolutionEntryTable()
{
    using E = VideoResolutionEntry;
    static const Table<E> table = {
        Count("Index", &E::m_Index, Mark::No),
        Child("VideoFrameRate", &E::m_VideoFrameRate),
        Child("VideoBitrate", &E::m_VideoBitrate),
    };
    return table;
}

const Table<SubChannelEntryOfCCI>& SubChannelOfCCITable()
{
    using E = SubChannelEntryOfCCI;
    // Emptiness travels upwards here. If the only resolution entry states just its index, it is
    // not present and is dropped; the list stays empty, the sub channel is not marked by its own
    // index, and CurrentCompressInfo drops it in turn.
    static const Table<E> table = {
        Count("index", &E::m_index, Mark::No),
        EntryList("VideoResolutionList", "VideoResolutionEntry", &E::m_VideoResolutionList, true, Keep::IfPresent),
    };
    return table;
}

const Table<CurrentCompressInfo>& CurrentCompressTable()
{
    using E = CurrentCompressInfo;
    static const Table<E> table = {
        Count("ChannelNumber", &E::m_ChannelNumber, Mark::No),
        IntList("VideoEncodeType", &E::m_VideoEncodeType, From::Data),
        IntList("VideoResolution", &E::m_VideoResolution, From::Data),
        Child("VideoFrameRate", &E::m_VideoFrameRate),
        Child("VideoBitrate", &E::m_VideoBitrate),
        EntryList("SubChannelList", "SubChannelEntry", &E::m_SubChannelList, true, Keep::IfPresent),
    };
    return table;
}

// Audio and voice talk: a "ChannelList" of entries, or, without one, the
// whole text read as a single entry. Only entries that state something count.
template <class R>
void ParseAudioChannels(R& rec, const std::string& strXml)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    // A list that is found but yields no usable entry is final; the whole text is not tried after
    // it.
    if (xml.FindElem("ChannelList"))
    {
        ReadEntries(xml, "ChannelEntry", rec.m_ChannelList, true, Keep::IfPresent);
    }
    else
    {
        AddEntry(rec.m_ChannelList, strXml, true, Keep::IfPresent);
    }
    MarkIf(rec, !rec.m_ChannelList.empty());
}

// A part that is missing is read from the whole text instead.
template <class P>
void ParsePartOrWhole(CMarkup& xml, const char* szName, P& part, const std::string& strWhole)
{
    // Only a missing part falls back to the whole text. One that is found but empty passes on an
    // empty text, which Parse ignores.
    part.Parse(xml.FindElem(szName) ? xml.x_GetElemContent() : strWhole);
}

} // namespace

ChannelEntryOfAudio::ChannelEntryOfAudio(const std::string& strXml)
{
    Parse(strXml);
}

void ChannelEntryOfAudio::Parse(const std::string& strXml)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup first(strXml);
    Walk(*this, first, AudioEntryFirstPass());
    // A second reader is needed because the first one already stands behind the elements it found,
    // and "AudioEncodeType" may come before them.
    CMarkup second(strXml);
    Walk(*this, second, AudioEntrySecondPass());
}

Audio::Audio(const std::string& strXml)
{
    Parse(strXml);
}

void Audio::Parse(const std::string& strXml)
{
    ParseAudioChannels(*this, strXml);
}

ChannelEntryOfVoiceTalk::ChannelEntryOfVoiceTalk(const std::string& strXml)
{
    Parse(strXml);
}

void ChannelEntryOfVoiceTalk::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VoiceTalkEntryTable());
}

VoiceTalk::VoiceTalk(const std::string& strXml)
{
    Parse(strXml);
}

void VoiceTalk::Parse(const std::string& strXml)
{
    ParseAudioChannels(*this, strXml);
}

AudioCompressInfo::AudioCompressInfo(const std::string& strXml)
{
    Parse(strXml);
}

void AudioCompressInfo::Parse(const std::string& strXml)
{
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    // With neither wrapper given, both parts read the same text. They look for different element
    // names, so each picks out its own values and stays unset when there are none.
    ParsePartOrWhole(xml, "Audio", m_Audio, strXml);
    MarkIf(*this, m_Audio.m_bPresent);
    ParsePartOrWhole(xml, "VoiceTalk", m_VoiceTalk, strXml);
    MarkIf(*this, m_VoiceTalk.m_bPresent);
}

VideoResolutionEntryOfAVCI::VideoResolutionEntryOfAVCI(const std::string& strXml)
{
    Parse(strXml);
}

void VideoResolutionEntryOfAVCI::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ResolutionOfAVCITable());
}

MainChannel::MainChannel(const std::string& strXml)
{
    Parse(strXml);
}

void MainChannel::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, MainChannelTable());
}

SubChannelEntry::SubChannelEntry(const std::string& strXml)
    : MainChannel(strXml)
{
    // The base constructor has already read the main channel fields with its own reader, so
    // "index" may stand anywhere among them. Parse adds the index only; calling it on an existing
    // object does not refresh the inherited fields.
    Parse(strXml);
}

void SubChannelEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SubChannelTable());
}

ChannelEntryOfVCI::ChannelEntryOfVCI(const std::string& strXml)
{
    Parse(strXml);
}

void ChannelEntryOfVCI::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VideoEntryTable());
}

VideoCompressInfo::VideoCompressInfo(const std::string& strXml)
{
    Parse(strXml);
}

void VideoCompressInfo::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VideoCompressTable());
}

AudioVideoCompressInfo::AudioVideoCompressInfo(const std::string& strXml)
{
    Parse(strXml);
}

void AudioVideoCompressInfo::Parse(const std::string& strXml)
{
    ParseDocument(*this, strXml, "AudioVideoCompressInfo", AudioVideoTable());
}

VideoResolutionEntry::VideoResolutionEntry(const std::string& strXml)
{
    Parse(strXml);
}

void VideoResolutionEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ResolutionEntryTable());
}

SubChannelEntryOfCCI::SubChannelEntryOfCCI(const std::string& strXml)
{
    Parse(strXml);
}

void SubChannelEntryOfCCI::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SubChannelOfCCITable());
}

CurrentCompressInfo::CurrentCompressInfo(const std::string& strXml)
{
    Parse(strXml);
}

void CurrentCompressInfo::Parse(const std::string& strXml)
{
    // The channel number does not mark the document, so an answer that states nothing else leaves
    // the record not present.
    ParseDocument(*this, strXml, "CurrentCompressInfo", CurrentCompressTable());
}

} // namespace Corvane
