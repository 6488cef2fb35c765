/*
 * Forwards fisheye requests to the Lumora player library and turns its answers into true or false.
 * A main port selects the decoded stream and a sub port one corrected view cut from it, so callers
 * obtain a sub port first and pass both numbers to the later calls. When the library refuses,
 * Failed stores that port's error for the caller to read; enabling, disabling and deleting a sub
 * port report the bare result instead. A call turned away by its own argument check never reaches
 * the library and leaves the stored error as it was.
 */
#include "module/PreviewEx/FishEyeCtrl.h"

#include <QDebug>

namespace Corvane
{

namespace
{

float ClampCoordinate(float f)
{
    if (f < 0.000001f)
        return 0.000001f;
    // Compared in double because 0.9999999999 would round to 1.0 as a float. The largest float
    // below 1 is about 0.99999994, so in effect this catches values from 1.0 up.
    if (static_cast<double>(f) > 0.9999999999)
        return 1.0f;
    return f;
}

// Works on a copy, so the caller's point keeps its own coordinates.
tagPTZParam Clamped(tagPTZParam p)
{
    p.fPTZPositionX = ClampCoordinate(p.fPTZPositionX);
    p.fPTZPositionY = ClampCoordinate(p.fPTZPositionY);
    return p;
}

} // namespace

// Returns false every time, so a caller can store the error and fail in one return statement. Call
// it right after the refused request and with the same port, since it asks the library for that
// port's last error.
bool CFishEyeCtrl::Failed(int lPort) const
{
    SetLastErrorCode(CErrorMgr::MAIN_PLAYBACK, CErrorMgr::SUB_PLAYER, Lumora_GetLastError(lPort));
    return false;
}

bool CFishEyeCtrl::FishEyeEnable(int lPort)
{
    if (Lumora_FEC_Enable(lPort))
        return true;
    qDebug() << "FishEyeEnable" << lPort << "failure " << Lumora_GetLastError(lPort);
    return false;
}

bool CFishEyeCtrl::FishEyeDisable(int lPort)
{
    if (Lumora_FEC_Disable(lPort))
        return true;
    qDebug() << "FishEyeDisable" << lPort << "failure " << Lumora_GetLastError(lPort);
    return false;
}

bool CFishEyeCtrl::FishEyeGetSubPort(int& lSubPort, int lPort, tagFECPlaceType ePlaceType,
                                     tagFECCorrectType eCorrectType)
{
    // On this early exit lSubPort keeps the caller's value.
    if (lPort <= 0)
        return false;
    if (Lumora_FEC_GetPort(lPort, &lSubPort, ePlaceType, eCorrectType))
        return true;
    qDebug() << "FishEyeGetSubPort" << lPort << " ERROR CODE : " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeDeleteSubPort(int lPort, int lSubPort)
{
    // Sub port 0 counts as none, so deleting before one was obtained fails without a library call.
    if (lPort <= 0 || lSubPort == 0)
        return false;
    return Lumora_FEC_DelPort(lPort, lSubPort) != 0;
}

bool CFishEyeCtrl::FishEyeSetParam(int lPort, int lSubPort, const tagFECParam& struParam)
{
    // Traced ahead of the check, so a call refused for its ports still shows in the debug output.
    qDebug() << "FishEyeSetParam" << lPort << lSubPort << struParam.fZoom;
    if (lPort <= 0 || lSubPort == 0)
        return false;
    if (Lumora_FEC_SetParam(lPort, lSubPort, &struParam))
        return true;
    qDebug() << "FishEyeSetParam"
             << " ERROR CODE : " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeGetParam(int lPort, int lSubPort, tagFECParam& struParam)
{
    if (lPort <= 0 || lSubPort == 0)
        return false;
    if (Lumora_FEC_GetParam(lPort, lSubPort, &struParam))
        return true;
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeSetWnd(int lPort, int lSubPort, void* hWnd)
{
    qDebug() << "FishEyeSetWnd" << lPort << lSubPort;
    if (lPort <= 0 || lSubPort == 0)
        return false;
    if (Lumora_FEC_SetWnd(lPort, lSubPort, hWnd))
        return true;
    qDebug() << "FishEyeSetWnd"
             << " error " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeScan(float& fX, float& fY, int lPort, int lSubPort, int iStep, tagFECPlaceType ePlaceType)
{
    if (lPort <= 0 || lSubPort == 0)
        return false;
    // The library writes the position straight into the caller's fX and fY; a refused port leaves
    // both untouched.
    if (Lumora_FEC_Scan(lPort, lSubPort, iStep, &fX, &fY, ePlaceType))
        return true;
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeCapture(int lPort, int lSubPort, int iPicType, const char* pszFilePath)
{
    if (lPort <= 0 || lSubPort == 0)
        return false;
    if (Lumora_FEC_Capture(lPort, lSubPort, iPicType, pszFilePath))
        return true;
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeSetPTZOutLineShowMode(int lPort, tagFECShowMode eMode)
{
    qDebug() << "FishEyeSetPTZOutLineShowMode" << lPort << static_cast<int>(eMode);
    if (lPort <= 0)
        return false;
    if (Lumora_FEC_SetPTZOutLineShowMode(lPort, eMode))
        return true;
    qDebug() << "FishEyeSetPTZOutLineShowMode"
             << "failure " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyePTZ2WindowEx(int lPort, int lSubPortA, int lSubPortB, tagPTZParam struOrigin,
                                       tagPTZParam struLast, tagPTZParam struCurrent, float& fX, float& fY)
{
    if (lPort <= 0)
        return false;
    struOrigin = Clamped(struOrigin);
    struLast = Clamped(struLast);
    struCurrent = Clamped(struCurrent);
    // Printed after clamping, so the trace shows the coordinates the library receives.
    qDebug() << "FishEyePTZ2WindowEx" << lPort << lSubPortA << lSubPortB << struOrigin.fPTZPositionX
             << struOrigin.fPTZPositionY << struLast.fPTZPositionX << struLast.fPTZPositionY
             << struCurrent.fPTZPositionX << struCurrent.fPTZPositionY;
    if (Lumora_FEC_PTZ2WindowEx(lPort, lSubPortA, lSubPortB, &struOrigin, &struLast, &struCurrent, &fX, &fY))
        return true;
    qDebug() << "FishEyePTZ2WindowEx"
             << " ERROR CODE : " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyePTZToWindow(float& fX, float& fY, int lPort, int lSubPortA, int lSubPortB,
                                      const tagPTZParam& struOrigin, const tagPTZParam& struLast,
                                      const tagPTZParam& struCurrent)
{
    qDebug() << "FishEyePTZToWindow" << lPort << lSubPortA << lSubPortB << struLast.fPTZPositionX
             << struLast.fPTZPositionY << struCurrent.fPTZPositionX << struCurrent.fPTZPositionY;
    // The caller's own points go to the library here, so a coordinate of 0 or above 1 arrives
    // exactly as given.
    if (Lumora_FEC_PTZ2WindowEx(lPort, lSubPortA, lSubPortB, &struOrigin, &struLast, &struCurrent, &fX, &fY))
        return true;
    qDebug() << "FishEyePTZToWindow"
             << " ERROR CODE : " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeGetCurrentPTZPort(int lPort, float fX, float fY, int& lSubPort)
{
    qDebug() << "FishEyeGetCurrentPTZPort" << lPort << fX << fY;
    if (Lumora_FEC_GetCurrentPTZPort(lPort, fX, fY, &lSubPort))
        return true;
    qDebug() << "FishEyeGetCurrentPTZPort"
             << " error " << Lumora_GetLastError(lPort);
    return Failed(lPort);
}

bool CFishEyeCtrl::FishEyeSetCurrentPTZPort(int lPort, int lSubPort)
{
    if (Lumora_FEC_SetCurrentPTZPort(lPort, lSubPort))
        return true;
    return Failed(lPort);
}

} // namespace Corvane
