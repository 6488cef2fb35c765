// Fixed texts of the module layer, with English defaults; the application
// shell writes translated texts (cut to the field size less one) and the
// database folder before the module layer starts. Read-only afterwards.
#ifndef CORVANE_MODULE_PUBLIC_STRINGRESOURCE_H
#define CORVANE_MODULE_PUBLIC_STRINGRESOURCE_H

#include <string.h>

#include <string>

namespace Corvane
{

struct StringResource
{
    StringResource();

    // Two database message prefixes.
    char szNotSameTable[129];
    char szNoTable[129];
    // Default channel name prefixes ("%s%02d").
    char szCamera[63];
    char szIPCamera[63];
    char szZeroCamera[63];
    // Video output names (never translated).
    char szBNC[63];
    char szVGA[63];
    char szHDMI[63];
    char szDVI[63];
    char szHD[63];
    // Alarm content texts.
    char szSensorAlarm[257];
    char szHDDFullAlarm[257];
    char szVideoLostAlarm[257];
    char szMotionDetectionAlarm[257];
    char szTraversePlaneAlarm[257];
    char szIntrusionAlarm[257];
    char szDefocusAlarm[257];
    char szFaceDetectionAlarm[257];
    char szSceneChangeAlarm[257];
    char szAudioExceptionAlarm[257];
    char szAudioMutationAlarm[257];
    char szHDDUnformattedAlarm[257];
    char szHDDErrorAlarm[257];
    char szVideoTamperingAlarm[257];
    char szVideoStandardMismatchAlarm[257];
    char szIllegalAccessAlarm[257];
    char szVideoSignalException[257];
    char szRecordErrorAlarm[257];
    char szArrayException[257];
    char szResolutionMismatchAlarm[257];
    // Arming failure formats (one %s, one %d).
    char szSetupAlarmFailedDevice[500];
    char szSetupAlarmFailedNVR[500];
    char szSetupAlarmFailedDecoder[500];
    // Database folder: the application folder and "/", local 8-bit encoding.
    std::string strDBDir;
    // Further alarm and exception names.
    char szSwitchAlarms[257];
    char szAnalogAlarms[257];
    char szFaultAlarms[257];
    char szPullOutSubBoard[257];
    char szInsertSubBoard[257];
    char szOverTemperatureMax[257];
    char szOverTemperatureMin[257];
    char szFanStateException[257];
    char szSubSystemException[257];
    char szOpticalException[257];
    char szFrontPanelException[257];
};

extern StringResource g_struStrResource;

// Writes text into a field, cut to the field size less one.
template <size_t N>
void SetResourceText(char (&field)[N], const char* text)
{
    memset(field, 0, N);
    if (text != nullptr)
        strncpy(field, text, N - 1);
}

} // namespace Corvane

#endif
