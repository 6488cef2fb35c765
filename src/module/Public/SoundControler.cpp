#include "module/Public/SoundControler.h"
#include "module/Log/LogService.h"

#include <mutex>

#include "platform/lumora/Lumora.h"

namespace Corvane {

CSoundControler::CSoundControler()
    : m_nOpen(0), m_pOwner(nullptr), m_wVolume(DEFAULT_VOLUME), m_nPort(-1), m_nLastErrorSource(0),
      m_nLastErrorNumber(0)
{
}

CSoundControler::~CSoundControler()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    try
    {
        TakeSoundAway();
    }
    catch (const CError& e)
    {
        // An observer failed while hearing the end of the sound; at exit
        // nobody is left to tell but the log.
        CORVANE_LOG(LOG_LEVEL_ERR, "[qz][CSoundControler::~CSoundControler]Observer failed: %s",
                    e.m_strMessage.c_str());
    }
}

bool CSoundControler::TakeSoundAway()
{
    if (m_nOpen == 0 || m_pOwner == nullptr)
        return true;
    const bool bStopped = Lumora_StopSound() != LUMORA_FALSE;
    m_nOpen = 0;
    CObserver* pOldOwner = m_pOwner;
    // The old owner hears the loss; it stops observing on every path. An
    // owner that was destroyed while it held the sound has already left the
    // observer list and is not touched.
    struct CRelease
    {
        CSoundControler* pThis;
        CObserver* pOwner;
        ~CRelease()
        {
            if (pThis->IsRegisterObserver(pOwner))
                pOwner->UnregisterWith(pThis);
            pThis->m_pOwner = nullptr;
            pThis->m_nPort = -1;
        }
    } release{this, pOldOwner};
    NotifyObservers(StateSoundClosed);
    return bStopped;
}

bool CSoundControler::OpenSound(int nPort, CObserver* pOwner)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (nPort < 0 || pOwner == nullptr)
    {
        m_nLastErrorSource = ERROR_SOURCE_NONE;
        m_nLastErrorNumber = 0;
        return false;
    }
    TakeSoundAway();
    if (!Lumora_PlaySound(nPort))
    {
        m_nLastErrorSource = ERROR_SOURCE_PLAYER;
        m_nLastErrorNumber = static_cast<int32_t>(Lumora_GetLastError(nPort));
        return false;
    }
    Lumora_SetVolume(nPort, m_wVolume);
    m_pOwner = pOwner;
    m_nPort = nPort;
    pOwner->RegisterWith(this);
    m_nOpen = 1;
    NotifyObservers(StateSoundOpened);
    return true;
}

bool CSoundControler::CloseSound(CObserver* pOwner)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    if (m_nOpen == 0 || m_pOwner == nullptr || m_pOwner != pOwner)
        return true;
    return TakeSoundAway();
}

bool CSoundControler::IsSoundOpened(CObserver* pOwner)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_nOpen != 0 && m_pOwner != nullptr && m_pOwner == pOwner;
}

uint16_t CSoundControler::GetVolume()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_wVolume;
}

void CSoundControler::SetVolume(uint16_t wVolume, CObserver* pCaller)
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    // The caller does not hear its own change; afterwards it observes the
    // volume, whether or not it did before, also when the change throws.
    if (pCaller != nullptr)
        pCaller->UnregisterWith(this);
    struct CReRegister
    {
        CSoundControler* pThis;
        CObserver* pCaller;
        ~CReRegister()
        {
            if (pCaller)
                pCaller->RegisterWith(pThis);
        }
    } reRegister{this, pCaller};

    if (wVolume == m_wVolume)
        return;
    m_wVolume = wVolume;
    Lumora_SetVolume(m_nPort, wVolume);
    NotifyObservers(StateVolumeChanged);
}

int CSoundControler::GetLastErrorSource()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_nLastErrorSource;
}

int CSoundControler::GetLastErrorNumber()
{
    std::lock_guard<Kivo_Mutex> lock(m_mutex);
    return m_nLastErrorNumber;
}

} // namespace Corvane
