/*
 * Holds the parts of the alarm classes that choose by kind code: the display text and the way back
 * from a base pointer to the pool of the concrete class. GetContent passes its class's own code to
 * AlarmContentText, while CAlarmInfo::Destruct asks the object for its code. Both switches must
 * match the class list in the header, so a new kind needs a case in each.
 */
#include "module/Alarm/Core/AlarmInfo.h"

#include <ctime>

#include "module/Public/StringResource.h"

namespace Corvane {

int CAlarmInfo::Now()
{
    // Construct calls this once per alarm, in whole seconds. Duplicate copies the stored value
    // instead, so a copy keeps the time of the original.
    return static_cast<int>(time(nullptr));
}

// Takes a plain int, so a code without a class can be passed too: 904 gives the intrusion text, 11
// gives null.
const char* AlarmContentText(int iType)
{
    // The resource is read at each call and no text is stored in the alarm, so a changed resource
    // shows in existing alarms as well.
    StringResource& r = g_struStrResource;
    switch (iType) {
    case AlarmType::Semaphore: return r.szSensorAlarm;
    case AlarmType::HDDFull: return r.szHDDFullAlarm;
    case AlarmType::SignalLoss: return r.szVideoLostAlarm;
    case AlarmType::MotionDetection: return r.szMotionDetectionAlarm;
    case AlarmType::HDDNotFormatted: return r.szHDDUnformattedAlarm;
    case AlarmType::HDDReadAndWriteFailed: return r.szHDDErrorAlarm;
    case AlarmType::MaskAlarm: return r.szVideoTamperingAlarm;
    case AlarmType::VideoStandardNotMatch: return r.szVideoStandardMismatchAlarm;
    case AlarmType::IllegalAccess: return r.szIllegalAccessAlarm;
    case AlarmType::VidoSignalExcepted: return r.szVideoSignalException;
    case AlarmType::RecordExcepted: return r.szRecordErrorAlarm;
    case AlarmType::RaidExcepted: return r.szArrayException;
    case AlarmType::ResolutionNotMatch: return r.szResolutionMismatchAlarm;
    case AlarmType::VcaTraversePlane: return r.szTraversePlaneAlarm;
    case AlarmType::VcaIntrusion: return r.szIntrusionAlarm;
    case AlarmType::UploadFaceSnap: return r.szFaceDetectionAlarm;
    case AlarmType::Defocus: return r.szDefocusAlarm;
    case AlarmType::SceneChange: return r.szSceneChangeAlarm;
    case AlarmType::AudioException: return r.szAudioExceptionAlarm;
    case AlarmType::AudioMutation: return r.szAudioMutationAlarm;
    default: return nullptr;
    }
}

// Releases an alarm known only by its base pointer. Each concrete class has a pool with chunks of
// its own size, so the object must go back through exactly the class that built it.
bool CAlarmInfo::Destruct(CAlarmInfo* p)
{
    if (p == nullptr)
        return false;
    // The code is a template constant of the concrete class, which is what makes the static_cast
    // in each case valid. A case naming the wrong class would run the wrong destructor and put the
    // chunk into a foreign pool. For example, 901 leads to CVcaTraversePlaneAlarmInfo::Destruct,
    // which locks that pool, destroys the object and frees its chunk.
    switch (p->GetAlarmType()) {
    // The qualified name finds the Destruct of the concrete class, which hides this one, so the
    // call does not recurse.
    case AlarmType::Semaphore: return CSemaphoreAlarmInfo::Destruct(static_cast<CSemaphoreAlarmInfo*>(p));
    case AlarmType::HDDFull: return CHDDFullAlarmInfo::Destruct(static_cast<CHDDFullAlarmInfo*>(p));
    case AlarmType::SignalLoss: return CSignalLossAlarmInfo::Destruct(static_cast<CSignalLossAlarmInfo*>(p));
    case AlarmType::MotionDetection:
        return CMotionDetectionAlarmInfo::Destruct(static_cast<CMotionDetectionAlarmInfo*>(p));
    case AlarmType::HDDNotFormatted:
        return CHDDNotFormattedAlarmInfo::Destruct(static_cast<CHDDNotFormattedAlarmInfo*>(p));
    case AlarmType::HDDReadAndWriteFailed:
        return CHDDReadAndWriteFailedAlarmInfo::Destruct(static_cast<CHDDReadAndWriteFailedAlarmInfo*>(p));
    case AlarmType::MaskAlarm: return CMaskAlarmAlarmInfo::Destruct(static_cast<CMaskAlarmAlarmInfo*>(p));
    case AlarmType::VideoStandardNotMatch:
        return CVideoStandardNotMatchAlarmInfo::Destruct(static_cast<CVideoStandardNotMatchAlarmInfo*>(p));
    case AlarmType::IllegalAccess:
        return CIllegalAccessAlarmInfo::Destruct(static_cast<CIllegalAccessAlarmInfo*>(p));
    case AlarmType::VidoSignalExcepted:
        return CVidoSignalExceptedAlarmInfo::Destruct(static_cast<CVidoSignalExceptedAlarmInfo*>(p));
    case AlarmType::RecordExcepted:
        return CRecordExceptedAlarmInfo::Destruct(static_cast<CRecordExceptedAlarmInfo*>(p));
    case AlarmType::RaidExcepted: return CRaidExceptedAlarmInfo::Destruct(static_cast<CRaidExceptedAlarmInfo*>(p));
    case AlarmType::ResolutionNotMatch:
        return CResolutionNotMatchAlarmInfo::Destruct(static_cast<CResolutionNotMatchAlarmInfo*>(p));
    case AlarmType::VcaTraversePlane:
        return CVcaTraversePlaneAlarmInfo::Destruct(static_cast<CVcaTraversePlaneAlarmInfo*>(p));
    case AlarmType::VcaIntrusion: return CVcaIntrusionAlarmInfo::Destruct(static_cast<CVcaIntrusionAlarmInfo*>(p));
    case AlarmType::UploadFaceSnap:
        return CUploadFaceSnapAlarmInfo::Destruct(static_cast<CUploadFaceSnapAlarmInfo*>(p));
    case AlarmType::Defocus: return CDefocusAlarmInfo::Destruct(static_cast<CDefocusAlarmInfo*>(p));
    case AlarmType::SceneChange: return CSceneChangeAlarmInfo::Destruct(static_cast<CSceneChangeAlarmInfo*>(p));
    case AlarmType::AudioException:
        return CAudioExceptionAlarmInfo::Destruct(static_cast<CAudioExceptionAlarmInfo*>(p));
    case AlarmType::AudioMutation:
        return CAudioMutationAlarmInfo::Destruct(static_cast<CAudioMutationAlarmInfo*>(p));
    default: return false;
    }
}

} // namespace Corvane
