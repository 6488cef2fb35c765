// Remote-configuration library: a configuration window for one logged-in
// device, reading and writing its settings through the device network
// library. Calls come from the GUI thread.
#ifndef CORVANE_PLATFORM_QORM_QORM_H
#define CORVANE_PLATFORM_QORM_QORM_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Size of the configuration window (236 bytes). */
typedef struct tagQORM_WND_PROPERTY {
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint8_t byRes[228];
} QORM_WND_PROPERTY;

/* The device whose window opens (164 bytes). The parent widget is held
   pointer-sized, so a 64-bit address reaches the library whole. */
typedef struct tagQORM_DEVICE_WND {
    char sDeviceName[32];
    void* pParentWnd;                    /* 32: the owning QWidget */
    uint8_t byRes[164 - 32 - sizeof(void*)];
} QORM_DEVICE_WND;

#pragma pack(pop)

/* Languages of QORM_SetLanguageType. */
enum { QORM_LANGUAGE_ENGLISH = 0, QORM_LANGUAGE_CHINESE = 1 };

/* Error numbers of QORM_GetLastErrorInfo. */
enum {
    QORM_NOERROR = 0,
    QORM_NOT_INITIALISED = 1,
    QORM_PARAMETER_ERROR = 2,
    QORM_DEVICE_ERROR = 3,
    QORM_NO_GUI = 4
};

int QORM_Init(void);
int QORM_Cleanup(void);
int QORM_SetLanguageType(int iLanguage);
/* Folder for the configuration files the window saves; a length of -1
   means the text is zero-terminated. */
int QORM_SetDefaultFilePath(const char* pszPath, int iLength);
int QORM_SetWndProperty(const QORM_WND_PROPERTY* pProperty);
/* Opens the device's window (not modal) and returns at once. */
int QORM_ShowDeviceConfig(int lLoginID, const QORM_DEVICE_WND* pDevice);
/* The last error of the calling thread as a text; *pError gets its number. */
const char* QORM_GetLastErrorInfo(int* pError);

#ifdef __cplusplus
}
static_assert(sizeof(QORM_WND_PROPERTY) == 236, "window property record");
static_assert(sizeof(QORM_DEVICE_WND) == 164, "device window record");
static_assert(offsetof(QORM_DEVICE_WND, pParentWnd) == 32, "parent widget");
#endif

#endif
