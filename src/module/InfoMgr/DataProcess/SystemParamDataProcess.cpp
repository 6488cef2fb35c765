/*
 * Loads and saves the rows of TCfg_SystemParam, which are told apart by ConfigType. Select can
 * read either row, but the write methods touch only row 1, so the default row is never changed
 * here. SettingValues and kSettingColumns form a pair that both write statements share, while
 * Select reads by the position of the column in the table, which is a different numbering.
 */
#include "module/InfoMgr/DataProcess/SystemParamDataProcess.h"

#include <cstring>

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

tagSystemParamData::tagSystemParamData()
{
    // Zero gives each field a value first, so only the defaults that differ from it follow. The
    // text "00:00:00" takes nine bytes with its terminator, exactly the size of SyncTime.
    Zero();
    TVWallCycleTime = 0xFFFFFFFFu;
    LogRetentionTime = 0xFFFFFFFFu;
    CopyToField(SyncTime, "00:00:00");
    EnableRuleShow = true;
    EnableAutoChangeStreamType = true;
}

// Each member is reset by hand, so a new one must be added here, or Select would leave the
// caller's old value in it when no row exists. Texts lose only their first byte, which makes them
// empty but does not wipe the rest of the buffer.
void tagSystemParamData::Zero()
{
    TVWallCycleTime = 0;
    LogRetentionTime = 0;
    PictureQuality = PicQualityHigh;
    ePlaybackPriority = PlaybackPriorityDevice;
    IsEnableToolBar = false;
    IsAutoStart = false;
    IsAutoLogin = false;
    VideoFile[0] = CaptureFile[0] = DeviceConfigFile[0] = '\0';
    MotionSoundFile[0] = VideoAbnormalSoundFile[0] = AlarmInputSoundFile[0] = DeviceAbnormalSoundFile[0] = '\0';
    eConfigType = DefaultConfig;
    Reserved = 0;
    NetworkPerformance = PicQualityHigh;
    PlayPerformance = PicQualityHigh;
    eDisplayScale = DisplayFullScreen;
    IsAutoSyncTime = false;
    SyncTime[0] = '\0';
    IsResumePreview = false;
    InstantPlaybackTime = 0;
    eCOMJoystick = COMJoystickNone;
    EnableHighlight = false;
    EnableRuleShow = false;
    EnableAutoChangeStreamType = false;
}

namespace {
// The 25 setting columns: every position but 14 (ConfigType), 15 and 16.
const char* const kSettingColumns =
    "TVWallCycleTime, LogRetentionTime, PictureQuality, PlaybackPriority, IsEnableToolBar, IsAutoStart, "
    "IsAutoLogin, VideoFile, CaptureFile, DeviceConfigFile, MotionSoundFile, VideoAbnormalSoundFile, "
    "AlarmInputSoundFile, DeviceAbnormalSoundFile, NetworkPerformance, PlayPerformance, DisplayScale, "
    "IsAutoSyncTime, SyncTime, IsResumePreview, InstantPlaybackTime, COMJoystick, EnableHighlight, "
    "EnableRuleShow, EnableAutoChangeStreamType";

// Values must stand in the order of kSettingColumns, because they are bound by position; swapping
// two of the same type would go unnoticed by the compiler.
CSQLite3Params SettingValues(const tagSystemParamData& d)
{
        return {(d.TVWallCycleTime), (d.LogRetentionTime),
            static_cast<int>(d.PictureQuality), static_cast<int>(d.ePlaybackPriority), d.IsEnableToolBar ? 1 : 0,
            d.IsAutoStart ? 1 : 0, d.IsAutoLogin ? 1 : 0, d.VideoFile, d.CaptureFile,
            d.DeviceConfigFile, d.MotionSoundFile, d.VideoAbnormalSoundFile,
            d.AlarmInputSoundFile, d.DeviceAbnormalSoundFile,
            static_cast<int>(d.NetworkPerformance), static_cast<int>(d.PlayPerformance),
            static_cast<int>(d.eDisplayScale), d.IsAutoSyncTime ? 1 : 0, d.SyncTime,
            d.IsResumePreview ? 1 : 0, (d.InstantPlaybackTime),
            static_cast<int>(d.eCOMJoystick), d.EnableHighlight ? 1 : 0, d.EnableRuleShow ? 1 : 0,
            d.EnableAutoChangeStreamType ? 1 : 0};
}
} // namespace

