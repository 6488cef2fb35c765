/*
 * Runs blocking searches against a logged-in recorder through the ORBNET library and turns each
 * answer into a playback object. A search fills a condition record, opens a find handle, polls it
 * in ResultLoop, closes it, and asks again from a later start while the device returns full pages.
 * The objects live in pools owned by the searcher, and callers receive copies of the pointer list,
 * so those pointers last only until the next search, Clear or destruction. The day search runs the
 * file search and reduces its files to midnights, while the tag class also keeps its list in step
 * with insertions, renames and deletions on the device.
 */
#include "module/Playback/RemoteFindFile.h"

#include "module/Playback/OrbTime.h"
#include "platform/kivo/Kivo.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

namespace Corvane {
namespace {

constexpr uint32_t kStopRequested = 22;
constexpr uint32_t kLabelNotFound = 23;

// Local midnight of the day t lies in, `days` calendar days later.
int32_t Midnight(int32_t t, int days = 0)
{
    // The time is split into local calendar fields so that days can be added as days, not as 86400
    // seconds. mktime normalises overflow: 31 January with days = 1 becomes day 32, which comes
    // back as 1 February.
    const time_t v = t;
    std::tm tm{};
    localtime_r(&v, &tm);
    tm.tm_mday += days;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    // -1 makes mktime work out whether daylight saving applies on the resulting day; keeping the
    // flag of t could put the result an hour off.
    tm.tm_isdst = -1;
    return static_cast<int32_t>(std::mktime(&tm));
}

template <size_t N>
void CopyCut(char (&dst)[N], const std::string& src)
{
    // Longer text is cut at N bytes and no terminator is added, so the target must be zeroed
    // beforehand, as the callers do by value-initialising their records.
    std::memcpy(dst, src.data(), std::min(N, src.size()));
}

std::string Text(const char* s, size_t n)
{
    // The length is bounded by the field, because a field filled to its last byte has no
    // terminator.
    return std::string(s, strnlen(s, n));
}

// Record types: 0-7, with a card number also 8 and 9; 255 all.
bool ValidRecordType(int type, bool card)
{
    return type == 255 || (type >= 0 && type < (card ? 10 : 8));
}

void SetLibraryError(const CBaseErrorCode& e)
{
    // Reads the library's last error, so call it directly after the failing call, before another
    // library call can replace the code.
    e.SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_ORBNET, ORBNET_GetLastError());
}

// The result loop shared by every search: ask until the device has no more,
// failed, or the owner asked to stop.
template <class Next, class Close, class Take>
bool ResultLoop(const std::atomic<bool>& stop, const CBaseErrorCode& error, Next next, Close close, Take take)
{
    // The handle is closed exactly once on each return path, so callers must not close it again. A
    // status other than exception, finding or success counts as the normal end and returns true.
    for (;;) {
        const int status = next();
        // The flag is tested after each ask, so a result that arrived together with the stop is
        // dropped. Nothing in the searches resets the flag: the owner must clear it before
        // searching again.
        if (stop) {
            error.SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, kStopRequested);
            close();
            return false;
        }
        // The error is stored before close(), which is itself a library call.
        if (status == ORBNET_FILE_EXCEPTION) {
            SetLibraryError(error);
            close();
            return false;
        }
        if (status == ORBNET_ISFINDING)
            Kivo_Sleep(10);
        else if (status == ORBNET_FILE_SUCCESS)
            take();
        else {
            close();
            return true;
        }
    }
}

ORBNET_FILECOND MakeCondition(int channel, int32_t begin, int32_t end, int type, LockedType::Type locked,
                              const std::string& card)
{
    // Zeroing leaves the card number empty when no card is given and pads a short one.
    ORBNET_FILECOND c{};
    c.lChannel = channel;
    c.dwFileType = static_cast<uint32_t>(type);
    c.dwIsLocked = static_cast<uint32_t>(locked);
    c.dwUseCardNo = card.empty() ? 0 : 1;
    CopyCut(c.sCardNumber, card);
    c.struStartTime = ToOrbTime(begin);
    c.struStopTime = ToOrbTime(end);
    return c;
}

