/*
 * Turns the camera parameter XML of a device into nested records. Each record class below
 * CameraPara has a static table of steps, and its Parse hands the object, the text and that table
 * to ParseRecord. CameraPara sits on top and has no table: it moves a CMarkup cursor by hand,
 * accepts either a list of channels or one channel's settings placed directly in the root, and
 * leaves the reading of a channel to CameraParaChannelEntry. The tables hold element names and
 * member pointers but no record data, so one table serves all objects of its class.
 */
#include "module/InfoMgr/CapabilitySet/CameraPara.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// A support element holds a "Range" child; only a reading of exactly 1 says
// the function is there.
Step<CameraParaChannelEntry> Support(const char* szName, bool CameraParaChannelEntry::*pMember)
{
    // The closure copies the szName pointer, not the characters, and lives as long as the static
    // table that stores it, so the text must last equally long, as the literals in EntryTable do.
    // FindElem searches forward from the cursor's current place, and nothing here moves the cursor
    // back first.
    return [=](CameraParaChannelEntry& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            xml.IntoElem();
            // A missing Range and a Range that reads 0 end alike: neither flag is touched, and the
            // member keeps the false it got in the header.
            if (xml.FindElem("Range") && ToInt(xml.x_GetData()) == 1)
            {
                // This step writes true and never false, so unlike OnePush it cannot take back a
                // flag that was set earlier.
                rec.*pMember = true;
                rec.m_bPresent = true;
            }
            // Puts the cursor back on the support element, whether or not Range was found. Without
            // it the next step would look for its name among this element's children instead of
            // its siblings.
            xml.OutOfElem();
        }
    };
}

// One-push focus is assigned each time it is found, so it can turn false.
Step<CameraParaChannelEntry> OnePush(const char* szName, bool CameraParaChannelEntry::*pMember)
{
    // The value is the element's own text here, so there is no Range child to enter and no cursor
    // level to restore. An element that is not found leaves the member as it was.
    return [=](CameraParaChannelEntry& rec, CMarkup& xml) {
        if (xml.FindElem(szName))
        {
            // A reading of 1 gives true; 0 or 2 gives false, even over an earlier true.
            rec.*pMember = ToInt(xml.x_GetData()) == 1;
            // MarkIf is given the value just stored, so an element that reads 0 is no reason to
            // count the channel as present.
            MarkIf(rec, rec.*pMember);
        }
    };
}

// The table is a function-local static: it is built on the first call, exactly once even when
// several threads arrive together, and then shared by reference until the program ends. The other
// table functions follow the same pattern, with R as a short name for the record type so that the
// member pointers stay readable.
const Table<WhiteBalance>& WhiteBalanceTable()
{
    using R = WhiteBalance;
    static const Table<R> table = {
        Child("WhiteBalanceMode", &R::m_WhiteBalanceMode),
        Child("WhiteBalanceModeRGain", &R::m_WhiteBalanceModeRGain),
        Child("WhiteBalanceModeBGain", &R::m_WhiteBalanceModeBGain),
    };
    return table;
}

const Table<Exposure>& ExposureTable()
{
    using R = Exposure;
    // XML names are case-sensitive, so exposureUSERSET has to keep its lower-case first letter
    // while its neighbours start with a capital.
    static const Table<R> table = {
        Child("ExposureMode", &R::m_ExposureMode),
        Child("ExposureSet", &R::m_ExposureSet),
        Child("exposureUSERSET", &R::m_exposureUSERSET),
        Child("ExposureTarget", &R::m_ExposureTarget),
    };
    return table;
}

const Table<GammaCorrection>& GammaCorrectionTable()
{
    using R = GammaCorrection;
    static const Table<R> table = {
        Child("GammaCorrectionEnabled", &R::m_GammaCorrectionEnabled),
        Child("GammaCorrectionLevel", &R::m_GammaCorrectionLevel),
    };
    return table;
}

const Table<WDR>& WDRTable()
{
    using R = WDR;
    // WDRLevel1 has a different element type from the other two levels, yet the step is written
    // the same way, because Child works from the type of the member it is given.
    static const Table<R> table = {
        Child("WDREnabled", &R::m_WDREnabled),
        Child("WDRLevel1", &R::m_WDRLevel1),
        Child("WDRLevel2", &R::m_WDRLevel2),
        Child("WDRContrastLevel", &R::m_WDRContrastLevel),
    };
    return table;
}

