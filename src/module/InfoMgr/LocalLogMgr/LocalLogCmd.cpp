/*
 * Carries out the queued log writes. Each Execute hands the values stored in its command to the
 * data process of its table, and each Describe formats a short line that names the command when it
 * is dropped. Errors are not caught here: they pass to CLocalLogMgr::ExecuteCmd, which decides
 * what happens to the batch.
 */
#include "module/InfoMgr/LocalLogMgr/LocalLogCmd.h"

#include <cstdio>

namespace Corvane {

// Fallback for commands that override only Execute.
std::string CLocalLogCmd::Describe() const { return "log command"; }

void CAlarmLogInsertCmd::Execute() { CAlarmLogDataProcess::InsertInto(m_data); }

// Names the log by type, keys and time. Content and details are left out, which keeps the line
// well within the buffer.
std::string CAlarmLogInsertCmd::Describe() const {
    char szBuf[128];
    snprintf(szBuf, sizeof(szBuf), "alarm log, type %d, device %u, channel %u, time %d",
             static_cast<int>(m_data.eLogType), m_data.DeviceLSH, m_data.ChannelLSH, m_data.HappenTime);
    return szBuf;
}

// Both texts are cut when the command is made, so a comment of 300 bytes keeps its first 256.
// Shorter and empty texts are kept whole.
CAlarmLogUpdateCommentCmd::CAlarmLogUpdateCommentCmd(const std::string& strComment, unsigned int uDeviceLSH,
                                                     unsigned int uChannelLSH, unsigned int uNVRLSH,
                                                     unsigned int uDecoderLSH, long lHappenTime,
                                                     tagALarmLog::LogType enumType, const std::string& strDetails,
                                                     unsigned int uUserLSH)
    : m_strComment(strComment.substr(0, 256)),
      m_uDeviceLSH(uDeviceLSH),
      m_uChannelLSH(uChannelLSH),
      m_uNVRLSH(uNVRLSH),
      m_uDecoderLSH(uDecoderLSH),
      m_lHappenTime(lHappenTime),
      m_enumType(enumType),
      m_strDetails(strDetails.substr(0, 256)),
      m_uUserLSH(uUserLSH) {}

// No row key is passed, as the caller has none: the alarm is given by its device keys, time, type,
// details and user.
void CAlarmLogUpdateCommentCmd::Execute() {
    CAlarmLogDataProcess::Update(m_strComment, m_uDeviceLSH, m_uChannelLSH, m_uNVRLSH, m_uDecoderLSH,
                                 static_cast<int>(m_lHappenTime), m_enumType, m_strDetails, m_uUserLSH);
}

std::string CAlarmLogUpdateCommentCmd::Describe() const {
    char szBuf[128];
    // The time is still a long here, hence %ld; Execute narrows it to int.
    snprintf(szBuf, sizeof(szBuf), "alarm log comment, type %d, device %u, channel %u, time %ld",
             static_cast<int>(m_enumType), m_uDeviceLSH, m_uChannelLSH, m_lHappenTime);
    return szBuf;
}

void COperationLogInsertCmd::Execute() { COperationLogDataProcess::InsertInto(m_data); }

std::string COperationLogInsertCmd::Describe() const {
    char szBuf[128];
    snprintf(szBuf, sizeof(szBuf), "operation log, type %d, group %u, stream %u, time %d",
             static_cast<int>(m_data.eLogType), m_data.GroupLSH, m_data.StreamLSH, m_data.HappenTime);
    return szBuf;
}

void CSystemLogInsertCmd::Execute() { CSystemLogDataProcess::InsertInto(m_data); }

std::string CSystemLogInsertCmd::Describe() const {
    char szBuf[128];
    snprintf(szBuf, sizeof(szBuf), "system log, type %d, user %u, time %d", static_cast<int>(m_data.eLogType),
             m_data.CurrentUserLSH, m_data.HappenTime);
    return szBuf;
}

}  // namespace Corvane