ORBNET_FIND_FILE_Recvane MakePcCondition(int channel, int32_t begin, int32_t end, int type, LockedType::Type locked,
                                         const std::string& card, const tagDeviceData& device)
{
    // The login belongs to the PC-based NVR, so the camera device is named separately by address,
    // port and serial number.
    ORBNET_FIND_FILE_Recvane c{};
    c.dwSize = sizeof c;
    CopyCut(c.sDeviceAddress, Text(device.Address, sizeof device.Address));
    c.wDevicePort = device.Port;
    CopyCut(c.sDeviceSerial, Text(device.Identifier, sizeof device.Identifier));
    c.lChannel = channel;
    c.dwFileType = static_cast<uint32_t>(type);
    c.dwIsLocked = static_cast<uint32_t>(locked);
    c.dwUseCardNo = card.empty() ? 0 : 1;
    CopyCut(c.sCardNumber, card);
    c.struStartTime = ToOrbTime(begin);
    c.struStopTime = ToOrbTime(end);
    return c;
}

// Clips a result to the request's begin; false when nothing of it is left.
bool ClipToBegin(int32_t clipBegin, int32_t* start, int32_t stop, uint32_t* size)
{
    // Size is scaled by the share of time kept, before start moves, because the divisor needs the
    // old start. With clipBegin 150, a file from 100 to 200 of 1000 bytes becomes 150 to 200 with
    // 1000 * 50 / 100 = 500 bytes. The product is formed in double because it could overflow 32
    // bits.
    if (*start < clipBegin) {
        if (stop <= clipBegin)
            return false;
        *size = static_cast<uint32_t>(static_cast<double>(*size) * (stop - clipBegin) / (stop - *start));
        *start = clipBegin;
    }
    // This also rejects a result that needed no clipping but has no positive duration.
    return *start < stop;
}

} // namespace

// ---- Record files ------------------------------------------------------------

CPlaybackFile* CRemoteFindFile::MakeFile(bool nvr, bool pcNvr, const std::string& name, uint32_t size, int32_t begin,
                                         int32_t end, int type, bool card)
{
    // The pool chosen here must be the one that Clear picks from the object's file type, since the
    // storage goes back to that pool.
    if (nvr)
        return m_nvrPool.Construct(name, size, begin, end, type, card, pcNvr);
    return m_dvrPool.Construct(name, size, begin, end, type, card);
}

void CRemoteFindFile::Clear()
{
    // The list mixes types, so each file is cast back to its concrete class and returned to the
    // matching pool. Pointers copied out by an earlier search dangle afterwards.
    for (CPlaybackFile* f : m_files) {
        switch (f->GetFileType()) {
        case CPlaybackFile::TYPE_DVR_CONTINUOUS: m_dvrPool.Destroy(static_cast<CDVRContinuousFile*>(f)); break;
        case CPlaybackFile::TYPE_NAS_CONTINUOUS: m_nasPool.Destroy(static_cast<CNASContinuousFile*>(f)); break;
        case CPlaybackFile::TYPE_NVR_CONTINUOUS: m_nvrPool.Destroy(static_cast<CNVRContinuousFile*>(f)); break;
        default: break;
        }
    }
    m_files.clear();
}

