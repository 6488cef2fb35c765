/*
 * Turns a log write into an object that can wait in the queue of CLocalLogMgr and run later,
 * usually on its thread. The manager owns a command once it is queued and deletes it after its
 * batch is written or when the command itself fails. When one command fails, the others are
 * executed again, so Execute can run more than once on the same object.
 */
#pragma once

// Queued writes of the local logs; each command owns a copy of what it writes.

#include <string>

#include "module/InfoMgr/DataProcess/AlarmLogDataProcess.h"
#include "module/InfoMgr/DataProcess/OperationLogDataProcess.h"
#include "module/InfoMgr/DataProcess/SystemLogDataProcess.h"

namespace Corvane {

class CLocalLogCmd {
public:
    // Virtual because the manager deletes commands through a pointer to this base.
    virtual ~CLocalLogCmd() = default;
    // Runs inside the transaction of the batch. Throwing, or causing a reported database failure,
    // gets this command dropped.
    virtual void Execute() = 0;
    // One line naming the command, for the log when its write fails. Not
    // pure: commands made by callers need only Execute.
    virtual std::string Describe() const;
};

class CAlarmLogInsertCmd : public CLocalLogCmd {
public:
    // Copies the record, so the caller's may go out of scope before the write.
    explicit CAlarmLogInsertCmd(const tagALarmLog& data) : m_data(data) {}
    void Execute() override;
    std::string Describe() const override;
    // The reference is valid only as long as the command, which the manager deletes.
    const tagALarmLog& GetData() const { return m_data; }

private:
    tagALarmLog m_data;
};

// Queued like the inserts, so it runs after an insert that was added before it.
class CAlarmLogUpdateCommentCmd : public CLocalLogCmd {
public:
    CAlarmLogUpdateCommentCmd(const std::string& strComment, unsigned int uDeviceLSH, unsigned int uChannelLSH,
                              unsigned int uNVRLSH, unsigned int uDecoderLSH, long lHappenTime,
                              tagALarmLog::LogType enumType, const std::string& strDetails, unsigned int uUserLSH);
    void Execute() override;
    std::string Describe() const override;

private:
    std::string m_strComment;
    unsigned int m_uDeviceLSH;
    unsigned int m_uChannelLSH;
    unsigned int m_uNVRLSH;
    unsigned int m_uDecoderLSH;
    long m_lHappenTime;
    tagALarmLog::LogType m_enumType;
    std::string m_strDetails;
    unsigned int m_uUserLSH;
};

class COperationLogInsertCmd : public CLocalLogCmd {
public:
    explicit COperationLogInsertCmd(const tagOperationLog& data) : m_data(data) {}
    void Execute() override;
    std::string Describe() const override;

private:
    tagOperationLog m_data;
};

class CSystemLogInsertCmd : public CLocalLogCmd {
public:
    explicit CSystemLogInsertCmd(const tagSystemLog& data) : m_data(data) {}
    void Execute() override;
    std::string Describe() const override;

private:
    tagSystemLog m_data;
};

}  // namespace Corvane
