// Player library layer (Lumora_ calls): player ports, the single sound
// output, and the video player that decodes the shared stream container
// (platform/container/StreamFormat.h) with libavcodec and draws into a Qt
// widget found from the native window handle given to Lumora_Play.
//
// All calls return non-zero (LUMORA_TRUE) on success; the reason of a
// failure is read with Lumora_GetLastError(port). Ports are small integers
// from 1 up; port 0 is never handed out.
#ifndef CORVANE_PLATFORM_LUMORA_LUMORA_H
#define CORVANE_PLATFORM_LUMORA_LUMORA_H

#include <stdint.h>

typedef int LUMORA_BOOL;
#define LUMORA_TRUE 1
#define LUMORA_FALSE 0

// Error numbers of Lumora_GetLastError.
enum
{
    LUMORA_NOERROR = 0,
    LUMORA_PARA_OVER = 1,    // an argument is out of range
    LUMORA_PORT_ERROR = 2,   // the port is not open
    LUMORA_NO_FREE_PORT = 3, // every port is in use
    LUMORA_ORDER_ERROR = 4,  // call order: the stream or file is not open, or already is
    LUMORA_BUF_OVER = 5,     // the source buffer is full
    LUMORA_OPEN_FILE_ERROR = 6,
    LUMORA_FILE_FORMAT_ERROR = 7, // not a stream of this format
    LUMORA_DEC_ERROR = 8,    // no decoder for the stream
    LUMORA_NO_PICTURE = 9,   // nothing decoded yet
    LUMORA_WRITE_ERROR = 10  // a picture file could not be written
};

// Open modes of Lumora_SetStreamOpenMode.
enum
{
    LUMORA_STREAM_REALTIME = 0, // live: every frame shown as soon as decoded
    LUMORA_STREAM_FILE = 1      // fed from a file: paced by the time stamps
};

// Frame layout of the display callback (planes Y, V, U, no padding).
enum
{
    LUMORA_T_YV12 = 3
};

enum
{
    LUMORA_MAX_PORT = 500,         // ports 1 to LUMORA_MAX_PORT - 1
    LUMORA_DEFAULT_VOLUME = 0x7FFF // volume of a new port
};

// ---------------------------------------------------------------------------
// Ports

// Takes a free port into *pPort (-1 when none is free).
LUMORA_BOOL Lumora_GetPort(int* pPort);
// Gives the port back; its sound stops if it was playing.
LUMORA_BOOL Lumora_FreePort(int nPort);

// The error number of the port's last failed call; for a port that is not
// open, the number of the last call that named no valid port.
uint32_t Lumora_GetLastError(int nPort);

// ---------------------------------------------------------------------------
// Sound: one port plays at a time.

// Makes the port the one whose sound plays, replacing any other; fails for a
// port that is not open.
LUMORA_BOOL Lumora_PlaySound(int nPort);
// Stops whatever sound plays (true also when none played).
LUMORA_BOOL Lumora_StopSound(void);
// The port's volume, 0 to 0xFFFF; port -1 (or any port not open) has no effect.
LUMORA_BOOL Lumora_SetVolume(int nPort, uint16_t wVolume);
// The port's volume, 0 for a port that is not open.
uint16_t Lumora_GetVolume(int nPort);
// The port whose sound plays, -1 when none.
int Lumora_GetSoundPort(void);

// ---------------------------------------------------------------------------
// Video

typedef struct tagLUMORA_RECT
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} LUMORA_RECT;

// Decoded frame, on the port's player thread; the data is valid during the call.
typedef void (*LUMORA_DISPLAY_CB)(int nPort, char* pBuf, int nSize, int nWidth, int nHeight, int nStamp, int nType,
                                  int nReserved);
// Called inside the paint of the port's window with the painter (QPainter*)
// drawing the picture, after the picture was drawn.
typedef void (*LUMORA_DRAW_CB)(int nPort, void* hDc, void* pUser);
typedef void (*LUMORA_FILEEND_CB)(int nPort, void* pUser);