bool CRemoteFindFile::FindFileOnce(FileList& page, std::size_t* skipped, int userID, const ORBNET_FILECOND& cond,
                                   bool nvr, int32_t clipBegin)
{
    // The new files belong to no list but page until PagedSearch moves them into m_files. Results
    // clipped away are counted in skipped, because they still took up room in the device's page.
    page.clear();
    page.reserve(128);
    *skipped = 0;
    const int handle = ORBNET_FindFile_V30(userID, &cond);
    // No handle was opened, so there is nothing to close.
    if (handle == -1) {
        SetLibraryError(*this);
        return false;
    }
    // One record shared by the ask and take steps: each ask overwrites it, so take must copy out
    // what it needs.
    ORBNET_FINDDATA_V30 data;
    return ResultLoop(
        m_bStop, *this, [&] { return ORBNET_FindNextFile_V30(handle, &data); },
        [&] { ORBNET_FindClose_V30(handle); },
        [&] {
            int32_t start = FromOrbTime(data.struStartTime);
            const int32_t stop = FromOrbTime(data.struStopTime);
            uint32_t size = data.dwFileSize;
            if (!ClipToBegin(clipBegin, &start, stop, &size)) {
                ++*skipped;
                return;
            }
            page.push_back(MakeFile(nvr, false, Text(data.sFileName, sizeof data.sFileName), size, start, stop,
                                    data.byFileType, data.sCardNum[0] != 0));
        });
}

bool CRemoteFindFile::FindFileOnce(FileList& page, std::size_t* skipped, int pcNvrUserID,
                                   const ORBNET_FIND_FILE_Recvane& cond, bool /*nvr*/, int32_t clipBegin)
{
    // Works like the V30 overload, but the files are always built as NVR files with the PC flag
    // set, whatever nvr says.
    page.clear();
    page.reserve(128);
    *skipped = 0;
    const int handle = ORBNET_FindFile_Recvane(pcNvrUserID, &cond);
    if (handle == -1) {
        SetLibraryError(*this);
        return false;
    }
    ORBNET_FINDDATA_Recvane data;
    return ResultLoop(
        m_bStop, *this,
        [&] {
            // Zeroed before each ask so that a field the library leaves unwritten can't carry over
            // from the previous result.
            std::memset(&data, 0, sizeof data);
            return ORBNET_FindNextFile_Recvane(handle, &data);
        },
        [&] { ORBNET_FindClose_Recvane(handle); },
        [&] {
            int32_t start = FromOrbTime(data.struStartTime);
            const int32_t stop = FromOrbTime(data.struStopTime);
            uint32_t size = data.dwFileSize;
            if (!ClipToBegin(clipBegin, &start, stop, &size)) {
                ++*skipped;
                return;
            }
            page.push_back(MakeFile(true, true, Text(data.sFileName, sizeof data.sFileName), size, start, stop,
                                    data.byFileType, data.sCardNum[0] != 0));
        });
}

template <class Cond>
bool CRemoteFindFile::PagedSearch(int userID, Cond& cond, bool nvr, int32_t begin)
{
    // Both condition types have struStartTime, the one field changed between pages, so a single
    // template serves both searches. cond is taken by reference and is left at the last page's
    // start.
    FileList page;
    int32_t pageStart = begin;
    for (;;) {
        std::size_t skipped = 0;
        // Clipping uses the request's begin, not pageStart. A file that straddles a page border
        // thus keeps its real start, which the duplicate test below compares.
        const bool ok = FindFileOnce(page, &skipped, userID, cond, nvr, begin);
        if (!ok) {
            // Files fetched before the failure are kept: the caller gets a partial list, and Clear
            // can only release what is in m_files.
            m_files.insert(m_files.end(), page.begin(), page.end());
            return false;
        }
        if (page.empty())
            return true;
        auto first = page.begin();
        // A re-asked page starts with the file the previous page ended with.
        if (!m_files.empty() && m_files.back()->GetBegTime() == (*first)->GetBegTime()) {
            // The repeated file is not in m_files, so it must go back to its pool here; Clear
            // would never reach it.
            CPlaybackFile* dup = *first;
            ++first;
            if (dup->GetFileType() == CPlaybackFile::TYPE_NVR_CONTINUOUS)
                m_nvrPool.Destroy(static_cast<CNVRContinuousFile*>(dup));
            else
                m_dvrPool.Destroy(static_cast<CDVRContinuousFile*>(dup));
        }
        m_files.insert(m_files.end(), first, page.end());
        // page still counts the duplicate, since only the iterator moved past it. With 3990 files
        // and 10 skipped the sum is 4000, so the page was full and the search goes on; with 3999
        // in all it was the last.
        if (page.size() + skipped < kSearchPageLimit)
            return true;
        // A full page that does not move the start on would be asked for forever.
        if (m_files.empty() || m_files.back()->GetEndTime() <= pageStart)
            return true;
        // The next page starts where the last file ended, so its first result can be that same
        // file again.
        pageStart = m_files.back()->GetEndTime();
        cond.struStartTime = ToOrbTime(pageStart);
    }
}

