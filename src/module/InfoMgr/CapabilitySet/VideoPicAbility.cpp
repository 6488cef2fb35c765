/*
 * Turns the XML text of a video picture capability document into nested records. For each record
 * shape a function holds a table of steps that pair an element name with a field; the records'
 * Parse methods pass their table to ParseRecord, and the outermost one goes through ParseDocument
 * with its root name. Records of equal shape share one table template instead of repeating the
 * element names. The date formats of the on-screen display are the exception to plain field
 * reading: a step defined here translates the device's texts into codes. To read a further
 * element, add a field to the record and a step to its table.
 */
#include "module/InfoMgr/CapabilitySet/VideoPicAbility.h"

#include "module/InfoMgr/CapabilitySet/CapabilityParse.h"

namespace Corvane
{

using namespace CapabilityParse;

namespace
{

// Date formats of the on-screen display as the device names them, and the
// codes the client keeps for them.
const struct
{
    // Compared as a whole and with case, so a text that differs from the device's in one character
    // counts as unknown.
    const char* szText;
    const char* szCode;
} kOSDTypes[] = {
    {"xxxx-xx-xxYMD", "0"},
    {"xx-xx-xxxxMDY", "1"},
    {"xxxxYxxMxxD", "2"},
    {"xxMxxDxxxxY", "3"},
    {"xx-xx-xxxxDMY", "4"},
    {"xxDxxMxxxxY", "5"},
};

// Unknown formats are dropped; the codes are added to those read before.
Step<OSD> OSDTypes(const char* szName)
{
    // Runs when the table is applied, long after OSDTypes has returned, which is why the name
    // pointer is captured by value. It writes two levels at once: the code list and the presence
    // flag of the OSD record around it.
    return [=](OSD& rec, CMarkup& xml) {
        if (!xml.FindElem(szName))
        {
            // A missing element leaves the codes and both flags as they were.
            return;
        }
        // Used only as a splitter for the attribute text; the record itself receives codes, not
        // these texts.
        const OptElement texts(xml.x_GetAttrib("opt"));
        for (const std::string& strText : texts.m_Opt)
        {
            for (const auto& type : kOSDTypes)
            {
                if (strText == type.szText)
                {
                    // The order of the codes follows the device's list, not the table above. For
                    // the texts "xx-xx-xxxxDMY", an unknown one and "xxxx-xx-xxYMD", the codes "4"
                    // and "0" are added, in that order.
                    rec.m_OSDType.m_Opt.push_back(type.szCode);
                    // Each text stands in the table once, so nothing more can match.
                    break;
                }
            }
        }
        // Tested after the loop, so that a list made up of unknown formats alone does not mark a
        // new record as present.
        if (!rec.m_OSDType.m_Opt.empty())
        {
            rec.m_OSDType.m_bPresent = true;
            rec.m_bPresent = true;
        }
    };
}

// Numbers and the "enabled" word of this document are read from the
// element's inner markup as written. Channel name and week share one shape.
template <class R>
const Table<R>& EnabledTable()
{
    // Each record type gets a table of its own from this template, built on the first call and
    // kept for the program's life. R needs a bool member named m_enabled, or the instantiation
    // does not compile.
    static const Table<R> table = {
        TrueText("enabled", &R::m_enabled, From::Content),
    };
    return table;
}

const Table<OSD>& OSDTable()
{
    using R = OSD;
    // The date formats take no member pointer here because their step names its target fields
    // itself.
    static const Table<R> table = {
        Child("ChannelName", &R::m_ChannelName),
        Child("Week", &R::m_Week),
        OSDTypes("OSDType"),
        OptAttr("OSDAttrib", &R::m_OSDAttrib),
        OptAttr("OSDHourType", &R::m_OSDHourType),
        OptAttr("FontSize", &R::m_FontSize),
    };
    return table;
}

// The motion grids of both video standards share one shape.
template <class R>
const Table<R>& VideoFormatTable()
{
    // Both grid records must keep these two member names; renaming a field in one of them breaks
    // the shared template.
    static const Table<R> table = {
        Count("rowGranularity", &R::m_rowGranularity, Mark::Yes, From::Content),
        Count("columnGranularity", &R::m_columnGranularity, Mark::Yes, From::Content),
    };
    return table;
}

const Table<Grid>& GridTable()
{
    // The P and N grids are stored side by side, so a document that describes both fills both.
    static const Table<Grid> table = {
        Child("VideoFormatP", &Grid::m_VideoFormatP),
        Child("VideoFormatN", &Grid::m_VideoFormatN),
    };
    return table;
}

const Table<MotionDetection>& MotionTable()
{
    using R = MotionDetection;
    // The grid is a record inside this one with a table of its own; the other entries fill fields
    // of this record directly.
    static const Table<R> table = {
        OptAttr("regionType", &R::m_regionType),
        Child("Grid", &R::m_Grid),
        MinMaxAttr("sensitivityLevel", &R::m_sensitivityLevel, Mark::Yes),
        Count("alarmTime", &R::m_alarmTime, Mark::Yes, From::Content),
        OptAttr("alarmHandleType", &R::m_alarmHandleType),
        OptAttr("trigAlarmOut", &R::m_trigAlarmOut),
        OptAttr("trigRecordChan", &R::m_trigRecordChan),
    };
    return table;
}

const Table<VILostDetection>& VILostTable()
{
    using R = VILostDetection;
    static const Table<R> table = {
        Count("alarmTime", &R::m_alarmTime, Mark::Yes, From::Content),
        OptAttr("alarmHandleType", &R::m_alarmHandleType),
        OptAttr("trigAlarmOut", &R::m_trigAlarmOut),
    };
    return table;
}

// The area limits of both video standards share one shape.
template <class R>
const Table<R>& AreaLimitTable()
{
    // Written for PAL and NTSC, which are separate types only so that an area can hold one of
    // each.
    static const Table<R> table = {
        MinMaxAttr("AreaX", &R::m_AreaX, Mark::Yes),
        MinMaxAttr("AreaY", &R::m_AreaY, Mark::Yes),
    };
    return table;
}

// Tamper and privacy areas share one shape.
template <class R>
const Table<R>& AreaTable()
{
    // PAL and NTSC here are the same record types for tamper and privacy areas, so a change to
    // their table affects both kinds of area.
    static const Table<R> table = {
        Count("id", &R::m_id, Mark::Yes, From::Content),
        Child("PAL", &R::m_PAL),
        Child("NTSC", &R::m_NTSC),
    };
    return table;
}

const Table<HideDetection>& HideTable()
{
    using R = HideDetection;
    // The number of areas is read from its own element and is not compared with the area that is
    // stored beside it.
    static const Table<R> table = {
        Count("HideAreaNum", &R::m_HideAreaNum, Mark::Yes, From::Content),
        Child("HideArea", &R::m_HideArea),
        OptAttr("sensitivity", &R::m_sensitivity),
        Count("alarmTime", &R::m_alarmTime, Mark::Yes, From::Content),
        OptAttr("alarmHandleType", &R::m_alarmHandleType),
        OptAttr("trigAlarmOut", &R::m_trigAlarmOut),
    };
    return table;
}

const Table<PrivacyMask>& PrivacyMaskTable()
{
    using R = PrivacyMask;
    // Same pattern as the tamper table: a stated number of areas plus a single area record.
    static const Table<R> table = {
        Count("PrivacyMaskAreaNum", &R::m_PrivacyMaskAreaNum, Mark::Yes, From::Content),
        Child("PrivacyMaskArea", &R::m_PrivacyMaskArea),
    };
    return table;
}

const Table<VideoInputEffect>& EffectTable()
{
    using R = VideoInputEffect;
    // The mode is a list of options, while the six picture adjustments are ranges with a lower and
    // an upper limit.
    static const Table<R> table = {
        OptAttr("mode", &R::m_mode),
        MinMaxAttr("bright", &R::m_bright, Mark::Yes),
        MinMaxAttr("contrast", &R::m_contrast, Mark::Yes),
        MinMaxAttr("saturation", &R::m_saturation, Mark::Yes),
        MinMaxAttr("hue", &R::m_hue, Mark::Yes),
        MinMaxAttr("sharpness", &R::m_sharpness, Mark::Yes),
        MinMaxAttr("denoising", &R::m_denoising, Mark::Yes),
    };
    return table;
}

const Table<VideoPicAbility>& VideoPicTable()
{
    using R = VideoPicAbility;
    // Top of the tree: apart from the channel number each entry leads to a record that has its own
    // table in this file.
    static const Table<R> table = {
        Count("channelNO", &R::m_channelNO, Mark::Yes, From::Content),
        Child("OSD", &R::m_OSD),
        Child("MotionDetection", &R::m_MotionDetection),
        Child("VILostDetection", &R::m_VILostDetection),
        Child("HideDetection", &R::m_HideDetection),
        Child("PrivacyMask", &R::m_PrivacyMask),
        Child("VideoInputEffect", &R::m_VideoInputEffect),
    };
    return table;
}

} // namespace

ChannelName::ChannelName(const std::string& strXml)
{
    // Here and in the constructors below, member initialisers run before Parse, so a field that no
    // step fills keeps the default given in the class.
    Parse(strXml);
}

void ChannelName::Parse(const std::string& strXml)
{
    // The template argument must be the record's own type, since the table's member pointers
    // belong to that type.
    ParseRecord(*this, strXml, EnabledTable<ChannelName>());
}

Week::Week(const std::string& strXml)
{
    Parse(strXml);
}

void Week::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EnabledTable<Week>());
}

