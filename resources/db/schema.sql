-- Schema and seed rows of the client database "VovUzo.db".
--
-- The build runs this script through the sqlite3 shell into
-- maintain/VovUzo.db.benchmark, the template from which a fresh installation
-- makes its database; tests make their temporary databases from it.
--
-- Rows are read by position ("SELECT *"), so the column order of every table
-- is part of the format: append new columns at the end only.
-- Keys are INTEGER PRIMARY KEY AUTOINCREMENT, so a key is never given twice.
-- A column that refers to another table's row holds that row's LSH, -1 for
-- none; the gateways keep the references (and delete dependent rows).
--
-- The table TSpecial1 is not here: the client creates it itself.

PRAGMA foreign_keys = OFF;
BEGIN;

-- ===========================================================================
-- Settings and database version
-- ===========================================================================

-- One default row (ConfigType 0, carries DatabaseVersion) and at most one
-- customised row (ConfigType 1). Position 15 is a spare integer; position 16
-- is the database version, read by name.
CREATE TABLE TCfg_SystemParam (
    TVWallCycleTime            INTEGER,
    LogRetentionTime           INTEGER,
    PictureQuality             INTEGER,
    PlaybackPriority           INTEGER,
    IsEnableToolBar            INTEGER,
    IsAutoStart                INTEGER,
    IsAutoLogin                INTEGER,
    VideoFile                  TEXT,
    CaptureFile                TEXT,
    DeviceConfigFile           TEXT,
    MotionSoundFile            TEXT,
    VideoAbnormalSoundFile     TEXT,
    AlarmInputSoundFile        TEXT,
    DeviceAbnormalSoundFile    TEXT,
    ConfigType                 INTEGER NOT NULL,
    Reserved1                  INTEGER DEFAULT 0,
    DatabaseVersion            INTEGER,
    NetworkPerformance         INTEGER,
    PlayPerformance            INTEGER,
    DisplayScale               INTEGER,
    IsAutoSyncTime             INTEGER,
    SyncTime                   TEXT,
    IsResumePreview            INTEGER,
    InstantPlaybackTime        INTEGER,
    COMJoystick                INTEGER,
    EnableHighlight            INTEGER,
    EnableRuleShow             INTEGER,
    EnableAutoChangeStreamType INTEGER
);

-- Factory settings; version 1.0.2.0. The three folders are replaced by
-- folders under the program directory when the settings are loaded.
INSERT INTO TCfg_SystemParam VALUES (
    30, 30, 0, 0, 1, 0, 0,
    'File/video/', 'File/capture/', 'File/config/',
    '', '', '', '',
    0, 0, 100020000,
    1, 1, 0, 0, '00:00:00', 0, 300, 0, 0, 1, 1
);

-- The SMTP account: at most one row, inserted by position.
CREATE TABLE TCfg_Email (
    SMTPAddr     TEXT,
    SMTPPort     INTEGER,
    SMTPUserName TEXT,
    SMTPPwd      TEXT,
    EmailFrom    TEXT,
    EmailTo      TEXT,
    IsSSL        INTEGER,
    IsSTARTTLS   INTEGER
);

-- ===========================================================================
-- Record-schedule templates
-- ===========================================================================

-- 66 templates: six schedule kinds (record, motion, tampering, video loss,
-- alarm input, capture) of eleven templates each. Names are empty: the
-- schedule editor then shows its own (translated) names.
CREATE TABLE TCfg_RecordScheduleTemplate (
    No   INTEGER PRIMARY KEY,
    Name TEXT
);

-- Eight day schedules per template (0 Monday .. 6 Sunday, 7 holiday); the
-- key of day d of template t is 8 * t - 7 + d.
CREATE TABLE TCfg_RecordSchedule (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    DayOfWeek  INTEGER,
    TemplateNo INTEGER
);
CREATE INDEX IX_RecordSchedule_Template ON TCfg_RecordSchedule (TemplateNo, DayOfWeek);

-- Recording periods of a day, times of day "%H:%M:%S".
CREATE TABLE TCfg_RecordingTime (
    LSH               INTEGER PRIMARY KEY AUTOINCREMENT,
    BeginTime         TEXT,
    EndTime           TEXT,
    RecordType        INTEGER,
    RecordScheduleLSH INTEGER
);
CREATE INDEX IX_RecordingTime_Schedule ON TCfg_RecordingTime (RecordScheduleLSH, BeginTime);

WITH RECURSIVE n(t) AS (SELECT 1 UNION ALL SELECT t + 1 FROM n WHERE t < 66)
INSERT INTO TCfg_RecordScheduleTemplate (No, Name) SELECT t, '' FROM n;