bool CRemoteFindFile::FindRocordFiles(FileList& files, int userID, int channel,
                                      const std::map<int, tagORBNET_SINGLE_NET_DISK_INFO>& /*netDisks*/, bool nvr,
                                      int32_t begin, int32_t end, int recordType, LockedType::Type locked,
                                      const std::string& cardNumber)
{
    files.clear();
    // These arguments are refused before Clear, so the previous results survive; an unknown record
    // type is refused after it, when they are already gone.
    if (begin == -1 || userID < 0 || begin >= end)
        return false;
    Clear();
    if (!ValidRecordType(recordType, !cardNumber.empty()))
        return false;
    ORBNET_FILECOND cond = MakeCondition(channel, begin, end, recordType, locked, cardNumber);
    const bool ok = PagedSearch(userID, cond, nvr, begin);
    // Only pointers are copied; the objects stay with this searcher. After a failure or a stop the
    // list holds what had arrived so far.
    files = m_files;
    return ok;
}

bool CRemoteFindFile::FindRocordFiles(FileList& files, int pcNvrUserID, int channel, int32_t begin, int32_t end,
                                      int recordType, LockedType::Type locked, const std::string& cardNumber,
                                      const tagDeviceData& device)
{
    files.clear();
    if (begin == -1 || pcNvrUserID < 0 || begin >= end)
        return false;
    Clear();
    if (!ValidRecordType(recordType, !cardNumber.empty()))
        return false;
    // The device goes into the condition only; from here the search is the shared paged one, with
    // files built in the NVR pool.
    ORBNET_FIND_FILE_Recvane cond = MakePcCondition(channel, begin, end, recordType, locked, cardNumber, device);
    const bool ok = PagedSearch(pcNvrUserID, cond, true, begin);
    files = m_files;
    return ok;
}

// ---- Record days ---------------------------------------------------------------

// Every calendar day a file touches is marked, the day it ends on included,
// stepping by calendar days so that daylight-saving changes shift nothing.
void CRemoteFindFileDatas::MarkDays(std::vector<int32_t>& days)
{
    // A set, because several files usually fall on one day; it also yields the days in ascending
    // order.
    std::set<int32_t> marked;
    for (const CPlaybackFile* f : m_files) {
        // A file from 23:50 on the 3rd to 00:10 on the 5th marks the 3rd, 4th and 5th. One ending
        // exactly at midnight marks the day that begins there too.
        const int32_t last = Midnight(f->GetEndTime());
        for (int32_t d = Midnight(f->GetBegTime()), n = 0; d <= last; d = Midnight(f->GetBegTime(), ++n))
            marked.insert(d);
    }
    // The days are plain times, so the files can be released now; the callers' local lists must
    // not be used after this.
    Clear();
    // Days are appended: entries already in the caller's vector stay, and only this call's days
    // are sorted and unique.
    days.insert(days.end(), marked.begin(), marked.end());
}

void CRemoteFindFileDatas::FindFileExistedDates(std::vector<int32_t>& days, int userID, int channel, int32_t begin,
                                                int32_t end, int recordType, LockedType::Type locked,
                                                const std::string& cardNumber)
{
    // begin may equal end here, since the range is widened to whole days below.
    if (userID < 0 || channel == -1 || begin < 0 || begin > end)
        return;
    FileList files;
    // Times on 10 and 12 May are widened to 10 May 00:00:00 through 12 May 23:59:59. The return
    // value is not used: after a failure or a stop, the days of the files already fetched are
    // still marked.
    FindRocordFiles(files, userID, channel, {}, true, Midnight(begin), Midnight(end, 1) - 1, recordType, locked,
                    cardNumber);
    MarkDays(days);
}