const Table<SwitchSchedule>& SwitchScheduleTable()
{
    using R = SwitchSchedule;
    // The two level names contain "To" and the two time names do not. The strings must match the
    // document, so do not align their spelling.
    static const Table<R> table = {
        Child("SwitchScheduleEnabled", &R::m_SwitchScheduleEnabled),
        Child("DayToNightFilterLevel", &R::m_DayToNightFilterLevel),
        Child("NightToDayFilterLevel", &R::m_NightToDayFilterLevel),
        Child("DayNightFilterTime", &R::m_DayNightFilterTime),
        Child("NightDayFilterTime", &R::m_NightDayFilterTime),
    };
    return table;
}

const Table<DayNightFilter>& DayNightFilterTable()
{
    using R = DayNightFilter;
    // SwitchSchedule is a record class with a table of its own, so this step nests one record in
    // another. Child takes its member pointer just as it takes that of a plain element.
    static const Table<R> table = {
        Child("DayNightFilterType", &R::m_DayNightFilterType),
        Child("SwitchSchedule", &R::m_SwitchSchedule),
    };
    return table;
}

const Table<Backlight>& BacklightTable()
{
    using R = Backlight;
    static const Table<R> table = {
        Child("BacklightMode", &R::m_BacklightMode),
        Child("BacklightLevel", &R::m_BacklightLevel),
    };
    return table;
}

const Table<LowLightLimit>& LowLightLimitTable()
{
    using R = LowLightLimit;
    static const Table<R> table = {
        Child("LowLightLimitEnabled", &R::m_LowLightLimitEnabled),
        Child("LowLightLimitLevel", &R::m_LowLightLimitLevel),
    };
    return table;
}

const Table<ImageStabilize>& ImageStabilizeTable()
{
    using R = ImageStabilize;
    static const Table<R> table = {
        Child("ImageStabilizeLevel", &R::m_ImageStabilizeLevel),
    };
    return table;
}

const Table<DigitalNoiseReduction>& DigitalNoiseReductionTable()
{
    using R = DigitalNoiseReduction;
    static const Table<R> table = {
        Child("DigitalNoiseReductionEnable", &R::m_DigitalNoiseReductionEnable),
        Child("DigitalNoiseReductionLevel", &R::m_DigitalNoiseReductionLevel),
        Child("DigitalNoiseSpectralLevel", &R::m_DigitalNoiseSpectralLevel),
        Child("DigitalNoiseTemporalLevel", &R::m_DigitalNoiseTemporalLevel),
    };
    return table;
}

const Table<Dehaze>& DehazeTable()
{
    using R = Dehaze;
    // The only table that uses IntList: the member is a bare vector of numbers, not an element
    // object like those filled through Child.
    static const Table<R> table = {
        IntList("DehazeEnable", &R::m_DehazeEnable, From::Data),
    };
    return table;
}

const Table<AutoFocusMode>& AutoFocusModeTable()
{
    using R = AutoFocusMode;
    // FocusSpeedLevel belongs to this group and is separate from FocusSpeed, which EntryTable
    // reads for the channel itself.
    static const Table<R> table = {
        Child("FocusModeSet", &R::m_FocusModeSet),
        Child("AFModeChoose", &R::m_AFModeChoose),
        Child("MinFocusDistance", &R::m_MinFocusDistance),
        Child("ZoomSpeedLevel", &R::m_ZoomSpeedLevel),
        Child("FocusSpeedLevel", &R::m_FocusSpeedLevel),
    };
    return table;
}

const Table<AutoExposureMode>& AutoExposureModeTable()
{
    using R = AutoExposureMode;
    // ExposureSet is also a name in ExposureTable. The two do not clash, since each table writes
    // only to members of its own class.
    static const Table<R> table = {
        Child("ExposureSet", &R::m_ExposureSet),
        Child("IrisSet", &R::m_IrisSet),
        Child("ShutterSet", &R::m_ShutterSet),
        Child("GainSet", &R::m_GainSet),
        Child("GainLimit", &R::m_GainLimit),
        Child("ExposureComp", &R::m_ExposureComp),
    };
    return table;
}

const Table<ZoomPara>& ZoomParaTable()
{
    using R = ZoomPara;
    // DigitalZoom is also read by EntryTable, there into a RangeElement and here into a
    // MinMaxOrRangeElement, so a change to one does not affect the other.
    static const Table<R> table = {
        Child("ZoomDisplay", &R::m_ZoomDisplay),
        Child("ZoomLimit", &R::m_ZoomLimit),
        Child("DigitalZoom", &R::m_DigitalZoom),
    };
    return table;
}

const Table<SnapExposure>& SnapExposureTable()
{
    using R = SnapExposure;
    static const Table<R> table = {
        Child("SnapMode", &R::m_SnapMode),
        Child("SnapGain1", &R::m_SnapGain1),
        Child("SnapGain2", &R::m_SnapGain2),
    };
    return table;
}

