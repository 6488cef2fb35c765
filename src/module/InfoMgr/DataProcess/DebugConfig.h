#pragma once

#include <string>

namespace Corvane {

// Debug switches of the live preview. All on by default.
class CPreviewDebugConfig
{
public:
    CPreviewDebugConfig();
    // Inner text of the "Preview" element: "OnStream", "OnDecode", "OnDraw".
    void Parse(const std::string& strContent);

    bool m_bStream;
    bool m_bDecode;
    bool m_bDraw;
};

// Debug switch of the alarm engine. On by default.
class CAlarmDebugConfig
{
public:
    CAlarmDebugConfig();
    // Inner text of the "Alarm" element: "OnAlarm".
    void Parse(const std::string& strContent);

    bool m_bAlarm;
};

// Five spare switches. All on by default.
class CTemplateDebugConfig
{
public:
    CTemplateDebugConfig();
    // Inner text of the "Template" element: "OnTemp1" to "OnTemp5".
    void Parse(const std::string& strContent);

    bool m_bTemp[5];
};

// The module debug switches, read once from "Module.xml" in the program
// folder. Reached through CSingleton<CDebugConfig>::Instance().
class CDebugConfig
{
public:
    // Every switch on, then the program folder's "Module.xml".
    CDebugConfig();
    // Reads the switches from the file; a missing or unsuitable file leaves
    // them as they are and logs one line.
    void Load(const std::string& strPath);

    CPreviewDebugConfig m_preview;
    CAlarmDebugConfig m_alarm;
    CTemplateDebugConfig m_template;
};

} // namespace Corvane
