// One dewarped sub-view of a fisheye picture: the player library cuts it
// from the main port that decodes the stream and draws it into the view's
// widget; dragging, zooming and scanning move it. GUI thread only.
#pragma once

#include "module/PreviewEx/FishEyeCtrl.h"
#include "platform/orbnet/OrbNetFishEye.h"

#include <QObject>

#include <memory>

class QWidget;

namespace Corvane
{

// Filled while the mouse drags in a PTZ view: origin, last and current
// mouse positions, normalised to the view's size.
struct DragParam
{
    int iReserved = 0;
    tagPTZParam struOrigin{};
    tagPTZParam struLast{};
    tagPTZParam struCurrent{};
};

class CFishEyeControllerSoft : public QObject
{
public:
    explicit CFishEyeControllerSoft(QObject* pParent = nullptr);
    ~CFishEyeControllerSoft() override;

    // Ignored without a widget or with a negative port.
    void SetParam(tagFECCorrectType eCorrectType, tagFECPlaceType ePlaceType, QWidget* pTarget, int lMainPort);
    bool SetPlaceType(tagFECPlaceType ePlaceType, bool bRestart);
    bool StartPlay();
    bool StopPlay();
    bool IsValid() const { return m_lSubPort > 0; }
    bool FishEyeEnable();
    bool FishEyeDisable();
    bool setDisplaySwitch(bool bShow);

    bool SetPTZPosition(float fX, float fY);
    bool GetPTZPosition(float& fX, float& fY);
    bool SetPTZZoom(float fZoom);
    bool GetPTZZoom(float& fZoom);
    bool SetWideScanOffset(float fOffset);
    bool GetWideScanOffset(float& fOffset);
    bool ScanPTZPos(int iStep, float& fX, float& fY);
    bool SetPTZOutLineShowMode(tagFECShowMode eMode);
    bool PTZPos2WindowPosEx(int lSubPortA, int lSubPortB, const tagPTZParam& struOrigin, const tagPTZParam& struLast,
                            const tagPTZParam& struCurrent, float& fX, float& fY);
    bool PTZPos2WindowPos(const tagPTZParam& struOrigin, const tagPTZParam& struLast, const tagPTZParam& struCurrent,
                          float& fX, float& fY);
    bool Drag(const DragParam& struDrag);
    // The PTZ sub port whose outline lies under the point of the fisheye
    // picture, made current; 0xFFFF when none.
    unsigned int setUnSubPortFromScreen(float fX, float fY);
    bool setFishDragParam(float fX, float fY, int lPort, int lSubPort);
    bool commitPTZControlPort();
    bool Capture(const char* pszFilePath);
    static tagPTZParam NetPosToPlayPos(const tagNET_VCA_POINT& struPoint);

    CFishEyeCtrl* getFishEyeCtrl() const { return m_pFishEyeCtrl.get(); }
    int GetMainPort() const { return m_lMainPort; }
    int GetSubPort() const { return m_lSubPort; }
    tagFECCorrectType GetCorrectType() const { return m_eCorrectType; }
    tagFECPlaceType GetPlaceType() const { return m_ePlaceType; }

private:
    bool IsHidden() const;
    bool IsPTZView() const { return m_eCorrectType == FEC_CORRECT_PTZ && m_lSubPort > 0; }
    // Deletes the sub port; on success the widget paints itself again.
    bool DeleteSubPort();

    tagFECCorrectType m_eCorrectType;
    tagFECPlaceType m_ePlaceType;
    int m_lMainPort;
    int m_lSubPort;
    std::unique_ptr<CFishEyeCtrl> m_pFishEyeCtrl;
    bool m_bConfigured;
    QWidget* m_pTarget;
};

} // namespace Corvane
