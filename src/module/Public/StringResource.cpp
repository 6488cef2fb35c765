/*
 * Defines the one global text table and fills its character fields with English defaults during
 * static initialisation. SetResourceText clears each field first and cuts the text to the array
 * size less one, so a field ends in a zero byte whatever the length of its text. Replacement texts
 * must be written after this constructor has run, since it overwrites what the fields held before;
 * an initialiser in another file that runs earlier sees only zeroed fields.
 */
#include "module/Public/StringResource.h"

namespace Corvane
{

StringResource g_struStrResource;

// The character arrays have no initialisers of their own, so a new field needs a line here to get
// a default. strDBDir is not set here and starts as an empty string.
StringResource::StringResource()
{
    SetResourceText(szNotSameTable, "Not the same table: ");
    SetResourceText(szNoTable, "no table: ");
    // With the "%s%02d" format, this prefix and the number 1 give "Camera01".
    SetResourceText(szCamera, "Camera");
    SetResourceText(szIPCamera, "IPCamera");
    SetResourceText(szZeroCamera, "ZeroCamera");
    SetResourceText(szBNC, "BNC");
    SetResourceText(szVGA, "VGA");
    SetResourceText(szHDMI, "HDMI");
    SetResourceText(szDVI, "DVI");
    SetResourceText(szHD, "HD");
    SetResourceText(szSensorAlarm, "Sensor alarm");
    SetResourceText(szHDDFullAlarm, "HDD full alarm");
    SetResourceText(szVideoLostAlarm, "Video lost alarm");
    SetResourceText(szMotionDetectionAlarm, "Motion detection alarm");
    SetResourceText(szTraversePlaneAlarm, "");
    SetResourceText(szIntrusionAlarm, "");
    SetResourceText(szDefocusAlarm, "");
    SetResourceText(szFaceDetectionAlarm, "");
    SetResourceText(szSceneChangeAlarm, "");
    SetResourceText(szAudioExceptionAlarm, "");
    SetResourceText(szAudioMutationAlarm, "");
    SetResourceText(szHDDUnformattedAlarm, "HDD unformatted alarm");
    SetResourceText(szHDDErrorAlarm, "HDD read/write error alarm");
    SetResourceText(szVideoTamperingAlarm, "Video tampering alarm");
    SetResourceText(szVideoStandardMismatchAlarm, "Video Standard mismatch alarm");
    SetResourceText(szIllegalAccessAlarm, "Illegal access alarm");
    SetResourceText(szVideoSignalException, "Video signal exception");
    SetResourceText(szRecordErrorAlarm, "Alarm for record error");
    SetResourceText(szArrayException, "Array exception");
    SetResourceText(szResolutionMismatchAlarm, "Input/Recording resolution mismatch alarm");
    // In these three formats the name comes first and the error code second. A replacement text
    // must keep %s before %d, because printf-style arguments are matched by position.
    SetResourceText(szSetupAlarmFailedDevice, "Failed to setup alarm, device name: %s, error code: %d.");
    SetResourceText(szSetupAlarmFailedNVR, "Failed to setup alarm, NVR name: %s, error code: %d.");
    SetResourceText(szSetupAlarmFailedDecoder, "Failed to setup alarm, decoder name: %s, error code: %d.");
    SetResourceText(szSwitchAlarms, "Switch Alarms");
    SetResourceText(szAnalogAlarms, "Analog Alarms");
    SetResourceText(szFaultAlarms, "Fault Alarms");
    SetResourceText(szPullOutSubBoard, "Pull Out Sub Board");
    SetResourceText(szInsertSubBoard, "Insert Sub Board");
    SetResourceText(szOverTemperatureMax, "Over temperature Max limits");
    SetResourceText(szOverTemperatureMin, "Over Temperature Min Limits");
    SetResourceText(szFanStateException, "Fan State Exception");
    SetResourceText(szSubSystemException, "Sub System Exception");
    SetResourceText(szOpticalException, "Optical Excption");
    SetResourceText(szFrontPanelException, "Front Panel Excption");
}

} // namespace Corvane
