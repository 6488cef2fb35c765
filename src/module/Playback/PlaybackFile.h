// Record files: one time span of one camera's recording, with the kind that
// says where it lies and how it was found. Searches create them; players
// and downloaders locate times in lists of them and cut copies from a time.
#ifndef CORVANE_MODULE_PLAYBACK_PLAYBACKFILE_H
#define CORVANE_MODULE_PLAYBACK_PLAYBACKFILE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

// Common part of the record kinds: a name, a size and a span in whole seconds. Code that holds a
// base pointer tells the kind by GetFileType, asks the stream times for the span to request, and
// copies through Duplicate without knowing the concrete class.
class CPlaybackFile
{
public:
    enum Type
    {
        TYPE_SIMPLE = 0,
        TYPE_DVR_CONTINUOUS = 1,
        TYPE_DVR_EVENT = 2,
        TYPE_DVR_LABEL = 3,
        TYPE_NAS_CONTINUOUS = 4,
        TYPE_NVR_CONTINUOUS = 5,
        TYPE_DVR_SMART = 6
    };

    // (index in the list, time to start from); (-1, -1) when nothing is found.
    typedef std::pair<uint32_t, int32_t> FilePos;
    // Holds plain pointers, so clearing or destroying a list frees no file; whoever owns the files
    // has to delete them separately.
    typedef std::vector<CPlaybackFile*> FileList;

    CPlaybackFile(const std::string& name, uint32_t size, int32_t begin, int32_t end)
        : m_strFileName(name), m_uSize(size), m_nBegTime(begin), m_nEndTime(end)
    {
    }
    // Virtual because files are held, and may be deleted, through base pointers.
    virtual ~CPlaybackFile() {}

    virtual int GetFileType() const = 0;
    // The span to ask of the stream is the file's own unless a kind overrides it; events, labels
    // and motion segments widen it.
    virtual int32_t GetStreamBegTime() const { return m_nBegTime; }
    virtual int32_t GetStreamEndTime() const { return m_nEndTime; }
    // A new heap copy from begin to end (-1: this file's end); the caller owns it.
    virtual CPlaybackFile* Duplicate(int32_t begin, int32_t end) const = 0;

    // Both ends count as inside, unlike in FindFileAndPos: for a file 100-200, time 200 is in it
    // here, but the search there already moves on to the next file.
    bool IsTimeIn(int32_t t) const { return m_nBegTime <= t && t <= m_nEndTime; }

    // The first file ending after t, at t when t lies inside it, else at its
    // begin. False when every file ends at or before t.
    static bool FindFileAndPos(FilePos& pos, const FileList& files, int32_t t);
    // The index found counts from first, so a caller that passes part of a list has to add the
    // offset of first to index the whole list. Files are tried in list order, which is why the
    // list should be sorted by begin time.
    static bool FindFileAndPos(FilePos& pos, FileList::const_iterator first, FileList::const_iterator last, int32_t t);

    const std::string& GetFileName() const { return m_strFileName; }
    void SetFileName(const std::string& name) { m_strFileName = name; }
    uint32_t GetSize() const { return m_uSize; }
    int32_t GetBegTime() const { return m_nBegTime; }
    int32_t GetEndTime() const { return m_nEndTime; }

protected:
    int32_t EndOf(int32_t end) const { return end == -1 ? m_nEndTime : end; }

    std::string m_strFileName;
    uint32_t m_uSize;
    int32_t m_nBegTime;
    int32_t m_nEndTime;
};

// One device search result wrapped for the device-record player.
class CSimplePlaybackFile : public CPlaybackFile
{
public:
    using CPlaybackFile::CPlaybackFile;
    int GetFileType() const override { return TYPE_SIMPLE; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        // The copy keeps the name and the full size even when its span is shorter, so its size
        // does not measure the part that was cut.
        return new CSimplePlaybackFile(m_strFileName, m_uSize, begin, EndOf(end));
    }
};

// A named recording on the device; the record type and card flag are carried into each copy so
// that a cut piece still tells how it was recorded.
class CDVRContinuousFile : public CPlaybackFile
{
public:
    CDVRContinuousFile(const std::string& name, uint32_t size, int32_t begin, int32_t end, int32_t recordType,
                       bool cardNumber)
        : CPlaybackFile(name, size, begin, end), m_nRecordType(recordType), m_bCardNumber(cardNumber)
    {
    }
    int GetFileType() const override { return TYPE_DVR_CONTINUOUS; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        return new CDVRContinuousFile(m_strFileName, m_uSize, begin, EndOf(end), m_nRecordType, m_bCardNumber);
    }
    int32_t GetRecordType() const { return m_nRecordType; }
    bool HasCardNumber() const { return m_bCardNumber; }

private:
    int32_t m_nRecordType;
    bool m_bCardNumber;
};

// An event known by its time alone, with no name and size 0. Its stream span is wider than the
// event, so that playback shows what led up to it and what followed.
class CDVREventFile : public CPlaybackFile
{
public:
    CDVREventFile(int32_t begin, int32_t end) : CPlaybackFile(std::string(), 0, begin, end), m_nStreamBegTime(-1) {}
    int GetFileType() const override { return TYPE_DVR_EVENT; }
    // An event 1000-1060 streams from 970 to 1090; after SetStreamBegTime(990) it streams from 990
    // to 1090, the end staying as it was.
    int32_t GetStreamBegTime() const override { return m_nStreamBegTime != -1 ? m_nStreamBegTime : m_nBegTime - 30; }
    int32_t GetStreamEndTime() const override { return m_nEndTime + 30; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        // A stream begin that was set here is not passed on: the copy starts at -1 and so streams
        // from 30 s before its new begin.
        return new CDVREventFile(begin, EndOf(end));
    }
    void SetStreamBegTime(int32_t t) { m_nStreamBegTime = t; }

private:
    // -1 means not set, and the begin is then derived from the event.
    int32_t m_nStreamBegTime;
};