void CRemoteFindFileDatas::FindFileExistedDates(std::vector<int32_t>& days, int pcNvrUserID, int channel,
                                                int32_t begin, int32_t end, int recordType, LockedType::Type locked,
                                                const std::string& cardNumber, const tagDeviceData& device)
{
    if (pcNvrUserID < 0 || channel == -1 || begin < 0 || begin > end)
        return;
    FileList files;
    // Same widening to whole days as in the other overload.
    FindRocordFiles(files, pcNvrUserID, channel, Midnight(begin), Midnight(end, 1) - 1, recordType, locked,
                    cardNumber, device);
    MarkDays(days);
}

bool CRemoteFindFileDatas::IsFilesExisted(int userID, int channel, int32_t timeInDay, int recordType,
                                          LockedType::Type locked, const std::string& cardNumber)
{
    // A negative login returns false before the record type is looked at, so it never leads to the
    // exception below.
    if (userID < 0)
        return false;
    const bool card = !cardNumber.empty();
    if (!ValidRecordType(recordType, card))
        throw CError(ERROR_LEVEL1_ENUM, card ? "未知的报警类型V30" : "未知的录像文件类型");
    const int32_t day = Midnight(timeInDay);
    ORBNET_FILECOND cond = MakeCondition(channel, day, day, recordType, locked, cardNumber);
    // The end is set in calendar fields of the same date, giving 23:59:59 local time without
    // adding seconds to a time value.
    cond.struStopTime = cond.struStartTime;
    cond.struStopTime.dwHour = 23;
    cond.struStopTime.dwMinute = 59;
    cond.struStopTime.dwSecond = 59;
    const int handle = ORBNET_FindFile_V30(userID, &cond);
    if (handle == -1) {
        Kivo_OutputDebug("[qz]CRemoteFindFileDatas::IsFilesExisted, ORBNET_FindFile_V30 error, %u",
                         ORBNET_GetLastError());
        return false;
    }
    bool found = false;
    ORBNET_FINDDATA_V30 data;
    // Has its own loop instead of ResultLoop because one usable file settles the answer. It does
    // not look at the stop flag and leaves m_files untouched.
    for (;;) {
        const int status = ORBNET_FindNextFile_V30(handle, &data);
        if (status == ORBNET_ISFINDING) {
            Kivo_Sleep(10);
            continue;
        }
        if (status == ORBNET_FILE_SUCCESS) {
            // A record without positive duration does not count as a recording; the loop goes on
            // to the next one.
            if (FromOrbTime(data.struStartTime) < FromOrbTime(data.struStopTime)) {
                found = true;
                break;
            }
            continue;
        }
        break;
    }
    // Each way out of the loop comes through here, so the handle is closed once.
    ORBNET_FindClose_V30(handle);
    return found;
}

// ---- Tags --------------------------------------------------------------------------

void CRemoteFindLabelFile::Clear()
{
    // The cast holds because only objects from m_pool are ever put into this list.
    for (CPlaybackFile* f : m_files)
        m_pool.Destroy(static_cast<CDVRLabelFile*>(f));
    m_files.clear();
}