const Table<DynamicContrast>& DynamicContrastTable()
{
    using R = DynamicContrast;
    static const Table<R> table = {
        Child("DynamicContrastLevel", &R::m_DynamicContrastLevel),
    };
    return table;
}

// Saturation and hue are looked for straight after sharpness, before the
// apertures and chroma suppression.
const Table<CameraParaChannelEntry>& EntryTable()
{
    using R = CameraParaChannelEntry;
    // The order of these steps can matter, because FindElem only goes forward and neither Support
    // nor OnePush resets the cursor. A Support step that starts with the cursor already beyond its
    // element would miss it and leave the flag false. Place a new step with the document's element
    // order in mind, not the order of the members in the header.
    static const Table<R> table = {
        Count("ChannelNumber", &R::m_ChannelNumber, Mark::No),
        Child("PowerLineFrequencyMode", &R::m_PowerLineFrequencyMode),
        Child("WhiteBalance", &R::m_WhiteBalance),
        Child("Exposure", &R::m_Exposure),
        Child("IrisMode", &R::m_IrisMode),
        Child("AutoApertureLevel", &R::m_AutoApertureLevel),
        Child("GainLevel", &R::m_GainLevel),
        Child("BrightnessLevel", &R::m_BrightnessLevel),
        Child("ContrastLevel", &R::m_ContrastLevel),
        Child("SharpnessLevel", &R::m_SharpnessLevel),
        Child("SaturationLevel", &R::m_SaturationLevel),
        Child("HueLevel", &R::m_HueLevel),
        Child("HorizonAperture", &R::m_HorizonAperture),
        Child("VerticalAperture", &R::m_VerticalAperture),
        Child("ChromaSuppress", &R::m_ChromaSuppress),
        Child("GammaCorrection", &R::m_GammaCorrection),
        Child("WDR", &R::m_WDR),
        Child("DayNightFilter", &R::m_DayNightFilter),
        Child("Backlight", &R::m_Backlight),
        Child("LowLightLimit", &R::m_LowLightLimit),
        Child("ImageStabilize", &R::m_ImageStabilize),
        Child("CameraIRCorrection", &R::m_CameraIRCorrection),
        Support("HighSensitivitySupport", &R::m_HighSensitivitySupport),
        Support("InitializeLensSupport", &R::m_InitializeLensSupport),
        Support("CameraResetSupport", &R::m_CameraResetSupport),
        Support("CameraRestoreSupport", &R::m_CameraRestoreSupport),
        Child("Mirror", &R::m_Mirror),
        Child("EPTZ", &R::m_EPTZ),
        Child("LOCALOUTPUT", &R::m_LOCALOUTPUT),
        Child("DigitalNoiseReduction", &R::m_DigitalNoiseReduction),
        Child("SceneMode", &R::m_SceneMode),
        Child("ColorRange", &R::m_ColorRange),
        Child("DigitalZoom", &R::m_DigitalZoom),
        Child("DeadPixelDetect", &R::m_DeadPixelDetect),
        Child("LINEENCODE", &R::m_LINEENCODE),
        OnePush("OnepushFocus", &R::m_OnepushFocus),
        Child("Dehaze", &R::m_Dehaze),
        Child("DimmerMode", &R::m_DimmerMode),
        Child("PaletteMode", &R::m_PaletteMode),
        Child("EnhancedMode", &R::m_EnhancedMode),
        Child("FilterSwitch", &R::m_FilterSwitch),
        Child("FocusSpeed", &R::m_FocusSpeed),
        Child("AutoCompensationInterval", &R::m_AutoCompensationInterval),
        Child("AutoFocusMode", &R::m_AutoFocusMode),
        Child("AutoExposureMode", &R::m_AutoExposureMode),
        Child("ZoomPara", &R::m_ZoomPara),
        Child("SnapExposure", &R::m_SnapExposure),
        Child("DynamicContrast", &R::m_DynamicContrast),
    };
    return table;
}

} // namespace

// The member initialisers in the header run before this body, so Parse starts with the flag false
// and the elements in their default state. With the default argument, Parse still runs, on an
// empty text. The other record constructors work the same way.
WhiteBalance::WhiteBalance(const std::string& strXml)
{
    Parse(strXml);
}

// Results are written straight into this object and nothing is returned, so a caller learns from
// m_bPresent, not from Parse, whether anything was found.
void WhiteBalance::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WhiteBalanceTable());
}

Exposure::Exposure(const std::string& strXml)
{
    Parse(strXml);
}

void Exposure::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ExposureTable());
}

GammaCorrection::GammaCorrection(const std::string& strXml)
{
    Parse(strXml);
}

void GammaCorrection::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, GammaCorrectionTable());
}

WDR::WDR(const std::string& strXml)
{
    Parse(strXml);
}

void WDR::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, WDRTable());
}