bool CSystemParamDataProcess::Select(tagSystemParamData& data, tagSystemParamData::ConfigType eType)
{
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TCfg_SystemParam WHERE ConfigType = ?", rs, {static_cast<int>(eType)});
    // Clearing before the row test means that a miss leaves no earlier settings in the record.
    data.Zero();
    if (rs.m_bEOF)
        return false;
    // Read as 64 bits because an unsigned value can exceed the int range: 4294967295 is cut to
    // 0xFFFFFFFF, and a stored -1 gives the same result.
    data.TVWallCycleTime = static_cast<unsigned int>(rs.GetInt64(0));
    data.LogRetentionTime = static_cast<unsigned int>(rs.GetInt64(1));
    data.PictureQuality = static_cast<tagSystemParamData::PicQualityType>(rs.GetInt(2));
    data.ePlaybackPriority = static_cast<tagSystemParamData::PlaybackPriority>(rs.GetInt(3));
    data.IsEnableToolBar = rs.GetInt(4) != 0;
    data.IsAutoStart = rs.GetInt(5) != 0;
    data.IsAutoLogin = rs.GetInt(6) != 0;
    CopyToField(data.VideoFile, rs.GetString(7));
    CopyToField(data.CaptureFile, rs.GetString(8));
    CopyToField(data.DeviceConfigFile, rs.GetString(9));
    CopyToField(data.MotionSoundFile, rs.GetString(10));
    CopyToField(data.VideoAbnormalSoundFile, rs.GetString(11));
    CopyToField(data.AlarmInputSoundFile, rs.GetString(12));
    CopyToField(data.DeviceAbnormalSoundFile, rs.GetString(13));
    // Taken from the argument, since the WHERE clause already fixes column 14.
    data.eConfigType = eType;
    data.Reserved = rs.GetInt(15);
    // Position 16 is not read. From here on an index is 3 ahead of the place in kSettingColumns:
    // NetworkPerformance is entry 14 there, counted from 0, and column 17 here.
    data.NetworkPerformance = static_cast<tagSystemParamData::PicQualityType>(rs.GetInt(17));
    data.PlayPerformance = static_cast<tagSystemParamData::PicQualityType>(rs.GetInt(18));
    data.eDisplayScale = static_cast<tagSystemParamData::DisplayScale>(rs.GetInt(19));
    data.IsAutoSyncTime = rs.GetInt(20) != 0;
    CopyToField(data.SyncTime, rs.GetString(21));
    data.IsResumePreview = rs.GetInt(22) != 0;
    data.InstantPlaybackTime = static_cast<unsigned int>(rs.GetInt64(23));
    data.eCOMJoystick = static_cast<tagSystemParamData::COMJoystick>(rs.GetInt(24));
    data.EnableHighlight = rs.GetInt(25) != 0;
    data.EnableRuleShow = rs.GetInt(26) != 0;
    data.EnableAutoChangeStreamType = rs.GetInt(27) != 0;
    return true;
}

void CSystemParamDataProcess::UpdateCustomize(const tagSystemParamData& data)
{
    // Select serves only as an existence test; what it loads into scratch is dropped.
    tagSystemParamData scratch;
    CSQLite3Params values = SettingValues(data);
    if (Select(scratch, tagSystemParamData::CustomizeConfig))
    {
        std::string strSql = "UPDATE TCfg_SystemParam SET (";
        strSql += kSettingColumns;
        // The row-value form lets UPDATE share the column list with INSERT. A new setting needs a
        // name in that list, a value in SettingValues and a placeholder in both statements.
        strSql += ") = (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) WHERE ConfigType = 1";
        CBaseProcess::Execute(strSql, values);
    }
    else
    {
        std::string strSql = "INSERT INTO TCfg_SystemParam(";
        strSql += kSettingColumns;
        // ConfigType is the literal 1 and data.eConfigType is ignored, so a record loaded from the
        // default row can be saved as the customised one.
        strSql += ", ConfigType) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)";
        CBaseProcess::Execute(strSql, values);
    }
}

void CSystemParamDataProcess::DeleteCustomize()
{
    CBaseProcess::Execute("DELETE FROM TCfg_SystemParam WHERE ConfigType = 1");
}

} // namespace Corvane