OSD::OSD(const std::string& strXml)
{
    Parse(strXml);
}

void OSD::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, OSDTable());
}

VideoFormatP::VideoFormatP(const std::string& strXml)
{
    Parse(strXml);
}

void VideoFormatP::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VideoFormatTable<VideoFormatP>());
}

VideoFormatN::VideoFormatN(const std::string& strXml)
{
    Parse(strXml);
}

void VideoFormatN::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VideoFormatTable<VideoFormatN>());
}

Grid::Grid(const std::string& strXml)
{
    Parse(strXml);
}

void Grid::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, GridTable());
}

MotionDetection::MotionDetection(const std::string& strXml)
{
    Parse(strXml);
}

void MotionDetection::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, MotionTable());
}

VILostDetection::VILostDetection(const std::string& strXml)
{
    Parse(strXml);
}

void VILostDetection::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, VILostTable());
}

PAL::PAL(const std::string& strXml)
{
    Parse(strXml);
}

void PAL::Parse(const std::string& strXml)
{
    // The same limits table serves this record wherever it is nested, in a tamper area or in a
    // privacy area.
    ParseRecord(*this, strXml, AreaLimitTable<PAL>());
}

NTSC::NTSC(const std::string& strXml)
{
    Parse(strXml);
}

void NTSC::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, AreaLimitTable<NTSC>());
}

HideArea::HideArea(const std::string& strXml)
{
    Parse(strXml);
}

void HideArea::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, AreaTable<HideArea>());
}

HideDetection::HideDetection(const std::string& strXml)
{
    Parse(strXml);
}

void HideDetection::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, HideTable());
}

PrivacyMaskArea::PrivacyMaskArea(const std::string& strXml)
{
    Parse(strXml);
}

void PrivacyMaskArea::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, AreaTable<PrivacyMaskArea>());
}

PrivacyMask::PrivacyMask(const std::string& strXml)
{
    Parse(strXml);
}

void PrivacyMask::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, PrivacyMaskTable());
}

VideoInputEffect::VideoInputEffect(const std::string& strXml)
{
    Parse(strXml);
}

void VideoInputEffect::Parse(const std::string& strXml)
{
    ParseRecord(*this, strXml, EffectTable());
}

VideoPicAbility::VideoPicAbility(const std::string& strXml)
{
    Parse(strXml);
}

void VideoPicAbility::Parse(const std::string& strXml)
{
    // Unlike the nested records, the outermost one names its root element, so the text handed in
    // is the whole document.
    ParseDocument(*this, strXml, "VideoPicAbility", VideoPicTable());
}

} // namespace Corvane