WITH RECURSIVE d(day) AS (SELECT 0 UNION ALL SELECT day + 1 FROM d WHERE day < 7)
INSERT INTO TCfg_RecordSchedule (LSH, DayOfWeek, TemplateNo)
    SELECT 8 * No - 7 + day, day, No FROM TCfg_RecordScheduleTemplate, d ORDER BY No, day;

-- Built-in periods. In every kind the first template ("Day Template") records
-- all day on every day and the second ("Business Day") Monday to Friday, with
-- the kind's record type: 0 continuous (record and capture), 3 motion,
-- 4 tampering, 5 video loss, 6 alarm input (the schedule editor shows record
-- type n as its item type n + 1). The third template of the record and
-- capture kinds ("Alarm Template") records on events (type 1) all day. All
-- other templates start empty.
INSERT INTO TCfg_RecordingTime (BeginTime, EndTime, RecordType, RecordScheduleLSH)
    SELECT '00:00:00', '23:59:59',
           CASE WHEN (s.TemplateNo - 1) % 11 = 2 THEN 1
                ELSE CASE (s.TemplateNo - 1) / 11 WHEN 0 THEN 0 WHEN 1 THEN 3 WHEN 2 THEN 4
                                                  WHEN 3 THEN 5 WHEN 4 THEN 6 ELSE 0 END
           END,
           s.LSH
    FROM TCfg_RecordSchedule s
    WHERE (s.TemplateNo - 1) % 11 = 0
       OR ((s.TemplateNo - 1) % 11 = 1 AND s.DayOfWeek <= 4)
       OR ((s.TemplateNo - 1) % 11 = 2 AND (s.TemplateNo - 1) / 11 IN (0, 5))
    ORDER BY s.LSH;

-- ===========================================================================
-- Devices, channels, presets, arming
-- ===========================================================================

-- UserName and UserPwd hold the stored-secret form.
CREATE TABLE TInfo_Device (
    LSH                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name               TEXT,
    Address            TEXT,
    UserName           TEXT,
    UserPwd            TEXT,
    Port               INTEGER,
    Identifier         TEXT,
    IPServerAddr       TEXT,
    MulticastAddr      TEXT,
    LoginType          INTEGER,
    InputChanNum       INTEGER,
    InputIpChanNum     INTEGER,
    RealChanNum        INTEGER,
    RealIpChanNum      INTEGER,
    ZeroChanNum        INTEGER,
    StarChanNo         INTEGER,
    DVRType            INTEGER,
    IDForLoginIPServer TEXT,
    ServerPort         INTEGER
);
CREATE INDEX IX_Device_AddressPort ON TInfo_Device (Address, Port);

CREATE TABLE TInfo_Channel (
    LSH         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT,
    DeviceLSH   INTEGER,
    ChannelType INTEGER,
    ChannelNo   INTEGER,
    PicturePath TEXT,
    NVRLSH      INTEGER
);
CREATE INDEX IX_Channel_Device ON TInfo_Channel (DeviceLSH, ChannelType);
CREATE INDEX IX_Channel_NVR ON TInfo_Channel (NVRLSH);

CREATE TABLE TInfo_Preset (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT,
    ChannelLSH INTEGER,
    PresetNo   INTEGER
);
CREATE INDEX IX_Preset_Channel ON TInfo_Preset (ChannelLSH, PresetNo);

-- Devices and NVRs armed for alarm upload; no key, inserted by position.
CREATE TABLE TInfo_AlarmGuard (
    DeviceLSH  INTEGER,
    NVRLSH     INTEGER,
    DecoderLSH INTEGER
);

-- ===========================================================================
-- Camera groups and cameras (streams)
-- ===========================================================================

CREATE TABLE TInfo_Group (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT,
    GroupIndex TEXT,
    Sequence   INTEGER DEFAULT -1
);

CREATE TABLE TInfo_Stream (
    LSH         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT,
    GroupLSH    INTEGER,
    ChannelLSH  INTEGER,
    StreamType  INTEGER,
    Protocol    INTEGER,
    SMSLSH      INTEGER,
    StreamIndex TEXT,
    IsInAlarm   INTEGER,
    Sequence    INTEGER DEFAULT -1
);
CREATE INDEX IX_Stream_Group ON TInfo_Stream (GroupLSH, Sequence);
CREATE INDEX IX_Stream_Channel ON TInfo_Stream (ChannelLSH);
CREATE INDEX IX_Stream_SMS ON TInfo_Stream (SMSLSH);

-- ===========================================================================
-- NVRs and stream media servers
-- ===========================================================================

-- UserName and UserPwd hold the stored-secret form.
CREATE TABLE TInfo_NVR (
    LSH                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name               TEXT,
    Address            TEXT,
    UserName           TEXT,
    UserPwd            TEXT,
    Port               INTEGER,
    Identifier         TEXT,
    IPServerAddr       TEXT,
    LoginType          INTEGER,
    IDForLoginIPServer TEXT
);

