/* SMTP client of the device library's utilities (ORBMAIL_), a real client
 * over libcurl: plain, SSL or STARTTLS, optional authentication, file
 * attachments. One handle per mail; a handle is used by one thread at a
 * time, different handles may be used in parallel. Functions return
 * non-zero on success unless stated otherwise. */
#ifndef CORVANE_PLATFORM_ORBMAIL_ORBMAIL_H
#define CORVANE_PLATFORM_ORBMAIL_ORBMAIL_H

#include <stdint.h>

#pragma pack(push, 1)

/* Account and message header, 1428 bytes, zero-filled by the caller. */
typedef struct tagORBUTIL_SMTP_PARAM
{
    uint32_t dwSecurity;      /* 0 plain, 1 STARTTLS, 2 SSL */
    uint32_t dwMailType;      /* 2 */
    char szServer[256];
    uint16_t wPort;
    char szFrom[256];
    char szSubject[256];      /* GB2312 */
    char szUserName[256];     /* empty: no authentication */
    char szPassword[130];
    uint32_t dwRes1164;       /* 0 */
    uint32_t dwRes1168;       /* 1 */
    char szAccount[128];
    uint32_t dwRes1300;
    uint32_t dwRes1304;
    uint32_t dwRes1308;
    uint8_t byRes[116];
} ORBUTIL_SMTP_PARAM;

typedef struct tagSMTP_MAIL_BODY
{
    uint32_t dwType;          /* 0: text */
    const char* pBody;        /* GB2312 */
    uint32_t dwLength;        /* bytes including the terminating NUL */
} SMTP_MAIL_BODY;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(ORBUTIL_SMTP_PARAM) == 1428, "SMTP parameter record");
static_assert(__builtin_offsetof(ORBUTIL_SMTP_PARAM, wPort) == 264, "port offset");
static_assert(__builtin_offsetof(ORBUTIL_SMTP_PARAM, szSubject) == 522, "subject offset");
static_assert(__builtin_offsetof(ORBUTIL_SMTP_PARAM, szPassword) == 1034, "password offset");
static_assert(__builtin_offsetof(ORBUTIL_SMTP_PARAM, szAccount) == 1172, "account offset");
extern "C" {
#endif

/* A handle, or -1 when the record is unusable (no server or sender). */
int ORBMAIL_Create(const ORBUTIL_SMTP_PARAM* pParam);
int ORBMAIL_AddRecipient(int hMail, int nType, const char* szName, const char* szAddress);
/* nType 0: a file path (refused when the file cannot be read). */
int ORBMAIL_AddAttachment(int hMail, int nType, const char* szPath, const char* pContent, int nLength);
int ORBMAIL_SetMailBody(int hMail, const SMTP_MAIL_BODY* pBody);
/* Blocks until the server has taken the mail or refused it. */
int ORBMAIL_SendMail(int hMail, int nRes1, int nRes2);
void ORBMAIL_Destroy(int hMail);

/* Test hook: trust this CA file for SSL/STARTTLS (null: the system's). */
void ORBMAIL_SetCAFileForTest(const char* szPath);

#ifdef __cplusplus
}
#endif

#endif
