// "CustomizeTool.xml" beside the program: Base64 values by key that rebrand
// the client (window title, version text) without a rebuild. Read once at
// construction (under the singleton's lock), read-only afterwards.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

class CCustomConfigMgr
{
public:
    enum CustomKey
    {
        CUSTOM_NONE = 0,
        CUSTOM_LOGOCHNETU = 1,
        CUSTOM_EYE = 2,
        CUSTOM_ABOUTICON = 3,
        CUSTOM_APPNAME = 4,
        CUSTOM_VERSION = 5,
        CUSTOM_HELPDOC = 6,
        CUSTOM_MAXUSERS = 7,
        CUSTOM_MAXGROUPS = 8,
        CUSTOM_MAXGROUPSTREAMS = 9,
        CUSTOM_MAXSTREAMS = 10,
        CUSTOM_MAXMEDIAS = 11,
        CUSTOM_MAXRECVANES = 12,
        CUSTOM_MAXDECODES = 13,
        CUSTOM_MAXENCODES = 14,
        CUSTOM_MAXMEMRY = 15,
        CUSTOM_MAXROADTRAFFICDEVICE = 16
    };

    // Loads "CustomizeTool.xml" of the program folder.
    CCustomConfigMgr();
    virtual ~CCustomConfigMgr() = default;

    // Stores the decoded value of every known key (later elements win;
    // empty and "0" values are skipped). False when the file cannot be
    // opened or parsed.
    bool LoadCustomXml(const QString& strPath);
    // The number of a known key name (exact case), 0 otherwise.
    int GetCustomKey(const QString& strName) const;
    // The decoded bytes, or an invalid QVariant when not customised.
    QVariant GetCustomValue(int nKey) const;

    // Drops every value (tests load several files into one process).
    void Clear() { m_mapValues.clear(); }

private:
    QMap<QString, int> m_mapNames;
    QMap<int, QVariant> m_mapValues;
};
