// Searches of what a device, NVR or PC-based NVR recorded for one channel:
// record files, record days, tags (with insertion, rename and deletion) and
// motion segments. Every call blocks until the device has answered; the
// owner serialises calls on one object and may set the stop flag from
// another thread.
#ifndef CORVANE_MODULE_PLAYBACK_REMOTEFINDFILE_H
#define CORVANE_MODULE_PLAYBACK_REMOTEFINDFILE_H

#include "module/InfoMgr/DataProcess/DeviceDataProcess.h"
#include "module/Playback/PlaybackFile.h"
#include "module/Public/Error.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetPlayback.h"

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Corvane {

namespace LockedType {
enum Type
{
    UNLOCKED = 0,
    LOCKED = 1,
    ALL = 255
};
} // namespace LockedType

// Storage for many objects of one type released together: blocks are kept
// and reused, so a search does not allocate per result.
template <class T>
class CObjectPool
{
public:
    CObjectPool() = default;
    CObjectPool(const CObjectPool&) = delete;
    CObjectPool& operator=(const CObjectPool&) = delete;
    ~CObjectPool()
    {
        for (void* p : m_blocks)
            ::operator delete(p);
    }
    template <class... A>
    T* Construct(A&&... args)
    {
        void* p;
        if (!m_free.empty()) {
            p = m_free.back();
            m_free.pop_back();
        } else {
            p = ::operator new(sizeof(T));
            m_blocks.push_back(p);
        }
        try {
            return new (p) T(std::forward<A>(args)...);
        } catch (...) {
            m_free.push_back(p);
            throw;
        }
    }
    void Destroy(T* p)
    {
        p->~T();
        m_free.push_back(p);
    }

private:
    std::vector<void*> m_blocks;
    std::vector<void*> m_free;
};

// Pages of up to this many results: a fuller answer was cut by the device.
constexpr std::size_t kSearchPageLimit = 4000;

class CRemoteFindFile : public virtual CBaseErrorCode
{
public:
    typedef CPlaybackFile::FileList FileList;

    CRemoteFindFile() : m_bStop(false) {}
    virtual ~CRemoteFindFile() { Clear(); }

    // Device or NVR record files through the V30 search.
    bool FindRocordFiles(FileList& files, int userID, int channel,
                         const std::map<int, tagORBNET_SINGLE_NET_DISK_INFO>& netDisks, bool nvr, int32_t begin,
                         int32_t end, int recordType, LockedType::Type locked, const std::string& cardNumber);
    // What a PC-based NVR keeps of one camera device.
    bool FindRocordFiles(FileList& files, int pcNvrUserID, int channel, int32_t begin, int32_t end, int recordType,
                         LockedType::Type locked, const std::string& cardNumber, const tagDeviceData& device);
    void Clear();

    void SetStop(bool stop) { m_bStop = stop; }

protected:
    // One page of a search: the files found and the number skipped.
    bool FindFileOnce(FileList& page, std::size_t* skipped, int userID, const ORBNET_FILECOND& cond, bool nvr,
                      int32_t clipBegin);
    bool FindFileOnce(FileList& page, std::size_t* skipped, int pcNvrUserID, const ORBNET_FIND_FILE_Recvane& cond,
                      bool nvr, int32_t clipBegin);

    FileList m_files;
    std::atomic<bool> m_bStop;
    CObjectPool<CDVRContinuousFile> m_dvrPool;
    CObjectPool<CNASContinuousFile> m_nasPool;
    CObjectPool<CNVRContinuousFile> m_nvrPool;

private:
    template <class Cond>
    bool PagedSearch(int userID, Cond& cond, bool nvr, int32_t begin);
    CPlaybackFile* MakeFile(bool nvr, bool pcNvr, const std::string& name, uint32_t size, int32_t begin, int32_t end,
                            int type, bool card);
};

class CRemoteFindFileDatas : public CRemoteFindFile
{
public:
    // Local midnights of the days holding recordings, ascending.
    void FindFileExistedDates(std::vector<int32_t>& days, int userID, int channel, int32_t begin, int32_t end,
                              int recordType, LockedType::Type locked, const std::string& cardNumber);
    void FindFileExistedDates(std::vector<int32_t>& days, int pcNvrUserID, int channel, int32_t begin, int32_t end,
                              int recordType, LockedType::Type locked, const std::string& cardNumber,
                              const tagDeviceData& device);
    // Throws CError for an unknown record type.
    bool IsFilesExisted(int userID, int channel, int32_t timeInDay, int recordType, LockedType::Type locked,
                        const std::string& cardNumber);

private:
    void MarkDays(std::vector<int32_t>& days);
};

class CRemoteFindLabelFile
{
public:
    typedef CPlaybackFile::FileList FileList;

    CRemoteFindLabelFile() : m_bStop(false) {}
    ~CRemoteFindLabelFile() { Clear(); }

    bool FindLabelFiles(FileList& files, int userID, int channel, int32_t begin, int32_t end,
                        const std::string& name);
    void Clear();
    // On the recording the playback handle plays; null on failure.
    CDVRLabelFile* InsertLabelFile(int userID, int32_t time, int playHandle, const std::string& name);
    bool ModifyLabelFile(int userID, const std::string& name, int32_t time);
    bool DeleteLabelFiles(int userID, int32_t time);

    void SetStop(bool stop) { m_bStop = stop; }
    const CBaseErrorCode& Error() const { return m_error; }

private:
    CDVRLabelFile* TagAt(int32_t time, std::size_t* index);

    CBaseErrorCode m_error;
    FileList m_files;
    std::atomic<bool> m_bStop;
    CObjectPool<CDVRLabelFile> m_pool;
};

class CRemoteFindSmartFile
{
public:
    typedef CPlaybackFile::FileList FileList;
    enum { MASK_ROWS = 64, MASK_COLUMNS = 96 };

    CRemoteFindSmartFile() : m_bStop(false) {}
    ~CRemoteFindSmartFile() { Clear(); }

    bool FindSmartFiles(FileList& files, int userID, int channel, int32_t begin, int32_t end,
                        const uint8_t (&mask)[MASK_ROWS][MASK_COLUMNS], int sensitivity);
    void Clear();

    void SetStop(bool stop) { m_bStop = stop; }
    const CBaseErrorCode& Error() const { return m_error; }

private:
    CBaseErrorCode m_error;
    FileList m_files;
    std::atomic<bool> m_bStop;
    CObjectPool<CDVRSmartFile> m_pool;
};

} // namespace Corvane

#endif
