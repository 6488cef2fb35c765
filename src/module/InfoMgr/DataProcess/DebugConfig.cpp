/*
 * Reads debug switches from the "Debug" section of an XML file, over defaults that are all on.
 * CDebugConfig goes down from the root element and hands the inner text of each section to that
 * section's Parse, which loads it as a small document of its own. A switch whose element is not
 * found keeps its value, so a file need only name the switches it changes.
 */
#include "module/InfoMgr/DataProcess/DebugConfig.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/Log/LogService.h"
#include "module/Public/Utility.h"
#include "platform/kivo/Kivo.h"
#include "platform/markup/Markup.h"

namespace Corvane {

namespace {
// Finds the next element of that name after the last one found; a found
// element sets the switch to (its number != 0).
void ReadSwitch(CMarkup& xml, const char* pszName, bool& bSwitch)
{
    if (xml.FindElem(pszName))
        bSwitch = ConvertFromString<int>(xml.x_GetData()) != 0;
}

} // namespace

CPreviewDebugConfig::CPreviewDebugConfig() : m_bStream(true), m_bDecode(true), m_bDraw(true) {}

void CPreviewDebugConfig::Parse(const std::string& strContent)
{
    CMarkup xml;
    xml.SetDoc(strContent);
    // Each search goes on from the last hit, so the elements must stand in the order of these
    // calls. With "OnDecode" written before "OnStream", the first call moves past "OnDecode" and
    // the second leaves m_bDecode as it was.
    ReadSwitch(xml, "OnStream", m_bStream);
    ReadSwitch(xml, "OnDecode", m_bDecode);
    ReadSwitch(xml, "OnDraw", m_bDraw);
}

CAlarmDebugConfig::CAlarmDebugConfig() : m_bAlarm(true) {}

void CAlarmDebugConfig::Parse(const std::string& strContent)
{
    CMarkup xml;
    xml.SetDoc(strContent);
    ReadSwitch(xml, "OnAlarm", m_bAlarm);
}

CTemplateDebugConfig::CTemplateDebugConfig() : m_bTemp{true, true, true, true, true} {}

void CTemplateDebugConfig::Parse(const std::string& strContent)
{
    static const char* const kNames[5] = {"OnTemp1", "OnTemp2", "OnTemp3", "OnTemp4", "OnTemp5"};
    CMarkup xml;
    xml.SetDoc(strContent);
    for (int i = 0; i < 5; ++i)
        ReadSwitch(xml, kNames[i], m_bTemp[i]);
}

CDebugConfig::CDebugConfig()
{
    // The members are built before this body runs, so values from the file replace their defaults.
    Load(GetCurExeDir() + "Module.xml");
}

void CDebugConfig::Load(const std::string& strPath)
{
    CMarkup xml;
    xml.Load(strPath);
    if (!xml.FindElem("Module"))
    {
        Kivo_OutputDebug("[qz]Failed to load [%s]", strPath.c_str());
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz]Failed to load [%s]", strPath.c_str());
        return;
    }
    // FindElem searches one level only, so the position must move inside "Module" before "Debug"
    // can be found.
    xml.IntoElem();
    if (!xml.FindElem("Debug"))
    {
        Kivo_OutputDebug("[qz] [%s] no Debug configuration", strPath.c_str());
        CORVANE_LOG(LOG_LEVEL_DBG, "[qz] [%s] no Debug configuration", strPath.c_str());
        return;
    }
    Kivo_OutputDebug("[qz]Load [%s] successful", strPath.c_str());
    CORVANE_LOG(LOG_LEVEL_DBG, "[qz]Load [%s] successful", strPath.c_str());
    xml.IntoElem();
    // The sections are also searched forward: "Preview", then "Alarm", then "Template".
    if (xml.FindElem("Preview"))
        m_preview.Parse(xml.x_GetElemContent());
    if (xml.FindElem("Alarm"))
        m_alarm.Parse(xml.x_GetElemContent());
    if (xml.FindElem("Template"))
        m_template.Parse(xml.x_GetElemContent());
}

} // namespace Corvane
