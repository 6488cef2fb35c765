/*
 * Runs one corrected view of a fish-eye picture through CFishEyeCtrl. SetParam must first accept a
 * target widget and main port; StartPlay then obtains a sub port, sends the first parameters and
 * attaches the widget's native window. Later calls address the view by that pair of ports, and
 * setters send a zeroed tagFECParam whose nUpDateType names the kind of change. DeleteSubPort
 * gives the port back and returns painting of the widget to Qt. Whether the view is hidden is kept
 * as a dynamic property on the controller, which StartPlay reads when choosing the window.
 */
#include "module/PreviewEx/FishEyeControllerSoft.h"

#include <QDebug>
#include <QVariant>
#include <QWidget>

#include <cstring>

namespace Corvane
{

namespace
{

// Holds "hide" or "show". A property that was never set reads as an empty string, so a new
// controller counts as shown.
const char* const kHideProperty = "FLOAT_HIDE";

// Fields a caller does not fill go out as 0 and not as leftover stack bytes. The memset is valid
// only while tagFECParam stays plain data; a member with a constructor would break it.
tagFECParam Cleared()
{
    tagFECParam struParam;
    std::memset(&struParam, 0, sizeof struParam);
    return struParam;
}

} // namespace

// Both ports start at -1, so the checks for a sub port of 0 or less refuse calls until StartPlay
// has obtained one.
CFishEyeControllerSoft::CFishEyeControllerSoft(QObject* pParent)
    : QObject(pParent), m_eCorrectType(FEC_CORRECT_PTZ), m_ePlaceType(FEC_PLACE_WALL), m_lMainPort(-1), m_lSubPort(-1),
      m_pFishEyeCtrl(new CFishEyeCtrl), m_bConfigured(false), m_pTarget(nullptr)
{
}

CFishEyeControllerSoft::~CFishEyeControllerSoft() = default;

void CFishEyeControllerSoft::SetParam(tagFECCorrectType eCorrectType, tagFECPlaceType ePlaceType, QWidget* pTarget,
                                      int lMainPort)
{
    // Refused arguments leave an earlier configuration untouched. Main port 0 is accepted, whereas
    // a sub port must be above 0.
    if (!pTarget || lMainPort < 0)
        return;
    m_eCorrectType = eCorrectType;
    m_ePlaceType = ePlaceType;
    m_pTarget = pTarget;
    m_lMainPort = lMainPort;
    m_bConfigured = true;
}

bool CFishEyeControllerSoft::IsHidden() const
{
    return property(kHideProperty).toString() == "hide";
}

// On failure the sub port number and the widget's painting state stay as they were, so the call
// can be repeated.
bool CFishEyeControllerSoft::DeleteSubPort()
{
    if (!m_bConfigured || !m_pFishEyeCtrl->FishEyeDeleteSubPort(m_lMainPort, m_lSubPort))
        return false;
    // Undoes the setUpdatesEnabled(false) of StartPlay; without it Qt would never repaint the
    // widget. The target must therefore still exist when the view is stopped.
    m_pTarget->setUpdatesEnabled(true);
    m_lSubPort = -1;
    return true;
}

// The type is stored in both cases. Without a restart the result is false and the running view
// keeps its sub port; the next StartPlay requests one with the new type, while ScanPTZPos uses it
// at once.
bool CFishEyeControllerSoft::SetPlaceType(tagFECPlaceType ePlaceType, bool bRestart)
{
    m_ePlaceType = ePlaceType;
    if (!bRestart)
        return false;
    // Must come before StartPlay, which overwrites m_lSubPort; the old number would then be lost
    // and could not be released.
    DeleteSubPort();
    return StartPlay();
}

bool CFishEyeControllerSoft::StartPlay()
{
    if (!m_bConfigured)
        return false;
    // A local variable receives the port, so a failed request does not disturb m_lSubPort.
    int lSubPort = -1;
    if (!m_pFishEyeCtrl->FishEyeGetSubPort(lSubPort, m_lMainPort, m_ePlaceType, m_eCorrectType))
        return false;
    // Stored before the remaining steps, so that DeleteSubPort can still release the port when one
    // of them fails.
    m_lSubPort = lSubPort;
    m_pFishEyeCtrl->FishEyeSetPTZOutLineShowMode(m_lMainPort, FEC_OUTLINE_ALL);
    if (m_lSubPort <= 0)
        return false;
    tagFECParam struParam = Cleared();
    // The only field set in the first parameters; nUpDateType stays 0 here, unlike in the later
    // setters.
    struParam.fZoom = 0.005f;
    if (!m_pFishEyeCtrl->FishEyeSetParam(m_lMainPort, m_lSubPort, struParam))
        return false;
    const QWidget* pParent = m_pTarget->parentWidget();
    qDebug() << "StartPlay"
             << " "
             << "call FishEyeSetWnd " << (pParent ? pParent->property("KEY_DATA") : QVariant());
    // A hidden view starts with no window and gets the real one from setDisplaySwitch(true).
    // Calling winId makes Qt create a native window if the widget has none yet.
    void* hWnd = IsHidden() ? nullptr : reinterpret_cast<void*>(m_pTarget->winId());
    if (!m_pFishEyeCtrl->FishEyeSetWnd(m_lMainPort, m_lSubPort, hWnd))
        return false;
    // The picture is drawn straight into the native window, so Qt must not paint over it. Reached
    // only when every step succeeded.
    m_pTarget->setUpdatesEnabled(false);
    return true;
}

bool CFishEyeControllerSoft::StopPlay()
{
    return DeleteSubPort();
}

// Needs only the main port, so it does not depend on a sub port from StartPlay.
bool CFishEyeControllerSoft::FishEyeEnable()
{
    return m_pFishEyeCtrl->FishEyeEnable(m_lMainPort);
}

bool CFishEyeControllerSoft::FishEyeDisable()
{
    return m_pFishEyeCtrl->FishEyeDisable(m_lMainPort);
}

// Hiding just records the wish for StartPlay to read. Showing also attaches the window, but only
// when the view was hidden before, so repeated calls do not attach it again.
bool CFishEyeControllerSoft::setDisplaySwitch(bool bShow)
{
    if (!bShow)
    {
        setProperty(kHideProperty, "hide");
        return true;
    }
    if (!IsHidden())
        return true;
    // Changed before the target is checked: even when this returns false, a later StartPlay will
    // use the real window.
    setProperty(kHideProperty, "show");
    if (!m_pTarget)
        return false;
    return m_pFishEyeCtrl->FishEyeSetWnd(m_lMainPort, m_lSubPort, reinterpret_cast<void*>(m_pTarget->winId()));
}

bool CFishEyeControllerSoft::SetPTZPosition(float fX, float fY)
{
    if (!IsPTZView())
        return false;
    tagFECParam struParam = Cleared();
    // Marks the position as the part to change; the other fields are zeros from Cleared and are
    // not meant as new values.
    struParam.nUpDateType = FEC_UPDATE_PTZ;
    struParam.stPTZParam.fPTZPositionX = fX;
    struParam.stPTZParam.fPTZPositionY = fY;
    return m_pFishEyeCtrl->FishEyeSetParam(m_lMainPort, m_lSubPort, struParam);
}

// The outputs are written only after a successful read, so on false the caller's values are
// unchanged.
bool CFishEyeControllerSoft::GetPTZPosition(float& fX, float& fY)
{
    if (!IsPTZView())
        return false;
    tagFECParam struParam = Cleared();
    if (!m_pFishEyeCtrl->FishEyeGetParam(m_lMainPort, m_lSubPort, struParam))
        return false;
    fX = struParam.stPTZParam.fPTZPositionX;
    fY = struParam.stPTZParam.fPTZPositionY;
    return true;
}

bool CFishEyeControllerSoft::SetPTZZoom(float fZoom)
{
    if (!IsPTZView())
        return false;
    tagFECParam struParam = Cleared();
    // The same structure as for a position, but marked as a zoom change, so the zero position in
    // it is not a request to move.
    struParam.nUpDateType = FEC_UPDATE_ZOOM;
    struParam.fZoom = fZoom;
    return m_pFishEyeCtrl->FishEyeSetParam(m_lMainPort, m_lSubPort, struParam);
}

bool CFishEyeControllerSoft::GetPTZZoom(float& fZoom)
{
    if (!IsPTZView())
        return false;
    tagFECParam struParam = Cleared();
    if (!m_pFishEyeCtrl->FishEyeGetParam(m_lMainPort, m_lSubPort, struParam))
        return false;
    fZoom = struParam.fZoom;
    return true;
}

// Checks the stored correction type directly, since the offset belongs to the wide-scan view and
// not to the PTZ one.
bool CFishEyeControllerSoft::SetWideScanOffset(float fOffset)
{
    if (m_eCorrectType != FEC_CORRECT_WIDESCAN)
        return false;
    tagFECParam struParam = Cleared();
    struParam.nUpDateType = FEC_UPDATE_WIDESCAN;
    struParam.fWideScanOffset = fOffset;
    return m_pFishEyeCtrl->FishEyeSetParam(m_lMainPort, m_lSubPort, struParam);
}

bool CFishEyeControllerSoft::GetWideScanOffset(float& fOffset)
{
    if (m_eCorrectType != FEC_CORRECT_WIDESCAN)
        return false;
    tagFECParam struParam = Cleared();
    if (!m_pFishEyeCtrl->FishEyeGetParam(m_lMainPort, m_lSubPort, struParam))
        return false;
    fOffset = struParam.fWideScanOffset;
    return true;
}

bool CFishEyeControllerSoft::ScanPTZPos(int iStep, float& fX, float& fY)
{
    if (m_lSubPort <= 0)
        return false;
    return m_pFishEyeCtrl->FishEyeScan(fX, fY, m_lMainPort, m_lSubPort, iStep, m_ePlaceType);
}

// The mode applies to the main port, yet a sub port is required, so it is refused before StartPlay
// has obtained one.
bool CFishEyeControllerSoft::SetPTZOutLineShowMode(tagFECShowMode eMode)
{
    if (m_lSubPort <= 0)
        return false;
    return m_pFishEyeCtrl->FishEyeSetPTZOutLineShowMode(m_lMainPort, eMode);
}

// The caller names both sub ports; the check covers only this controller's own port, not the two
// passed in.
bool CFishEyeControllerSoft::PTZPos2WindowPosEx(int lSubPortA, int lSubPortB, const tagPTZParam& struOrigin,
                                                const tagPTZParam& struLast, const tagPTZParam& struCurrent, float& fX,
                                                float& fY)
{
    if (m_lSubPort <= 0)
        return false;
    return m_pFishEyeCtrl->FishEyePTZ2WindowEx(m_lMainPort, lSubPortA, lSubPortB, struOrigin, struLast, struCurrent, fX,
                                               fY);
}

bool CFishEyeControllerSoft::PTZPos2WindowPos(const tagPTZParam& struOrigin, const tagPTZParam& struLast,
                                              const tagPTZParam& struCurrent, float& fX, float& fY)
{
    if (m_lSubPort <= 0)
        return false;
    // The own sub port is passed twice because both ends of the conversion lie in this one view.
    return m_pFishEyeCtrl->FishEyePTZToWindow(fX, fY, m_lMainPort, m_lSubPort, m_lSubPort, struOrigin, struLast,
                                              struCurrent);
}

// Turns the origin, last and current points of a drag into one position and applies it like
// SetPTZPosition. Any failed step returns false before the view is changed.
bool CFishEyeControllerSoft::Drag(const DragParam& struDrag)
{
    if (!m_bConfigured || m_lSubPort <= 0)
        return false;
    float fX = 0;
    float fY = 0;
    if (!m_pFishEyeCtrl->FishEyePTZToWindow(fX, fY, m_lMainPort, m_lSubPort, m_lSubPort, struDrag.struOrigin,
                                            struDrag.struLast, struDrag.struCurrent))
        return false;
    if (m_eCorrectType != FEC_CORRECT_PTZ)
        return false;
    tagFECParam struParam = Cleared();
    struParam.nUpDateType = FEC_UPDATE_PTZ;
    struParam.stPTZParam.fPTZPositionX = fX;
    struParam.stPTZParam.fPTZPositionY = fY;
    return m_pFishEyeCtrl->FishEyeSetParam(m_lMainPort, m_lSubPort, struParam);
}

// Finds the view under a point and also makes it the current one for the main port. The result is
// unsigned, so 0xFFFF stands for no hit; port 0 counts as no hit too.
unsigned int CFishEyeControllerSoft::setUnSubPortFromScreen(float fX, float fY)
{
    int lSubPort = -1;
    if (m_pFishEyeCtrl->FishEyeGetCurrentPTZPort(m_lMainPort, fX, fY, lSubPort) && lSubPort > 0)
    {
        m_pFishEyeCtrl->FishEyeSetCurrentPTZPort(m_lMainPort, lSubPort);
        return static_cast<unsigned int>(lSubPort);
    }
    return 0xFFFF;
}

// Works on the ports passed in and ignores the controller's own, so another view can be moved; the
// caller has to make sure that both ports are valid.
bool CFishEyeControllerSoft::setFishDragParam(float fX, float fY, int lPort, int lSubPort)
{
    tagFECParam struParam = Cleared();
    struParam.nUpDateType = FEC_UPDATE_PTZ;
    struParam.stPTZParam.fPTZPositionX = fX;
    struParam.stPTZParam.fPTZPositionY = fY;
    return m_pFishEyeCtrl->FishEyeSetParam(lPort, lSubPort, struParam);
}

// Makes this controller's view the current one again, for instance after setUnSubPortFromScreen
// chose another on the same main port.
bool CFishEyeControllerSoft::commitPTZControlPort()
{
    return m_pFishEyeCtrl->FishEyeSetCurrentPTZPort(m_lMainPort, m_lSubPort);
}

bool CFishEyeControllerSoft::Capture(const char* pszFilePath)
{
    if (m_lSubPort <= 0)
        return false;
    return m_pFishEyeCtrl->FishEyeCapture(m_lMainPort, m_lSubPort, FEC_CAPTURE_JPEG, pszFilePath);
}

// Copies the coordinates one to one, without scaling or clamping, so both sides must use the same
// origin and range.
tagPTZParam CFishEyeControllerSoft::NetPosToPlayPos(const tagNET_VCA_POINT& struPoint)
{
    tagPTZParam struParam;
    struParam.fPTZPositionX = struPoint.fX;
    struParam.fPTZPositionY = struPoint.fY;
    return struParam;
}

} // namespace Corvane
