// Local storage library: writes live streams into container files, one
// recording per record ID, in the first storage folder it is given. It names
// the files itself and reports by messages on its own thread: 5 a file was
// closed (full path at byte 128 of the data), 4 a file was removed (path at
// byte 0), 1 the disk is full.
#ifndef CORVANE_PLATFORM_STORVANE_LOCALSTORAGE_H
#define CORVANE_PLATFORM_STORVANE_LOCALSTORAGE_H

#include <cstddef>
#include <cstdint>

enum {
    STORVANE_MSG_DISK_FULL = 1,
    STORVANE_MSG_FILE_REMOVED = 4,
    STORVANE_MSG_FILE_CLOSED = 5,
    STORVANE_PATH_SIZE = 260,
    STORVANE_CLOSED_PATH_OFFSET = 128
};

// Last errors (negative).
enum {
    STORVANE_ERR_DISK_FULL = -10,
    STORVANE_ERR_NOT_INIT = -11,
    STORVANE_ERR_FRAME = -12,
    STORVANE_ERR_FILE = -14,
    STORVANE_ERR_PARAM = -20
};

typedef int (*RecordMsgCallBack)(int nMsgType, char* pData, uint32_t dwLength, void* pUser);

// Store information. Pointer fields are pointer-sized; the numbers are:
// free space kept on the disk (MB), file length limit (MB).
struct tagStoreInfo {
    uint32_t dwReserveMB = 64;         // below this much free space: disk full
    uint32_t dwReserved1 = 0;
    uint8_t byReserved2 = 1;
    uint8_t byReserved3 = 0;
    uint8_t byRes[2] = {0, 0};
    RecordMsgCallBack pfnMsgCallBack = nullptr;
    char (*pFolders)[STORVANE_PATH_SIZE] = nullptr;
    uint32_t dwFolderCount = 0;
    uint32_t dwReserved4 = 1;
    uint32_t dwFileLimitMB = 1024;     // a longer recording continues in a new file
    uint8_t byReserved5 = 1;

    tagStoreInfo() = default;
    tagStoreInfo(const tagStoreInfo&) = delete;
    tagStoreInfo& operator=(const tagStoreInfo&) = delete;
    ~tagStoreInfo() { delete[] pFolders; }
};
static_assert(offsetof(tagStoreInfo, pfnMsgCallBack) % sizeof(void*) == 0, "callback pointer-aligned");

// Record-file information handed with every call (six values).
struct tagRecFileInfo {
    uint32_t dw[6];
};
static_assert(sizeof(tagRecFileInfo) == 24, "record-file information");

class CLocalStorage {
public:
    virtual ~CLocalStorage() = default;
    virtual bool Init(const tagStoreInfo* pInfo) = 0;
    virtual bool Start(const char* sRecordID, void* pUser, const tagRecFileInfo* pInfo) = 0;
    virtual bool Stop(const char* sRecordID, const tagRecFileInfo* pInfo) = 0;
    // Type 1: the 40-byte stream header; other types: packets.
    virtual bool Input(const char* sRecordID, uint32_t dwType, const uint8_t* pData, uint32_t dwLength,
                       const tagRecFileInfo* pInfo) = 0;
    virtual int GetLastError() = 0;
};

CLocalStorage* NewLocalStorageClass();
void DelLocalStorageClass(CLocalStorage* pStorage);

// Waits until every queued message was delivered (tests).
bool StorvaneWaitMessages(CLocalStorage* pStorage, int nTimeoutMs);

#endif
