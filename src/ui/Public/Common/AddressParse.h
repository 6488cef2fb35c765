// Address syntax checks of typed network addresses; pure, any thread.
#pragma once

#include <QString>

namespace qCorvane {

// Four dotted decimal parts up to 255, the last not 0.
bool ParseIp4(const QString& strText);
// The address with each part's leading zeros removed ("010" is ten), as the
// device library must receive it; empty when ParseIp4 fails.
QString NormaliseIp4(const QString& strText);
bool IsAvailableIpv4(const QString& strText);
bool ParseIpv6(const QString& strText);
// Every part with three digits ("192.168.001.010"); empty when ParseIp4 fails.
QString IPToFullString(const QString& strText);
QString FullStringToIP(const QString& strText);
bool IsNetMask(const QString& strText);
bool ParseIpv4Multicast(const QString& strText);
bool ParseIpv6Multicast(const QString& strText);
bool IsMulticast(const QString& strText);
bool ParseMacAddress(const QString& strText);
QString ParseUrl(const QString& strText);

} // namespace qCorvane
