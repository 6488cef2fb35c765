#pragma once

// The RAID capability document: array levels, operations and limits.

#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include <string>

namespace Corvane
{

// Migration options per array level.
class MigrateArrayType
{
public:
    explicit MigrateArrayType(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_RAID0;
    RangeElement m_RAID1;
    RangeElement m_RAID10;
    RangeElement m_RAID1E;
    RangeElement m_RAID5;
    RangeElement m_RAID6;
    RangeElement m_RAID50;
    RangeElement m_JBOD;
    RangeElement m_RAID60;
};

// The whole document (ability type 7). The limits never mark it present.
class RAID
{
public:
    explicit RAID(const std::string& strXml = std::string());
    void Parse(const std::string& strXml);

    bool m_bPresent = false;
    RangeElement m_RaidType;
    RangeElement m_RaidAutoRebuild;
    RangeElement m_AdapterUpgrade;
    int m_MaxPdCount = 0;
    int m_MaxArrayCount = 0;
    int m_MaxVdCount = 0;
    int m_MaxCreateVdCount = 0;
    RangeElement m_SpareType;
    RangeElement m_RaidMode;
    RangeElement m_RebuildArray;
    RangeElement m_MigrateArray;
    MigrateArrayType m_MigrateArrayType;
    RangeElement m_ScanArray;
    RangeElement m_StopArray;
    RangeElement m_ArrayInitType;
    RangeElement m_VdInitType;
    int m_MinVdSize = 0;
};

} // namespace Corvane
