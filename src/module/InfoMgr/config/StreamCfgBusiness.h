// Typed reads and writes of one camera channel's configuration records,
// following the conventions of CDeviceCfgBusiness; a negative user ID or
// channel returns -1 before anything is asked, unless a comment says else.
#pragma once

#include <cstdint>
#include <string>

#include "module/InfoMgr/config/DeviceCfgBusiness.h"
#include "platform/orbnet/OrbNet.h"

namespace Corvane {

#pragma pack(push, 1)
struct _tagPictureColor {
    uint32_t dwBrightness;
    uint32_t dwContrast;
    uint32_t dwSaturation;
    uint32_t dwHue;
};

// The on-screen display part of the picture configuration.
struct _tagOSDParameters {
    uint32_t dwShowChanName;
    uint16_t wShowNameTopLeftX;
    uint16_t wShowNameTopLeftY;
    char sChanName[32];
    uint32_t dwRes;              // neither read nor written
    uint32_t dwShowOsd;
    uint16_t wOSDTopLeftX;
    uint16_t wOSDTopLeftY;
    uint8_t byOSDType;
    uint8_t byDispWeek;
    uint8_t byOSDAttrib;
    uint8_t byHourOSDType;
    uint8_t byFontSize;
};

struct _tagPrivacyParameters {
    uint32_t dwEnableHide;
    uint16_t wShelter[4][4];     // x, y, width, height of four masks
};

// The IP camera's encoding capability; lists hold 30 entries, -1 = none.
struct _tagIPCEncodeParameters {
    uint32_t dwChannel;
    int32_t iMainEncodeType[30];
    int32_t iSubEncodeType[30];
    uint32_t dwMainResolutionIndex[30];
    uint32_t dwSubResolutionIndex[30];
    char sMainResolutionName[30][32];
    char sSubResolutionName[30][32];
    uint32_t dwMainMinBitrate;
    uint32_t dwMainMaxBitrate;
    uint32_t dwSubMinBitrate;
    uint32_t dwSubMaxBitrate;
    int32_t iMainFrameRate[30];
    int32_t iSubFrameRate[30];
};
#pragma pack(pop)

// Channel record pairs: X(name, record, read command, write command, flags).
#define CORVANE_STREAM_CFG_PAIRS(X) \
    X(CCDParameters, ORBNET_CAMERAPARAMCFG, 1067, 1068, Corvane::kCfgPresetRead) \
    X(CompressionParameters, ORBNET_COMPRESSIONCFG_V30, 1040, 1041, 0) \
    X(RecordParameters, ORBNET_RECORD_V30, 1004, 1005, Corvane::kCfgPresetWrite) \
    X(RecordHolidayParameters, ORBNET_HOLIDAY_RECORD, 1252, 1253, Corvane::kCfgPresetWrite) \
    X(SnapshotSchedParameters, ORBNET_SCHED_CAPTURECFG, 1282, 1283, Corvane::kCfgPresetWrite) \
    X(SnapshotCfgParameters, ORBNET_JPEG_CAPTURE_CFG, 1280, 1281, Corvane::kCfgPresetWrite) \
    X(ShowString, ORBNET_SHOWSTRING_V30, 1030, 1031, 0) \
    X(PTZParameters, ORBNET_DECODERCFG_V30, 1042, 1043, 0) \
    X(QuotaSettings, ORBNET_DISK_QUOTA_CFG, 1278, 1279, 0) \
    X(VideoInputEffect, ORBNET_VIDEO_INPUT_EFFECT, 1286, 1287, 0) \
    X(AudioParameters, ORBNET_COMPRESSION_AUDIO, 1058, 1059, 0) \
    X(AudioInputParameters, ORBNET_AUDIO_INPUT_PARAM, 3201, 3202, 0) \
    X(CabacPatameters, ORBNET_STREAM_CABAC, 6118, 6119, Corvane::kCfgPresetWrite) \
    X(POEAdapterTypeInfo, ORBNET_POE_CHANNEL_ADD_MODE, 6124, 6125, 0)

class CStreamCfgBusiness
{
public:
    CStreamCfgBusiness() = default;
    ~CStreamCfgBusiness() = default;

#define CORVANE_DECLARE_STREAM_PAIR(name, rec, r, w, fl) \
    int Get##name(int lUserID, int lChannel, rec* pRecord); \
    int Set##name(int lUserID, int lChannel, rec* pRecord);
    CORVANE_STREAM_CFG_PAIRS(CORVANE_DECLARE_STREAM_PAIR)
#undef CORVANE_DECLARE_STREAM_PAIR

