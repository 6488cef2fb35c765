/*
 * Packs integers into byte arrays and reads them back, deletes the picture folders of devices, and
 * positions a pop-up next to its anchor. The three jobs share no state. The readers check the
 * array size before they touch a byte, and the picture functions expect that a device may
 * disappear while they work on it.
 */
#include "ui/BusinessRelated/DragPayload.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <vector>

#include "module/InfoMgr/DeviceMgr/ChannelPicture.h"
#include "module/InfoMgr/DeviceMgr/Device.h"
#include "module/InfoMgr/DeviceMgr/DeviceMgr.h"
#include "module/Log/LogService.h"
#include "module/Public/Singleton.h"

using namespace Corvane;

namespace {

// Starts at the highest byte and shifts it up as lower ones follow: 2C 01 00 00 gives 0x12C, which
// is 300. The uint8_t cast stops bytes from 0x80 up from being sign-extended. The caller must have
// checked that four bytes exist from the offset on.
int ReadInt(const QByteArray& array, int nOffset)
{
    uint32_t u = 0;
    for (int k = 3; k >= 0; --k)
        u = (u << 8) | static_cast<uint8_t>(array.at(nOffset + k));
    return static_cast<int>(u);
}

} // namespace

void ConvertIntToArray(int nValue, QByteArray& array)
{
    // Byte k is the low eight bits of the value divided by 256^k, the
    // division truncating toward zero.
    int nRest = nValue;
    // For 300 the bytes are 44, 1, 0, 0: 300 & 0xFF is 44, and 300 / 256 leaves 1.
    for (int k = 0; k < 4; ++k)
    {
        array.append(static_cast<char>(static_cast<unsigned int>(nRest) & 0xFFu));
        nRest /= 256;
    }
}

void ConvertArrayToInt(QByteArray& array, int& nValue)
{
    if (array.size() == 4)
        nValue = ReadInt(array, 0);
}

void ConvertIntToArray(int nFirst, int nSecond, QByteArray& array)
{
    // Unlike the one-value form, this replaces the old content. (5, -1) gives four bytes, which
    // read back as 5 and -1.
    array.clear();
    if (nFirst >= 0)
        ConvertIntToArray(nFirst, array);
    if (nSecond >= 0)
        ConvertIntToArray(nSecond, array);
}

void ConvertArrayToInt(QByteArray& array, int& nFirst, int& nSecond)
{
    nFirst = -1;
    nSecond = -1;
    if (array.size() >= 4)
        nFirst = ReadInt(array, 0);
    if (array.size() >= 8)
        nSecond = ReadInt(array, 4);
}

void ClearAllChannelsPics()
{
    std::vector<CHandle<CDevice>> vDevices;
    CSingleton<CDeviceMgr>::Instance()->GetAllDevices(vDevices);
    for (const CHandle<CDevice>& hDevice : vDevices)
    {
        if (hDevice.IsEmpty())
            continue;
        // A device can go after the list was taken, and its handle then throws. Catching inside
        // the loop lets the remaining devices still be handled.
        try
        {
            CChanelPicture::DeleteDir(hDevice->GetLSH());
        }
        catch (const CHandleException& e)
        {
            CORVANE_LOG(LOG_LEVEL_DBG, "device gone before its pictures: %s", e.what());
        }
    }
}

void ClearDeviceChannelPics(const CHandle<CDevice>& hDevice)
{
    if (hDevice.IsEmpty())
        return;
    try
    {
        hDevice->RefreshDevice();
        CChanelPicture::DeleteDir(hDevice->GetLSH());
    }
    catch (const CHandleException& e)
    {
        CORVANE_LOG(LOG_LEVEL_DBG, "device gone before its pictures: %s", e.what());
    }
}

void ClearDeviceChannelPics(int nIndex)
{
    // Tested before the cast, which would turn -1 into a huge index.
    if (nIndex < 0)
        return;
    const CHandle<CDevice> hDevice = CSingleton<CDeviceMgr>::Instance()->GetDevice(static_cast<unsigned int>(nIndex));
    ClearDeviceChannelPics(hDevice);
}

// Keeps a gap of 2 pixels on either side. On a 1920 screen, an anchor at 1700 of width 100 leaves
// 120, too little for a pop-up of 200 plus the gap, so x is 1498. With the anchor at 100, x is
// 202.
int SuitedPopupX(int nScreenWidth, int nAnchorX, int nAnchorWidth, int nPopupWidth)
{
    const int nRoom = nScreenWidth - nAnchorX - nAnchorWidth;
    if (nRoom < nPopupWidth + 2)
        return nAnchorX - nPopupWidth - 2;
    return nAnchorX + nAnchorWidth + 2;
}

void MoveWndAtSuitedPos(QWidget* pAnchor, QWidget* pPopup)
{
    if (!pPopup || !pAnchor)
        return;
    QScreen* pScreen = QGuiApplication::screenAt(pAnchor->mapToGlobal(QPoint(0, 0)));
    // screenAt gives null for a point outside every screen.
    if (!pScreen)
        pScreen = QGuiApplication::primaryScreen();
    const int nScreenWidth = pScreen ? pScreen->geometry().width() : 0;
    pPopup->move(SuitedPopupX(nScreenWidth, pAnchor->x(), pAnchor->width(), pPopup->width()), pAnchor->y());
}
