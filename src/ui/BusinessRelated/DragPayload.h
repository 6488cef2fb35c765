// Integers carried by drag-and-drop MIME data (four little-endian bytes
// each), removal of cached channel thumbnails, and placing a pop-up beside
// the widget that opened it.
#pragma once

#include <QByteArray>

#include "module/Public/Handle.h"

class QWidget;

namespace Corvane {
class CDevice;
}

// Appends the value's four bytes.
void ConvertIntToArray(int nValue, QByteArray& array);
// Exactly four bytes: the value; otherwise the output is unchanged.
void ConvertArrayToInt(QByteArray& array, int& nValue);
// The first value's bytes then the second's; a negative value is left out.
void ConvertIntToArray(int nFirst, int nSecond, QByteArray& array);
// Both -1 first; then as many values as the array holds (extra bytes ignored).
void ConvertArrayToInt(QByteArray& array, int& nFirst, int& nSecond);

// Deletes the channel-picture folder of every usable device.
void ClearAllChannelsPics();
// Refreshes the device, then deletes its channel-picture folder.
void ClearDeviceChannelPics(const Corvane::CHandle<Corvane::CDevice>& hDevice);
void ClearDeviceChannelPics(int nIndex);

// Beside the anchor: right of it when the screen has room, else left.
void MoveWndAtSuitedPos(QWidget* pAnchor, QWidget* pPopup);
// The pop-up's x for an anchor on a screen of that width.
int SuitedPopupX(int nScreenWidth, int nAnchorX, int nAnchorWidth, int nPopupWidth);
