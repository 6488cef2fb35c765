#pragma once

// The only writer of the local alarm, operation and system logs. Writers on
// any thread queue commands; the manager's thread writes the queue once a
// second in one transaction and deletes expired logs once a day.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "module/InfoMgr/LocalLogMgr/LocalLogCmd.h"
#include "module/Public/BaseThread.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CLocalLogMgr : public CSingleton<CLocalLogMgr>, public CBaseThread {
public:
    CLocalLogMgr();
    // Frees what is still queued without writing it.
    virtual ~CLocalLogMgr();

    void AddAlarmLog(unsigned int uDeviceLSH, unsigned int uChannelLSH, unsigned int uNVRLSH, unsigned int uDecoderLSH,
                     long lHappenTime, tagALarmLog::LogType enumType, const std::string& strContent,
                     const std::string& strDetails, unsigned int uUserLSH);
    void SetAlarmLogComment(const std::string& strComment, unsigned int uDeviceLSH, unsigned int uChannelLSH,
                            unsigned int uNVRLSH, unsigned int uDecoderLSH, long lHappenTime,
                            tagALarmLog::LogType enumType, const std::string& strDetails, unsigned int uUserLSH);
    void AddOperationLog(unsigned int uDeviceLSH, unsigned int uGroupLSH, unsigned int uStreamLSH, long lHappenTime,
                         tagOperationLog::LogType enumType, const std::string& strContent, unsigned int uUserLSH,
                         bool bSnapshot, unsigned int uSnapshotLSH, bool bClip, unsigned int uClipLSH);
    void AddSystemLog(long lHappenTime, tagSystemLog::LogType enumType, const std::string& strContent,
                      unsigned int uUserLSH);
    // Takes ownership of the command.
    void AddLogCmd(CLocalLogCmd* pCmd);

    void FindAlarmLogs(std::vector<tagALarmLog>& vLogs, int iType, const std::vector<unsigned int>& vUserLSHs,
                       unsigned int uGroupLSH, unsigned int uStreamLSH, long lBegin, long lEnd,
                       unsigned int uLimit) const;
    void FindDecoderAlarmLogs(std::vector<tagALarmLog>& vLogs, int iType, const std::vector<unsigned int>& vUserLSHs,
                              long lBegin, long lEnd) const;
    void FindOperationLogs(std::vector<tagOperationLog>& vLogs, tagOperationLog::LogCategories enumCategory,
                           const std::vector<unsigned int>& vUserLSHs, unsigned int uGroupLSH,
                           unsigned int uStreamLSH, long lBegin, long lEnd, unsigned int uLimit) const;
    void FindSystemLogs(std::vector<tagSystemLog>& vLogs, int iType, const std::vector<unsigned int>& vUserLSHs,
                        long lBegin, long lEnd) const;

    void DeleteAll();

    void InitLocalLogMgr();
    void UninitLocalLogMgr();

    // Deletes the logs older than the retention time of the client settings
    // and moves the next clean-up to the coming local midnight.
    void ClearExpiredLog();

    // Commands waiting for the writer.
    size_t GetQueuedCount() const;
    // Writes the queue now (the writer's batch).
    void ExecuteCmd();

    // Clock of the clean-up, replaceable by tests; null restores the system clock.
    void SetClock(std::function<long()> fnNow);
    long GetNextClearTime() const;

    // Local midnight at the start of the day of the time.
    static long LocalMidnight(long lTime);

protected:
    bool InitInstance() override;
    void ExitInstance() override;
    bool Run() override;

private:
    long Now() const;
    // Retention of the client settings in days; -1 while they are not loaded.
    static long RetentionDays();
    void ClearExpiredLogLocked(long lDays);

    mutable std::mutex m_queueMutex;
    std::deque<CLocalLogCmd*> m_queue;
    // Serialises batches: the writer thread and the final batch at stop.
    Kivo_Mutex m_batchMutex;
    long m_lNextClearTime;
    std::function<long()> m_fnNow;
};

}  // namespace Corvane
