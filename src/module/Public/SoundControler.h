// The single owner of the audio output. The player library plays the sound of
// one port at a time and all ports share one volume: a player that wants
// sound asks for it with its port and an observer that stands for it; the
// previous owner loses the sound and hears state 3; every observer hears
// opened and closed sound and volume changes.
//
// Each operation runs under one recursive lock, notifications included, so
// observers may ask IsSoundOpened or GetVolume while they are told. An owner
// should give the sound up (CloseSound) before it is destroyed; one that does
// not is forgotten when the sound is next taken away (the sound keeps playing
// until then).
#pragma once

#include <cstdint>

#include "module/Public/Observer.h"
#include "module/Public/Singleton.h"
#include "platform/kivo/Kivo.h"

namespace Corvane {

class CSoundControler : public CSingleton<CSoundControler>, public CObservableSoundControler
{
public:
    enum
    {
        DEFAULT_VOLUME = 0x7FFF,
        ERROR_SOURCE_NONE = 0,
        ERROR_SOURCE_PLAYER = 5
    };

    CSoundControler();
    // Takes the sound away from its owner (stop, state 3, unregister).
    ~CSoundControler() override;

    // Gives the sound to the port and owner. False for a negative port or a
    // null owner (last error (0, 0), nothing changes) and when the player
    // refuses the port (last error (5, player error), the sound stays closed).
    bool OpenSound(int nPort, CObserver* pOwner);
    // Gives the sound up if this owner holds it; true when it does not.
    bool CloseSound(CObserver* pOwner);
    bool IsSoundOpened(CObserver* pOwner);

    uint16_t GetVolume();
    // A new volume is applied to the playing port and sent (state 1) to every
    // observer except the caller.
    void SetVolume(uint16_t wVolume, CObserver* pCaller);

    // Last error of a refused OpenSound: source (0 or 5) and number.
    int GetLastErrorSource();
    int GetLastErrorNumber();

private:
    // Stops the sound and tells everyone; the old owner stops observing.
    bool TakeSoundAway();

    Kivo_Mutex m_mutex;
    int32_t m_nOpen;
    CObserver* m_pOwner;
    uint16_t m_wVolume;
    int32_t m_nPort;
    int32_t m_nLastErrorSource;
    int32_t m_nLastErrorNumber;
};

} // namespace Corvane