CREATE TABLE TInfo_SMS (
    LSH      INTEGER PRIMARY KEY AUTOINCREMENT,
    Name     TEXT,
    Address  TEXT,
    Port     INTEGER,
    Protocol INTEGER
);

-- ===========================================================================
-- E-maps
-- ===========================================================================

CREATE TABLE TInfo_Emap (
    LSH         INTEGER PRIMARY KEY AUTOINCREMENT,
    Name        TEXT,
    GroupLSH    INTEGER,
    MapFilePath TEXT,
    ViewXPos    INTEGER,
    ViewYPos    INTEGER,
    IsLockScale INTEGER,
    Scale       REAL
);
CREATE INDEX IX_Emap_Group ON TInfo_Emap (GroupLSH);

CREATE TABLE TInfo_HotSpot (
    LSH       INTEGER PRIMARY KEY AUTOINCREMENT,
    Name      TEXT,
    EmapLSH   INTEGER,
    StreamLSH INTEGER,
    XPos      INTEGER,
    YPos      INTEGER,
    Color     INTEGER,
    PicIndex  INTEGER
);
CREATE INDEX IX_HotSpot_Emap ON TInfo_HotSpot (EmapLSH);
CREATE INDEX IX_HotSpot_Stream ON TInfo_HotSpot (StreamLSH);

CREATE TABLE TInfo_HotZone (
    LSH               INTEGER PRIMARY KEY AUTOINCREMENT,
    Name              TEXT,
    XPos              INTEGER,
    YPos              INTEGER,
    Color             INTEGER,
    PicIndex          INTEGER,
    LocationEMapLSH   INTEGER,
    AssociatedEMapLSH INTEGER
);
CREATE INDEX IX_HotZone_Location ON TInfo_HotZone (LocationEMapLSH);
CREATE INDEX IX_HotZone_Associated ON TInfo_HotZone (AssociatedEMapLSH);

-- ===========================================================================
-- Local users and their rights
-- ===========================================================================

-- Name and Password hold the stored-secret form; the first row is the super
-- user.
CREATE TABLE TInfo_User (
    LSH           INTEGER PRIMARY KEY AUTOINCREMENT,
    Name          TEXT,
    Password      TEXT,
    Type          INTEGER,
    LoginTimes    INTEGER,
    LastLoginTime TEXT
);

-- One row per right; DeviceLSH / StreamLSH only for device / camera rights.
CREATE TABLE TInfo_UserPermission (
    UserLSH        INTEGER,
    DeviceLSH      INTEGER,
    StreamLSH      INTEGER,
    PermissionType INTEGER
);
-- Every operator action asks for one right of one camera or device.
CREATE INDEX IX_UserPermission_User ON TInfo_UserPermission (UserLSH, PermissionType, StreamLSH);
CREATE INDEX IX_UserPermission_UserDevice ON TInfo_UserPermission (UserLSH, PermissionType, DeviceLSH);
CREATE INDEX IX_UserPermission_Stream ON TInfo_UserPermission (StreamLSH);
CREATE INDEX IX_UserPermission_Device ON TInfo_UserPermission (DeviceLSH);

-- ===========================================================================
-- Decoders and TV wall
-- ===========================================================================

-- UserName and UserPwd hold the stored-secret form.
CREATE TABLE TInfo_Decoder (
    LSH                INTEGER PRIMARY KEY AUTOINCREMENT,
    Name               TEXT,
    Address            TEXT,
    UserName           TEXT,
    UserPwd            TEXT,
    Port               INTEGER,
    Identifier         TEXT,
    IPServerAddr       TEXT,
    LoginType          INTEGER,
    BNCOutputNum       INTEGER,
    VGAOutputNum       INTEGER,
    HDMIOutputNum      INTEGER,
    DVIOutputNum       INTEGER,
    DecodingResolution INTEGER
);

CREATE TABLE TInfo_DecoderOutput (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    Name       TEXT,
    DecoderLSH INTEGER,
    OutputNo   INTEGER,
    OutputType INTEGER,
    IsEnable   INTEGER,
    DivideType INTEGER,
    XPos       INTEGER,
    YPos       INTEGER,
    Width      INTEGER,
    Height     INTEGER
);
CREATE INDEX IX_DecoderOutput_Decoder ON TInfo_DecoderOutput (DecoderLSH, OutputNo);

-- No key column.
CREATE TABLE TInfo_DecoderOutputRegion (
    DecoderOutputLSH INTEGER,
    RegionNo         INTEGER,
    RegionIndex      TEXT,
    Usage            INTEGER
);
CREATE INDEX IX_DecoderOutputRegion_Output ON TInfo_DecoderOutputRegion (DecoderOutputLSH, RegionNo);

