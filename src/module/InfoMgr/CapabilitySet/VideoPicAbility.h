/*
 * Declares the tree of records that a parsed video picture document is kept in, with
 * VideoPicAbility at the root and the smaller records held by value inside it. Each record can be
 * built from XML text or filled later through Parse, and carries a presence flag that starts out
 * false. Since the nested records are plain members, copying the root copies the whole tree.
 */
#pragma once

// The video picture capability document of one channel: on-screen display,
// motion detection, video loss, tamper detection, privacy masks and image
// adjustment. Capability values are carried in attributes ("opt", "min",
// "max").

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>

namespace Corvane
{

class ChannelName
{
public:
    // The default argument makes this the default constructor too, which the enclosing records
    // need for their members; explicit keeps a string from turning into a record by accident.
    explicit ChannelName(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // False is also the starting value, so by itself it does not tell "switched off" from "not in
    // the document".
    bool m_enabled = false;
};

class Week
{
public:
    // Has the same members as ChannelName because both are filled through one table template.
    explicit Week(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    bool m_enabled = false;
};

class OSD
{
public:
    explicit OSD(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // The date format step sets this itself once at least one code is held.
    bool m_bPresent = false;
    ChannelName m_ChannelName;
    Week m_Week;
    // Date formats as codes "0" to "5"; found again, further codes are added.
    OptElement m_OSDType;
    OptElement m_OSDAttrib;
    OptElement m_OSDHourType;
    OptElement m_FontSize;
};

// Motion grid for PAL.
class VideoFormatP
{
public:
    explicit VideoFormatP(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Zero until a document supplies it, so check before dividing a picture by it.
    unsigned int m_rowGranularity = 0;
    unsigned int m_columnGranularity = 0;
};

// Motion grid for NTSC.
class VideoFormatN
{
public:
    explicit VideoFormatN(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Must keep the name and type used in VideoFormatP, as one template fills both.
    unsigned int m_rowGranularity = 0;
    unsigned int m_columnGranularity = 0;
};

class Grid
{
public:
    explicit Grid(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // Belongs to the pair as a whole; each grid below has a flag of its own.
    bool m_bPresent = false;
    VideoFormatP m_VideoFormatP;
    VideoFormatN m_VideoFormatN;
};

class MotionDetection
{
public:
    explicit MotionDetection(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    OptElement m_regionType;
    Grid m_Grid;
    MinMaxElement m_sensitivityLevel;
    // A single number, unlike the option lists and ranges around it; 0 is also the value before
    // parsing.
    unsigned int m_alarmTime = 0;
    OptElement m_alarmHandleType;
    OptElement m_trigAlarmOut;
    OptElement m_trigRecordChan;
};

class VILostDetection
{
public:
    explicit VILostDetection(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Filled in the same way as the alarm time of motion detection.
    unsigned int m_alarmTime = 0;
    OptElement m_alarmHandleType;
    OptElement m_trigAlarmOut;
};

// Area limits for PAL.
class PAL
{
public:
    explicit PAL(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_AreaX;
    MinMaxElement m_AreaY;
};

// Area limits for NTSC.
class NTSC
{
public:
    explicit NTSC(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Limits as a minimum and a maximum, under the same member names as in PAL.
    MinMaxElement m_AreaX;
    MinMaxElement m_AreaY;
};

// One tamper area with its limits for both video standards. PrivacyMaskArea repeats these member
// names, and both are filled from one template, so the two must change together.
class HideArea
{
public:
    explicit HideArea(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    unsigned int m_id = 0;
    PAL m_PAL;
    NTSC m_NTSC;
};

class HideDetection
{
public:
    explicit HideDetection(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // The number the device states. Only one area is stored below, so this is not a count of
    // stored records and must not be used as an index limit.
    unsigned int m_HideAreaNum = 0;
    HideArea m_HideArea; // the first "HideArea" only
    OptElement m_sensitivity;
    unsigned int m_alarmTime = 0;
    OptElement m_alarmHandleType;
    OptElement m_trigAlarmOut;
};

class PrivacyMaskArea
{
public:
    explicit PrivacyMaskArea(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Zero before parsing, so the value alone does not prove that an area was read.
    unsigned int m_id = 0;
    PAL m_PAL;
    NTSC m_NTSC;
};

class PrivacyMask
{
public:
    explicit PrivacyMask(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // As with the tamper areas, the stated number can exceed the one area kept here.
    unsigned int m_PrivacyMaskAreaNum = 0;
    PrivacyMaskArea m_PrivacyMaskArea; // the first "PrivacyMaskArea" only
};

// Image adjustment.
class VideoInputEffect
{
public:
    explicit VideoInputEffect(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // An option list; the adjustments that follow are ranges instead.
    OptElement m_mode;
    MinMaxElement m_bright;
    MinMaxElement m_contrast;
    MinMaxElement m_saturation;
    MinMaxElement m_hue;
    MinMaxElement m_sharpness;
    MinMaxElement m_denoising;
};

// The whole document (ability type 14).
class VideoPicAbility
{
public:
    explicit VideoPicAbility(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Taken from the document itself, not from the request that fetched it.
    unsigned int m_channelNO = 0;
    OSD m_OSD;
    MotionDetection m_MotionDetection;
    VILostDetection m_VILostDetection;
    HideDetection m_HideDetection;
    PrivacyMask m_PrivacyMask;
    VideoInputEffect m_VideoInputEffect;
};

} // namespace Corvane