bool CRemoteFindLabelFile::FindLabelFiles(FileList& files, int userID, int channel, int32_t begin, int32_t end,
                                          const std::string& name)
{
    // On refusal the caller's list and the tags of the previous search both stay as they were.
    if (userID < 0 || begin >= end || begin < 0)
        return false;
    Clear();
    ORBNET_FIND_LABEL cond{};
    cond.dwSize = sizeof cond;
    cond.lChannel = channel;
    cond.struStartTime = ToOrbTime(begin);
    cond.struStopTime = ToOrbTime(end);
    CopyCut(cond.sLabelName, name);
    bool ok = true;
    FileList page;
    for (;;) {
        page.clear();
        page.reserve(128);
        const int handle = ORBNET_FindRecordLabel(userID, &cond);
        if (handle == -1) {
            SetLibraryError(m_error);
            ok = false;
            break;
        }
        ORBNET_FINDLABEL_DATA data;
        ok = ResultLoop(
            m_bStop, m_error, [&] { return ORBNET_FindNextLabel(handle, &data); },
            [&] { ORBNET_StopFindLabel(handle); },
            [&] {
                const int32_t t = FromOrbTime(data.struTimeLabel);
                if (t >= begin)
                    page.push_back(m_pool.Construct(Text(data.sLabelName, sizeof data.sLabelName),
                                                    Text(data.sLabelIdentify, sizeof data.sLabelIdentify), t));
            });
        // Sorted so that the last entry is the latest tag of the page, whose time starts the next
        // page. Tags with equal times keep the order in which the device sent them.
        std::stable_sort(page.begin(), page.end(), BegTimeLessFunctor());
        // Done before looking at ok, so that tags from an interrupted page are also owned by the
        // list and released by Clear.
        m_files.insert(m_files.end(), page.begin(), page.end());
        if (!ok || page.size() < kSearchPageLimit)
            break;
        // The page just added was full, so m_files can't be empty here.
        cond.struStartTime = ToOrbTime(m_files.back()->GetEndTime());
    }
    files = m_files;
    return ok;
}

CDVRLabelFile* CRemoteFindLabelFile::InsertLabelFile(int /*userID*/, int32_t time, int playHandle,
                                                     const std::string& name)
{
    ORBNET_RECORD_LABEL rec{};
    rec.dwSize = sizeof rec;
    rec.struTimeLabel = ToOrbTime(time);
    // The local name is cut to 40 bytes, as in ModifyLabelFile. Without a name the device gets the
    // quick-add flag and an empty label, while the local object is called TAG.
    const std::string tagName = name.empty() ? std::string("TAG") : name.substr(0, 40);
    rec.byQuickAdd = name.empty() ? 1 : 0;
    if (!name.empty())
        CopyCut(rec.sLabelName, name);
    char id[64] = {};
    // The device is asked first, so a refusal leaves the list unchanged. It returns the identifier
    // that later renames and deletions need.
    if (!ORBNET_InsertRecordLabel(playHandle, &rec, id)) {
        SetLibraryError(m_error);
        return nullptr;
    }
    // The tag is owned by the pool and stays valid until it is deleted or the list is cleared.
    // Lists copied out by an earlier search do not gain it.
    CDVRLabelFile* tag = m_pool.Construct(tagName, Text(id, sizeof id), time);
    CPlaybackFile::FilePos pos;
    if (CPlaybackFile::FindFileAndPos(pos, m_files, time))
        m_files.insert(m_files.begin() + pos.first, tag);
    else
        m_files.push_back(tag);
    return tag;
}

CDVRLabelFile* CRemoteFindLabelFile::TagAt(int32_t time, std::size_t* index)
{
    CPlaybackFile::FilePos pos;
    // The lookup's success alone is not enough: both the position and the tag's own time must
    // equal the requested time. index is written only on success.
    if (!CPlaybackFile::FindFileAndPos(pos, m_files, time) || pos.second != time ||
        m_files[pos.first]->GetBegTime() != time) {
        m_error.SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_SELF, kLabelNotFound);
        return nullptr;
    }
    *index = pos.first;
    return static_cast<CDVRLabelFile*>(m_files[pos.first]);
}

bool CRemoteFindLabelFile::ModifyLabelFile(int userID, const std::string& name, int32_t time)
{
    std::size_t index = 0;
    CDVRLabelFile* tag = TagAt(time, &index);
    if (!tag)
        return false;
    // An unchanged name succeeds without asking the device.
    if (tag->GetFileName() == name)
        return true;
    ORBNET_MOD_RECORD_LABEL rec{};
    CopyCut(rec.sLabelIdentify, tag->GetLabelId());
    CopyCut(rec.sLabelName, name);
    if (!ORBNET_ModifyRecordLabel(userID, &rec)) {
        SetLibraryError(m_error);
        return false;
    }
    // Renamed locally only once the device has accepted, so the list never shows a name the device
    // refused.
    tag->SetFileName(name.substr(0, 40));
    return true;
}