CREATE TABLE TInfo_DecoderOutputWndDivide (
    WndDivideType    INTEGER,
    DecoderOutputLSH INTEGER
);
CREATE INDEX IX_DecoderOutputWndDivide_Output ON TInfo_DecoderOutputWndDivide (DecoderOutputLSH);

CREATE TABLE TInfo_StreamOnWall (
    LSH              INTEGER PRIMARY KEY AUTOINCREMENT,
    DecoderOutputLSH INTEGER,
    RegionNo         INTEGER,
    GroupLSH         INTEGER,
    StreamLSH        INTEGER,
    StreamEnable     INTEGER
);
CREATE INDEX IX_StreamOnWall_Output ON TInfo_StreamOnWall (DecoderOutputLSH, RegionNo);

CREATE TABLE TInfo_TVWall (
    LSH          INTEGER PRIMARY KEY AUTOINCREMENT,
    CurOutputCfg INTEGER
);

-- ===========================================================================
-- Logs
-- ===========================================================================

-- HappenTime is local time "%Y-%m-%d %H:%M:%S"; searches go by time span.
CREATE TABLE TLog_Alarm (
    LSH            INTEGER PRIMARY KEY AUTOINCREMENT,
    DeviceLSH      INTEGER,
    ChannelLSH     INTEGER,
    NVRLSH         INTEGER,
    DecoderLSH     INTEGER,
    HappenTime     TEXT,
    LogType        INTEGER,
    Content        TEXT,
    Details        TEXT,
    CurrentUserLSH INTEGER,
    Comment        TEXT
);
CREATE INDEX IX_LogAlarm_Time ON TLog_Alarm (HappenTime);
CREATE INDEX IX_LogAlarm_TypeTime ON TLog_Alarm (LogType, HappenTime);

CREATE TABLE TLog_Operation (
    LSH             INTEGER PRIMARY KEY AUTOINCREMENT,
    DeviceLSH       INTEGER,
    GroupLSH        INTEGER,
    StreamLSH       INTEGER,
    HappenTime      TEXT,
    LogType         INTEGER,
    Content         TEXT,
    CurrentUserLSH  INTEGER,
    IsSnapshot      INTEGER,
    SnapShotFileLSH INTEGER,
    IsClip          INTEGER,
    ClipFileLSH     INTEGER
);
CREATE INDEX IX_LogOperation_Time ON TLog_Operation (HappenTime);
CREATE INDEX IX_LogOperation_TypeTime ON TLog_Operation (LogType, HappenTime);

CREATE TABLE TLog_System (
    LSH            INTEGER PRIMARY KEY AUTOINCREMENT,
    HappenTime     TEXT,
    LogType        INTEGER,
    Content        TEXT,
    CurrentUserLSH INTEGER
);
CREATE INDEX IX_LogSystem_Time ON TLog_System (HappenTime);
CREATE INDEX IX_LogSystem_TypeTime ON TLog_System (LogType, HappenTime);

-- ===========================================================================
-- Snapshot and clip files
-- ===========================================================================

CREATE TABLE TInfo_SnapshotFile (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    ChannelLSH INTEGER,
    StreamLSH  INTEGER,
    CreateTime TEXT,
    FileName   TEXT,
    FilePath   TEXT,
    FileSize   INTEGER
);
CREATE INDEX IX_SnapshotFile_StreamTime ON TInfo_SnapshotFile (StreamLSH, CreateTime);

CREATE TABLE TInfo_ClipFile (
    LSH           INTEGER PRIMARY KEY AUTOINCREMENT,
    ChannelLSH    INTEGER,
    StreamLSH     INTEGER,
    FileType      INTEGER,
    CreateTime    TEXT,
    FileName      TEXT,
    Picture       TEXT,
    FilePath      TEXT,
    FileStartTime TEXT,
    FileStopTime  TEXT,
    FileSize      INTEGER
);
CREATE INDEX IX_ClipFile_StreamTime ON TInfo_ClipFile (StreamLSH, CreateTime);

-- ===========================================================================
-- Cloud account login
-- ===========================================================================

-- At most one row in use; Token and UserName hold the stored-secret form.
CREATE TABLE TInfo_OpenApiToken (
    LSH        INTEGER PRIMARY KEY AUTOINCREMENT,
    Token      TEXT,
    AreaDomain TEXT,
    UserName   TEXT,
    AreaID     INTEGER,
    ExpireTime INTEGER
);

-- ===========================================================================
-- Saved live-view work state
-- ===========================================================================

CREATE TABLE TState_Module (
    ModuleNo INTEGER,
    Param2   TEXT
);

CREATE TABLE TState_Stream (
    ModuleNo  INTEGER,
    StreamLSH INTEGER,
    Param1    INTEGER
);

CREATE TABLE TState_Group (
    ModuleNo INTEGER,
    GroupLSH INTEGER,
    Param2   TEXT
);

COMMIT;
