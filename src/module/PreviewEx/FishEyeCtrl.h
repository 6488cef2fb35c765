// Thin wrapper over the player library's fisheye correction: checks the
// port arguments, calls the library, and on failure keeps the player's error
// (main module playback, source player library) and writes a debug trace.
// GUI thread only.
#pragma once

#include "module/Public/Error.h"
#include "platform/lumora/LumoraFec.h"

namespace Corvane
{

class CFishEyeCtrl : public CBaseErrorCode
{
public:
    bool FishEyeEnable(int lPort);
    bool FishEyeDisable(int lPort);
    bool FishEyeGetSubPort(int& lSubPort, int lPort, tagFECPlaceType ePlaceType, tagFECCorrectType eCorrectType);
    bool FishEyeDeleteSubPort(int lPort, int lSubPort);
    bool FishEyeSetParam(int lPort, int lSubPort, const tagFECParam& struParam);
    bool FishEyeGetParam(int lPort, int lSubPort, tagFECParam& struParam);
    bool FishEyeSetWnd(int lPort, int lSubPort, void* hWnd);
    bool FishEyeScan(float& fX, float& fY, int lPort, int lSubPort, int iStep, tagFECPlaceType ePlaceType);
    bool FishEyeCapture(int lPort, int lSubPort, int iPicType, const char* pszFilePath);
    bool FishEyeSetPTZOutLineShowMode(int lPort, tagFECShowMode eMode);
    // The points' coordinates are first brought into 0.000001..1.0.
    bool FishEyePTZ2WindowEx(int lPort, int lSubPortA, int lSubPortB, tagPTZParam struOrigin, tagPTZParam struLast,
                             tagPTZParam struCurrent, float& fX, float& fY);
    // As above without checks or clamping.
    bool FishEyePTZToWindow(float& fX, float& fY, int lPort, int lSubPortA, int lSubPortB,
                            const tagPTZParam& struOrigin, const tagPTZParam& struLast, const tagPTZParam& struCurrent);
    bool FishEyeGetCurrentPTZPort(int lPort, float fX, float fY, int& lSubPort);
    bool FishEyeSetCurrentPTZPort(int lPort, int lSubPort);

private:
    // Keeps the port's player error; false.
    bool Failed(int lPort) const;
};

} // namespace Corvane