bool CRemoteFindLabelFile::DeleteLabelFiles(int userID, int32_t time)
{
    std::size_t index = 0;
    CDVRLabelFile* tag = TagAt(time, &index);
    if (!tag)
        return false;
    ORBNET_DEL_RECORD_LABEL rec{};
    rec.dwSize = sizeof rec;
    rec.byMode = 1;
    // One tag per call, so only the first identifier slot is filled.
    rec.wLabelNum = 1;
    CopyCut(rec.sLabelIdentify[0], tag->GetLabelId());
    if (!ORBNET_DelRecordLabel(userID, &rec)) {
        SetLibraryError(m_error);
        return false;
    }
    // index is still right because the list has not changed since TagAt. The pointer leaves the
    // list before the object is destroyed, and copies of it held by callers dangle from then on.
    m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
    m_pool.Destroy(tag);
    return true;
}

// ---- Motion segments --------------------------------------------------------------

void CRemoteFindSmartFile::Clear()
{
    for (CPlaybackFile* f : m_files)
        m_pool.Destroy(static_cast<CDVRSmartFile*>(f));
    m_files.clear();
}

bool CRemoteFindSmartFile::FindSmartFiles(FileList& files, int userID, int channel, int32_t begin, int32_t end,
                                          const uint8_t (&mask)[MASK_ROWS][MASK_COLUMNS], int sensitivity)
{
    if (userID < 0 || begin < 0 || begin >= end || sensitivity < 1 || sensitivity > 3)
        return false;
    Clear();
    // The parentheses zero the record, so fields not set below are 0.
    std::unique_ptr<ORBNET_SMART_SEARCH_PARAM> cond(new ORBNET_SMART_SEARCH_PARAM());
    // Only the low 8 bits survive the cast, so channel must lie in 0 to 255.
    cond->byChan = static_cast<uint8_t>(channel);
    cond->struStartTime = ToOrbTime(begin);
    cond->struEndTime = ToOrbTime(end);
    // The length is that of the target field, which must not exceed the 64 * 96 = 6144 bytes of
    // mask.
    std::memcpy(cond->byMotionScope, mask, sizeof cond->byMotionScope);
    cond->bySensitivity = static_cast<uint8_t>(sensitivity);
    bool ok = true;
    FileList page;
    for (;;) {
        page.clear();
        page.reserve(128);
        const int handle = ORBNET_SmartSearch(userID, cond.get());
        if (handle == -1) {
            SetLibraryError(m_error);
            ok = false;
            break;
        }
        ORBNET_SMART_SEARCH_RET data;
        ok = ResultLoop(
            m_bStop, m_error,
            [&] {
                std::memset(&data, 0, sizeof data);
                return ORBNET_SearchNextInfo(handle, &data);
            },
            [&] { ORBNET_StopSearch(handle); },
            [&] {
                int32_t start = FromOrbTime(data.struStartTime);
                const int32_t stop = FromOrbTime(data.struEndTime);
                // Clips like ClipToBegin, with no size to scale. For begin 1000, a segment from
                // 990 to 1005 becomes 1000 to 1005, and one from 980 to 1000 is dropped.
                if (start < begin) {
                    if (stop <= begin)
                        return;
                    start = begin;
                }
                page.push_back(m_pool.Construct(start, stop));
            });
        m_files.insert(m_files.end(), page.begin(), page.end());
        if (!ok || page.size() < kSearchPageLimit)
            break;
        // Reached only after a full page, so back() is valid; the next request starts where the
        // last segment ended.
        cond->struStartTime = ToOrbTime(m_files.back()->GetEndTime());
    }
    files = m_files;
    return ok;
}

} // namespace Corvane