// Stream mode: set the mode, open on the 40-byte stream header, play, then
// feed blocks of packets. The source buffer holds at most nBufPoolSize bytes;
// Lumora_InputData refuses a block that does not fit (LUMORA_BUF_OVER).
LUMORA_BOOL Lumora_SetStreamOpenMode(int nPort, uint32_t nMode);
LUMORA_BOOL Lumora_OpenStream(int nPort, const uint8_t* pFileHeadBuf, uint32_t nSize, uint32_t nBufPoolSize);
LUMORA_BOOL Lumora_CloseStream(int nPort);
LUMORA_BOOL Lumora_InputData(int nPort, const uint8_t* pBuf, uint32_t nSize);
// Bytes fed and not yet decoded.
uint32_t Lumora_GetSourceBufferRemain(int nPort);
LUMORA_BOOL Lumora_ResetSourceBuffer(int nPort);
// Frames kept for display (1 to 50).
LUMORA_BOOL Lumora_SetDisplayBuf(int nPort, uint32_t nNum);
LUMORA_BOOL Lumora_SetDisplayMode(int nPort, uint32_t nMode);

// File mode: a container file (header and packets).
LUMORA_BOOL Lumora_OpenFile(int nPort, const char* sFileName);
LUMORA_BOOL Lumora_CloseFile(int nPort);
LUMORA_BOOL Lumora_SetFileEndCallback(int nPort, LUMORA_FILEEND_CB pCallBack, void* pUser);
// Packed local times (see Lumora_GetSpecialData) of the first and last
// frame of the open file; *pReserved gets the span in seconds.
LUMORA_BOOL Lumora_GetFileTimeEx(int nPort, uint32_t* pStart, uint32_t* pEnd, uint32_t* pReserved);

// Starts decoding; hWnd is the native window (WId) of a Qt widget to draw
// into, or null to decode without drawing. On a playing port it resumes
// normal play (no pause, no single frames, normal speed).
LUMORA_BOOL Lumora_Play(int nPort, void* hWnd);
LUMORA_BOOL Lumora_Stop(int nPort);
LUMORA_BOOL Lumora_Pause(int nPort, uint32_t nPause);
// One speed level each (-4 to +4; each level doubles or halves the speed).
LUMORA_BOOL Lumora_Fast(int nPort);
LUMORA_BOOL Lumora_Slow(int nPort);
// Shows the next frame and holds there.
LUMORA_BOOL Lumora_OneByOne(int nPort);
// B-frames not decoded: 0 none, 1 or 2 (any B-frame is then skipped).
LUMORA_BOOL Lumora_ThrowBFrameNum(int nPort, uint32_t nNum);
// Position in the open file, 0 to 1.
LUMORA_BOOL Lumora_SetPlayPos(int nPort, float fRelativePos);
float Lumora_GetPlayPos(int nPort);
// Seconds played since the first frame.
uint32_t Lumora_GetPlayedTime(int nPort);
// Packed local time of the displayed frame: bits 26-31 year - 2000, 22-25
// month, 17-21 day, 12-16 hour, 6-11 minute, 0-5 second; 0xFFFFFFFF none.
uint32_t Lumora_GetSpecialData(int nPort);
LUMORA_BOOL Lumora_GetPictureSize(int nPort, int32_t* pWidth, int32_t* pHeight);
// Digital zoom: the part of the picture shown (pixels); null shows it all.
LUMORA_BOOL Lumora_SetDisplayRegion(int nPort, uint32_t nRegionNum, const LUMORA_RECT* pSrcRect, void* hDestWnd,
                                    LUMORA_BOOL bEnable);
LUMORA_BOOL Lumora_SetDisplayCallBack(int nPort, LUMORA_DISPLAY_CB pCallBack);
LUMORA_BOOL Lumora_RegisterDrawFun(int nPort, LUMORA_DRAW_CB pCallBack, void* pUser);
// Drawing of analysis data carried in the stream (1 smart analysis, 2 IVS).
LUMORA_BOOL Lumora_RenderPrivateData(int nPort, int nIntelType, LUMORA_BOOL bTrue);
// Writes a display-callback frame as a JPEG file.
LUMORA_BOOL Lumora_ConvertToJpegFile(char* pBuf, int nSize, int nWidth, int nHeight, int nType, const char* sFileName);

// Counters of a port since its stream or file was opened (tests and
// benchmarks): frames decoded, frames drawn or handed to the display
// callback, and frames lost (undecodable or skipped).
LUMORA_BOOL Lumora_GetFrameCounts(int nPort, uint32_t* pDecoded, uint32_t* pShown, uint32_t* pLost);

#endif