    int GetAccessCameraInfo(int lUserID, int lChannel, ORBNET_ACCESS_CAMERA_INFO* pRecord);
    // Holiday schedules of motion (1242/1243), video loss (1244/1245) and
    // tampering (1246/1247); the command is the caller's.
    int GetMotionHolidayParameters(int lUserID, int lChannel, int iCommand, ORBNET_HOLIDAY_HANDLE* pRecord);
    int SetMotionHolidayParameters(int lUserID, int lChannel, int iCommand, ORBNET_HOLIDAY_HANDLE* pRecord);

    // Colours; the write returns the library's error number on failure.
    int GetVideoPictureParameters(int lUserID, int lChannel, _tagPictureColor* pColors);
    int SetVideoPictureParameters(int lUserID, int lChannel, const _tagPictureColor* pColors);
    // The same on a live-play handle.
    int GetPictureColors(int lRealHandle, _tagPictureColor* pColors);
    int SetPictureColors(int lRealHandle, const _tagPictureColor* pColors);

    int GetPTZProtocol(int lUserID, ORBNET_PTZCFG* pList);
    int GetPTZProtocolEx(int lUserID, int lChannel, ORBNET_PTZCFG* pList);
    int GetCompressionAbility(int lUserID, int lChannel, ORBNET_COMPRESSIONCFG_ABILITY* pAbility);
    int GetDefaultVideoEffect(int lUserID, int lChannel, ORBNET_DEFAULT_VIDEO_COND* pCondition,
                              ORBNET_VIDEO_EFFECT* pEffect, uint32_t* pStatus);
    int SetSingleVideoEffect(int lUserID, int lChannel, ORBNET_VIDEOPARA_V40* pValue);
    // 1 when any of the device's 32 holidays is enabled, else 0.
    int ParaseAllHolidayEnable(int lUserID);

    // Parts of the picture configuration (read-modify-write of 1002/1003).
    // With bKeepName the device's channel name stays as it is.
    int GetOSDParameters(int lUserID, int lChannel, _tagOSDParameters* pOSD);
    int SetOSDParameters(int lUserID, int lChannel, const _tagOSDParameters* pOSD, bool bKeepName);
    int GetMotionParameters(int lUserID, int lChannel, ORBNET_MOTION_V30* pMotion);
    int SetMotionParameters(int lUserID, int lChannel, const ORBNET_MOTION_V30* pMotion);
    int GetVideoLossParameters(int lUserID, int lChannel, ORBNET_VILOST_V30* pVideoLoss);
    int SetVideoLossParameters(int lUserID, int lChannel, const ORBNET_VILOST_V30* pVideoLoss);
    int GetCoverParameters(int lUserID, int lChannel, ORBNET_HIDEALARM_V30* pCover);
    int SetCoverParameters(int lUserID, int lChannel, const ORBNET_HIDEALARM_V30* pCover);
    int GetPrivacyParameters(int lUserID, int lChannel, _tagPrivacyParameters* pPrivacy);
    int SetPrivacyParameters(int lUserID, int lChannel, const _tagPrivacyParameters* pPrivacy);

    // The IP camera's encoding capability from its XML ability document
    // (type 8, else type 3); -1 only when both reads fail.
    int GetIPCEncodeParameters(int lUserID, int lChannel, _tagIPCEncodeParameters* pRecord);
    static void ParseIPCEncodeInfo(const char* pszXml, _tagIPCEncodeParameters* pRecord);
    // A comma-separated list into values, each below iLimit; stops at the
    // first value out of range; at most iLimit values.
    static void PraseStrIndex(const std::string& strText, int32_t* pValues, int iLimit);

    static uint32_t TransCompresstoNum(uint32_t dwBitrate);
    static std::string TransResolution(const std::string& strName, bool bPAL);
    static std::string TransResolutionByValue(int iCode);
};

} // namespace Corvane