SwitchSchedule::SwitchSchedule(const std::string& strXml)
{
    Parse(strXml);
}

void SwitchSchedule::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SwitchScheduleTable());
}

// The nested m_SwitchSchedule is constructed before this body and has by then gone through its own
// Parse with an empty text; the real text reaches it only through the SwitchSchedule step.
DayNightFilter::DayNightFilter(const std::string& strXml)
{
    Parse(strXml);
}

void DayNightFilter::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DayNightFilterTable());
}

Backlight::Backlight(const std::string& strXml)
{
    Parse(strXml);
}

void Backlight::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, BacklightTable());
}

LowLightLimit::LowLightLimit(const std::string& strXml)
{
    Parse(strXml);
}

void LowLightLimit::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, LowLightLimitTable());
}

ImageStabilize::ImageStabilize(const std::string& strXml)
{
    Parse(strXml);
}

void ImageStabilize::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ImageStabilizeTable());
}

DigitalNoiseReduction::DigitalNoiseReduction(const std::string& strXml)
{
    Parse(strXml);
}

void DigitalNoiseReduction::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DigitalNoiseReductionTable());
}

Dehaze::Dehaze(const std::string& strXml)
{
    Parse(strXml);
}

// The numbers go into m_DehazeEnable, so here an empty vector is the state of a record for which
// nothing was read.
void Dehaze::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DehazeTable());
}

AutoFocusMode::AutoFocusMode(const std::string& strXml)
{
    Parse(strXml);
}

void AutoFocusMode::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, AutoFocusModeTable());
}

AutoExposureMode::AutoExposureMode(const std::string& strXml)
{
    Parse(strXml);
}

void AutoExposureMode::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, AutoExposureModeTable());
}

ZoomPara::ZoomPara(const std::string& strXml)
{
    Parse(strXml);
}

void ZoomPara::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, ZoomParaTable());
}

SnapExposure::SnapExposure(const std::string& strXml)
{
    Parse(strXml);
}

void SnapExposure::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, SnapExposureTable());
}

DynamicContrast::DynamicContrast(const std::string& strXml)
{
    Parse(strXml);
}

void DynamicContrast::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, DynamicContrastTable());
}

// By the time this body runs, nested groups such as m_WhiteBalance and m_WDR have been
// default-constructed, each with a Parse of an empty text. Creating an entry is therefore more
// work than its one line suggests.
CameraParaChannelEntry::CameraParaChannelEntry(const std::string& strXml)
{
    Parse(strXml);
}

// The text has to be that of one channel. In the single form CameraPara passes what lies inside
// the root, without the root's own tags.
void CameraParaChannelEntry::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EntryTable());
}

CameraPara::CameraPara(const std::string& strXml)
{
    Parse(strXml);
}

// Chooses between two layouts by looking for ChannelList. A root that holds ChannelList goes to
// ReadEntries; a root that holds, say, ChannelNumber and WhiteBalance directly is read as one
// channel. The single form appends to the list without clearing it, so use a fresh object for each
// document.
void CameraPara::Parse(const std::string& strXml)
{
    // Empty text leaves the object untouched and avoids building a CMarkup, which is the path the
    // default constructor takes.
    if (strXml.empty())
    {
        return;
    }
    CMarkup xml(strXml);
    // A failed search leaves the cursor at the top level. The OutOfElem below depends on this: it
    // succeeds only if the root was entered here.
    if (xml.FindElem("CAMERAPARA"))
    {
        xml.IntoElem();
    }
    if (xml.FindElem("ChannelList"))
    {
        // The cursor stands on ChannelList, not inside it, when ReadEntries takes over.
        ReadEntries(xml, "ChannelEntry", m_ChannelEntryList, true, Keep::All);
        // The flag follows the list, so a ChannelList that yields no entry does not mark the
        // document. The return after it means the single form is not tried in that case.
        MarkIf(*this, !m_ChannelEntryList.empty());
        return;
    }
    // Single form: the root itself holds one channel's settings. Without a
    // root there is nothing to read.
    if (!xml.OutOfElem())
    {
        // Reached when CAMERAPARA was not found above, for instance with a different root or with
        // text that is not XML.
        return;
    }
    // OutOfElem has made the root the current element again, so this yields everything between its
    // tags, ready for the entry's table.
    const std::string strEntry = xml.x_GetElemContent();
    if (!strEntry.empty())
    {
        CameraParaChannelEntry entry(strEntry);
        // An entry in which nothing was recognised is dropped, so unrelated content leaves the
        // list empty and the document not present.
        if (entry.m_bPresent)
        {
            m_ChannelEntryList.push_back(entry);
            m_bPresent = true;
        }
    }
}

} // namespace Corvane
