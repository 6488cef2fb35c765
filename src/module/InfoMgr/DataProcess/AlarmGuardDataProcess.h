// Gateway of the devices and NVRs armed for alarm upload (TInfo_AlarmGuard).
#pragma once

#include <vector>

namespace Corvane {

// One armed device (DeviceLSH set) or NVR (NVRLSH set); no key column.
struct tagAlarmGuardData
{
    int DeviceLSH;
    int NVRLSH;
    int DecoderLSH;

    // All -1.
    tagAlarmGuardData();
};

class CAlarmGuardDataProcess
{
public:
    static void Select(std::vector<tagAlarmGuardData>& vecData);
    // Duplicates are not tested.
    static void InsertInto(const tagAlarmGuardData& data);
    // Deletes every row equal to the record in all three columns.
    static void Delete(const tagAlarmGuardData& data);
};

} // namespace Corvane