// A tag: the name is kept as file name; it spans its second.
class CDVRLabelFile : public CPlaybackFile
{
public:
    // The end lies one second after the tag because FindFileAndPos needs an end greater than the
    // time sought; with equal ends a search for the tag's own second would pass over it.
    CDVRLabelFile(const std::string& name, const std::string& id, int32_t time)
        : CPlaybackFile(name, 0, time, time + 1), m_strLabelId(id)
    {
    }
    int GetFileType() const override { return TYPE_DVR_LABEL; }
    // A tag at 500 spans 500-501 and streams from 470 to 531.
    int32_t GetStreamBegTime() const override { return m_nBegTime - 30; }
    int32_t GetStreamEndTime() const override { return m_nEndTime + 30; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t /*end*/) const override
    {
        // The end is ignored, since the constructor derives it from the begin.
        return new CDVRLabelFile(m_strFileName, m_strLabelId, begin);
    }
    const std::string& GetLabelId() const { return m_strLabelId; }

private:
    std::string m_strLabelId;
};

// A recording on a network share, located by share path and file name together. The channel is
// parsed from the name, so a copy made with the same name gets the same channel without being
// handed it.
class CNASContinuousFile : public CPlaybackFile
{
public:
    // Throws std::out_of_range for a name shorter than two characters.
    CNASContinuousFile(const std::string& name, uint32_t size, const std::string& sharePath, int32_t begin,
                       int32_t end, int32_t recordType, bool cardNumber);
    int GetFileType() const override { return TYPE_NAS_CONTINUOUS; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        return new CNASContinuousFile(m_strFileName, m_uSize, m_strSharePath, begin, EndOf(end), m_nRecordType,
                                      m_bCardNumber);
    }
    const std::string& GetSharePath() const { return m_strSharePath; }
    int32_t GetNASChannel() const { return m_nNASChannel; }
    int32_t GetRecordType() const { return m_nRecordType; }
    bool HasCardNumber() const { return m_bCardNumber; }

private:
    std::string m_strSharePath;
    int32_t m_nNASChannel;
    int32_t m_nRecordType;
    bool m_bCardNumber;
};

// A recording held by a recorder; the extra flag is kept through Duplicate so that a copy is
// treated as the same sort of source.
class CNVRContinuousFile : public CPlaybackFile
{
public:
    CNVRContinuousFile(const std::string& name, uint32_t size, int32_t begin, int32_t end, int32_t recordType,
                       bool cardNumber, bool pcNvr)
        : CPlaybackFile(name, size, begin, end), m_nRecordType(recordType), m_bCardNumber(cardNumber), m_bPcNvr(pcNvr)
    {
    }
    int GetFileType() const override { return TYPE_NVR_CONTINUOUS; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        return new CNVRContinuousFile(m_strFileName, m_uSize, begin, EndOf(end), m_nRecordType, m_bCardNumber,
                                      m_bPcNvr);
    }
    int32_t GetRecordType() const { return m_nRecordType; }
    bool HasCardNumber() const { return m_bCardNumber; }
    bool IsPcNvr() const { return m_bPcNvr; }

private:
    int32_t m_nRecordType;
    bool m_bCardNumber;
    bool m_bPcNvr;
};

// A motion segment.
class CDVRSmartFile : public CPlaybackFile
{
public:
    CDVRSmartFile(int32_t begin, int32_t end) : CPlaybackFile(std::string(), 0, begin, end) {}
    int GetFileType() const override { return TYPE_DVR_SMART; }
    // The stream runs one second past the segment while its begin is unchanged: 100-110 streams
    // from 100 to 111.
    int32_t GetStreamEndTime() const override { return m_nEndTime + 1; }
    CPlaybackFile* Duplicate(int32_t begin, int32_t end) const override
    {
        return new CDVRSmartFile(begin, EndOf(end));
    }
};

// Orders file pointers by begin time for sorting, as the time search expects. It reads through
// both pointers, so a list must hold no null; files with equal begins count as equivalent, and
// std::sort may leave them in either order.
struct BegTimeLessFunctor
{
    bool operator()(const CPlaybackFile* a, const CPlaybackFile* b) const { return a->GetBegTime() < b->GetBegTime(); }
};

// One device picture found by the picture search.
class CPictureFile
{
public:
    CPictureFile(const std::string& name, int32_t time, uint32_t size, int32_t type, const std::string& card)
        : m_strFileName(name), m_nTime(time), m_uSize(size), m_nType(type), m_strCardNumber(card)
    {
    }
    const std::string& GetFileName() const { return m_strFileName; }
    int32_t GetTime() const { return m_nTime; }
    uint32_t GetSize() const { return m_uSize; }
    int32_t GetType() const { return m_nType; }
    const std::string& GetCardNumber() const { return m_strCardNumber; }

private:
    std::string m_strFileName;
    int32_t m_nTime;
    uint32_t m_uSize;
    int32_t m_nType;
    std::string m_strCardNumber;
};

} // namespace Corvane

#endif
