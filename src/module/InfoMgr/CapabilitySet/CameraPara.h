/*
 * Declares plain records that mirror the nesting of the XML: a document holds channel entries, an
 * entry holds groups and single elements, and a group holds elements or, in DayNightFilter, a
 * further group. The constructors only call Parse, and the tables in CameraPara.cpp connect
 * element names to the members here. A member's type decides how its element is read, so changing
 * a type changes the parsing even if the table stays the same. Members are public and unguarded;
 * callers are expected to check m_bPresent before relying on the values beside it.
 */
#pragma once

// The camera parameter capability document: the image settings each video
// channel offers, with their bounds or options.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>
#include <vector>

namespace Corvane
{

class WhiteBalance
{
public:
    // The default argument makes this the default constructor as well, which the groups need in
    // order to be plain members of CameraParaChannelEntry. Because it is explicit, a string does
    // not turn into a record by accident.
    explicit WhiteBalance(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // Starts false and is left to the parse helpers: this class's own code never sets it. The same
    // holds for the flag of the other groups.
    bool m_bPresent = false;
    RangeElement m_WhiteBalanceMode;
    MinMaxElement m_WhiteBalanceModeRGain;
    MinMaxElement m_WhiteBalanceModeBGain;
};

class Exposure
{
public:
    explicit Exposure(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_ExposureMode;
    RangeElement m_ExposureSet;
    // The odd capitalisation follows the XML element name, as member names do throughout this
    // header.
    MinMaxElement m_exposureUSERSET;
    MinMaxElement m_ExposureTarget;
};

class GammaCorrection
{
public:
    explicit GammaCorrection(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_GammaCorrectionEnabled;
    MinMaxElement m_GammaCorrectionLevel;
};

class WDR
{
public:
    explicit WDR(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_WDREnabled;
    // Level 1 has the type that admits either form, while level 2 is a MinMaxElement, so code that
    // handles both levels cannot treat them alike.
    MinMaxOrRangeElement m_WDRLevel1;
    MinMaxElement m_WDRLevel2;
    MinMaxElement m_WDRContrastLevel;
};

class SwitchSchedule
{
public:
    explicit SwitchSchedule(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_SwitchScheduleEnabled;
    RangeElement m_DayToNightFilterLevel;
    RangeElement m_NightToDayFilterLevel;
    MinMaxOrRangeElement m_DayNightFilterTime;
    MinMaxOrRangeElement m_NightDayFilterTime;
};

class DayNightFilter
{
public:
    explicit DayNightFilter(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_DayNightFilterType;
    // A whole record with its own m_bPresent, so the filter type can be present while the schedule
    // is not.
    SwitchSchedule m_SwitchSchedule;
};

class Backlight
{
public:
    explicit Backlight(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_BacklightMode;
    MinMaxOrRangeElement m_BacklightLevel;
};

class LowLightLimit
{
public:
    explicit LowLightLimit(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_LowLightLimitEnabled;
    RangeElement m_LowLightLimitLevel;
};

class ImageStabilize
{
public:
    explicit ImageStabilize(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_ImageStabilizeLevel;
};

class DigitalNoiseReduction
{
public:
    explicit DigitalNoiseReduction(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_DigitalNoiseReductionEnable;
    MinMaxOrRangeElement m_DigitalNoiseReductionLevel;
    MinMaxElement m_DigitalNoiseSpectralLevel;
    MinMaxElement m_DigitalNoiseTemporalLevel;
};

class Dehaze
{
public:
    explicit Dehaze(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Holds bare integers, unlike the enable members of other groups, which are RangeElement
    // objects.
    std::vector<int> m_DehazeEnable;
};

class AutoFocusMode
{
public:
    explicit AutoFocusMode(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_FocusModeSet;
    RangeElement m_AFModeChoose;
    RangeElement m_MinFocusDistance;
    RangeElement m_ZoomSpeedLevel;
    RangeElement m_FocusSpeedLevel;
};

class AutoExposureMode
{
public:
    explicit AutoExposureMode(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // Separate from Exposure::m_ExposureSet: both are filled from an element called ExposureSet,
    // but each from its own group.
    RangeElement m_ExposureSet;
    RangeElement m_IrisSet;
    RangeElement m_ShutterSet;
    MinMaxOrRangeElement m_GainSet;
    MinMaxElement m_GainLimit;
    MinMaxOrRangeElement m_ExposureComp;
};

class ZoomPara
{
public:
    explicit ZoomPara(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_ZoomDisplay;
    MinMaxOrRangeElement m_ZoomLimit;
    // The channel entry has an m_DigitalZoom too, of type RangeElement. This one is filled only
    // from inside ZoomPara.
    MinMaxOrRangeElement m_DigitalZoom;
};

class SnapExposure
{
public:
    explicit SnapExposure(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_SnapMode;
    MinMaxElement m_SnapGain1;
    MinMaxElement m_SnapGain2;
};

class DynamicContrast
{
public:
    explicit DynamicContrast(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    MinMaxElement m_DynamicContrastLevel;
};

// One channel's settings.
class CameraParaChannelEntry
{
public:
    explicit CameraParaChannelEntry(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    // The initial 1 is what an entry carries as long as no ChannelNumber has been read, so 1 does
    // not prove that the document named channel 1.
    unsigned int m_ChannelNumber = 1;
    RangeElement m_PowerLineFrequencyMode;
    WhiteBalance m_WhiteBalance;
    Exposure m_Exposure;
    RangeElement m_IrisMode;
    MinMaxElement m_AutoApertureLevel;
    MinMaxElement m_GainLevel;
    MinMaxElement m_BrightnessLevel;
    MinMaxElement m_ContrastLevel;
    MinMaxOrRangeElement m_SharpnessLevel;
    MinMaxElement m_HorizonAperture;
    MinMaxElement m_VerticalAperture;
    MinMaxElement m_ChromaSuppress;
    // Declared after the apertures and chroma suppression but read before them; the reading order
    // is set by EntryTable, not by this list.
    MinMaxElement m_SaturationLevel;
    MinMaxElement m_HueLevel;
    GammaCorrection m_GammaCorrection;
    WDR m_WDR;
    DayNightFilter m_DayNightFilter;
    Backlight m_Backlight;
    LowLightLimit m_LowLightLimit;
    ImageStabilize m_ImageStabilize;
    RangeElement m_CameraIRCorrection;
    // This flag and the three after it become true only through a Range child that reads 1. False
    // therefore covers both "not supported" and "not mentioned".
    bool m_HighSensitivitySupport = false;
    bool m_InitializeLensSupport = false;
    bool m_CameraResetSupport = false;
    bool m_CameraRestoreSupport = false;
    RangeElement m_Mirror;
    RangeElement m_EPTZ;
    RangeElement m_LOCALOUTPUT;
    DigitalNoiseReduction m_DigitalNoiseReduction;
    RangeElement m_SceneMode;
    RangeElement m_ColorRange;
    RangeElement m_DigitalZoom;
    RangeElement m_DeadPixelDetect;
    RangeElement m_LINEENCODE;
    // Unlike the support flags, this is taken from the element's own text and is overwritten on
    // each reading.
    bool m_OnepushFocus = false;
    Dehaze m_Dehaze;
    RangeElement m_DimmerMode;
    RangeElement m_PaletteMode;
    RangeElement m_EnhancedMode;
    RangeElement m_FilterSwitch;
    MinMaxElement m_FocusSpeed;
    MinMaxElement m_AutoCompensationInterval;
    AutoFocusMode m_AutoFocusMode;
    AutoExposureMode m_AutoExposureMode;
    ZoomPara m_ZoomPara;
    SnapExposure m_SnapExposure;
    DynamicContrast m_DynamicContrast;
};

// The whole document (ability types 9 and 5).
class CameraPara
{
public:
    explicit CameraPara(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    // Goes with the list below: it is set when parsing has left at least one entry there.
    bool m_bPresent = false;
    // A position in this vector is not a channel number. Search by m_ChannelNumber, since a
    // document may describe only some channels. The single form adds at most one entry.
    std::vector<CameraParaChannelEntry> m_ChannelEntryList;
};

} // namespace Corvane
