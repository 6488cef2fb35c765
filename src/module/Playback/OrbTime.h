// Local-time conversions between the seconds the playback engine counts in
// and the device library's broken-down time.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/orbnet/OrbNet.h"

namespace Corvane {

// A negative time or one the calendar cannot show gives the zero record.
inline ORBNET_TIME ToOrbTime(int32_t seconds)
{
    ORBNET_TIME out{};
    if (seconds < 0)
        return out;
    const time_t v = seconds;
    std::tm tm{};
    if (!localtime_r(&v, &tm))
        return out;
    out.dwYear = static_cast<uint32_t>(tm.tm_year + 1900);
    out.dwMonth = static_cast<uint32_t>(tm.tm_mon + 1);
    out.dwDay = static_cast<uint32_t>(tm.tm_mday);
    out.dwHour = static_cast<uint32_t>(tm.tm_hour);
    out.dwMinute = static_cast<uint32_t>(tm.tm_min);
    out.dwSecond = static_cast<uint32_t>(tm.tm_sec);
    return out;
}

// The daylight-saving state is left to the calendar.
inline int32_t FromOrbTime(const ORBNET_TIME& t)
{
    std::tm tm{};
    tm.tm_year = static_cast<int>(t.dwYear) - 1900;
    tm.tm_mon = static_cast<int>(t.dwMonth) - 1;
    tm.tm_mday = static_cast<int>(t.dwDay);
    tm.tm_hour = static_cast<int>(t.dwHour);
    tm.tm_min = static_cast<int>(t.dwMinute);
    tm.tm_sec = static_cast<int>(t.dwSecond);
    tm.tm_isdst = -1;
    return static_cast<int32_t>(std::mktime(&tm));
}

} // namespace Corvane
