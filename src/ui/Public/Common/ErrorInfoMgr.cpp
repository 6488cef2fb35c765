/*
 * Turns a module code and an error number into the message shown to the user. GetErrorInfo()
 * splits the module code into a source and a main part, picks the matching lookup method and
 * appends its text to "Error code is N.". The lookup methods search constant tables through
 * Find(), which translates the text found at the time of the call. A number without an entry gives
 * an empty detail, so the user still sees the code. The class methods here change no state, and
 * the UI table is reached through its own method, not through GetErrorInfo().
 */
#include "ui/Public/Common/ErrorInfoMgr.h"

#include <QObject>

#include <algorithm>
#include <iterator>

namespace {

// One row of a table. Rows are constant data built without any translation, because at static
// initialisation no translator is installed yet; Find() translates the text when it is needed.
struct ErrorText
{
    // Has meaning only together with its table: 1 is "Need to stop playing." in kPlayback and
    // "Unknown error." in kPreview. Within one table a number should appear once, since Find()
    // stops at the first match and a later duplicate would not be seen.
    uint32_t uNumber;
    // Must not be null, as it goes straight to QObject::tr(). QT_TRANSLATE_NOOP leaves the literal
    // as it is and only marks it for extraction under the "QObject" context, which has to be the
    // context used at lookup. The English wording is also the translation key, so changing even
    // one letter here loses the translation until the catalogues are updated too.
    const char* pszText;
};

// Used by two routes of GetErrorInfo(): source 0 with main code 1, and source 4. The numbers are
// written in hexadecimal but shown in decimal, so 0x10001 reaches the user as 65537. A caller has
// to pass the whole value; a bare 1 finds nothing here.
const ErrorText kDatabase[] = {
    {0x10001, QT_TRANSLATE_NOOP("QObject", "Database logic exceptions!")},
    {0x10002, QT_TRANSLATE_NOOP("QObject", "Import the databse field!")},
    {0x10003, QT_TRANSLATE_NOOP("QObject", "Compare databses field!")},
    {0x10004, QT_TRANSLATE_NOOP("QObject", "Query the database field!")},
};

// The hexadecimal digits group the entries: 0x101xx holds device errors, 0x301xx decoder errors
// and 0x501xx NVR errors, with largely the same order inside each group. The order is not exact,
// so a number cannot be derived from another group: "already exists" is 0x1010B for a device,
// 0x3010C for a decoder and 0x5010A for an NVR. Gaps such as 0x10109 give an empty detail.
const ErrorText kInfoMgr[] = {
    {0x10101, QT_TRANSLATE_NOOP("QObject", "Device not logged in.")},
    {0x10102, QT_TRANSLATE_NOOP("QObject", "DNS of Device failure.")},
    {0x10103, QT_TRANSLATE_NOOP("QObject", "Login the Device failed.")},
    {0x10104, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of Device.")},
    {0x10105, QT_TRANSLATE_NOOP("QObject", "Device name can not be repeated, or Device address and port number can not be repeated.")},
    {0x10106, QT_TRANSLATE_NOOP("QObject", "Device name can not be repeated, or Device identifier can not be repeated.")},
    {0x10107, QT_TRANSLATE_NOOP("QObject", "Channel index out of range.")},
    {0x10108, QT_TRANSLATE_NOOP("QObject", "Device index out of range.")},
    {0x1010A, QT_TRANSLATE_NOOP("QObject", "The device is not encoding equipment.")},
    {0x1010B, QT_TRANSLATE_NOOP("QObject", "The device already exists.")},
    {0x10201, QT_TRANSLATE_NOOP("QObject", "Invalid input name of Channel.")},
    {0x10202, QT_TRANSLATE_NOOP("QObject", "Invalid PTZ Speed.")},
    {0x10203, QT_TRANSLATE_NOOP("QObject", "Preset index out of range.")},
    {0x10301, QT_TRANSLATE_NOOP("QObject", "Channel is empty.")},
    {0x10302, QT_TRANSLATE_NOOP("QObject", "Snapshot failure.")},
    {0x20101, QT_TRANSLATE_NOOP("QObject", "Channel does not exist.")},
    {0x20102, QT_TRANSLATE_NOOP("QObject", "Camera exist.")},
    {0x20103, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of Group.")},
    {0x20104, QT_TRANSLATE_NOOP("QObject", "Group index can not same.")},
    {0x20105, QT_TRANSLATE_NOOP("QObject", "Camera index out of range.")},
    {0x20201, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of camera.")},
    {0x30101, QT_TRANSLATE_NOOP("QObject", "Decoder not logged in.")},
    {0x30102, QT_TRANSLATE_NOOP("QObject", "DNS of Decoder failure.")},
    {0x30103, QT_TRANSLATE_NOOP("QObject", "Login the Decoder failed.")},
    {0x30104, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of Decoder.")},
    {0x30105, QT_TRANSLATE_NOOP("QObject", "Decoder name can not be repeated, or Decoder address and port number can not be repeated.")},
    {0x30106, QT_TRANSLATE_NOOP("QObject", "Decoder name can not be repeated, or Decoder identifier can not be repeated.")},
    {0x30107, QT_TRANSLATE_NOOP("QObject", "Decoder channel index out of range.")},
    {0x30108, QT_TRANSLATE_NOOP("QObject", "Decoder output index out of range.")},
    {0x30109, QT_TRANSLATE_NOOP("QObject", "Decoder index out of range.")},
    {0x3010B, QT_TRANSLATE_NOOP("QObject", "The device is not decoder.")},
    {0x3010C, QT_TRANSLATE_NOOP("QObject", "The decoder already exists.")},
    {0x30201, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of decoder output.")},
    {0x30202, QT_TRANSLATE_NOOP("QObject", "Obtain resolution failure.")},
    {0x40101, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of emap.")},
    {0x40201, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of hot spot.")},
    {0x50101, QT_TRANSLATE_NOOP("QObject", "NVR not logged in.")},
    {0x50102, QT_TRANSLATE_NOOP("QObject", "DNS of NVR failure.")},
    {0x50103, QT_TRANSLATE_NOOP("QObject", "Login the NVR failed.")},
    {0x50104, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of NVR.")},
    {0x50105, QT_TRANSLATE_NOOP("QObject", "NVR name can not be repeated, or NVR address and port number can not be repeated.")},
    {0x50106, QT_TRANSLATE_NOOP("QObject", "NVR name can not be repeated, or NVR identifier can not be repeated.")},
    {0x50107, QT_TRANSLATE_NOOP("QObject", "NVR index out of range.")},
    {0x50109, QT_TRANSLATE_NOOP("QObject", "The device is not NVR.")},
    {0x5010A, QT_TRANSLATE_NOOP("QObject", "The NVR already exists.")},
    {0x60101, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of stream media server.")},
    {0x60102, QT_TRANSLATE_NOOP("QObject", "Stream media server address and port number can not be repeated.")},
    {0x70101, QT_TRANSLATE_NOOP("QObject", "Invalid setting in the SMTP server address.")},
    {0x70102, QT_TRANSLATE_NOOP("QObject", "Invalid SMTP server login user name.")},
    {0x70103, QT_TRANSLATE_NOOP("QObject", "Invalid SMTP server password.")},
    {0x70104, QT_TRANSLATE_NOOP("QObject", "Invalid email to address.")},
    {0x70105, QT_TRANSLATE_NOOP("QObject", "Invalid email from address.")},
    {0x70201, QT_TRANSLATE_NOOP("QObject", "Invalid video file path.")},
    {0x70202, QT_TRANSLATE_NOOP("QObject", "Invalid snapshot file path.")},
    {0x70203, QT_TRANSLATE_NOOP("QObject", "Invalid remote configuration file path.")},
    {0x70204, QT_TRANSLATE_NOOP("QObject", "Invalid motion detection sound file path.")},
    {0x70205, QT_TRANSLATE_NOOP("QObject", "Invalid video abnormal alarm sound file path.")},
    {0x70206, QT_TRANSLATE_NOOP("QObject", "Invalid alarm input alarm sound file path.")},
    {0x70207, QT_TRANSLATE_NOOP("QObject", "Invalid device abnormal alarm sound file path.")},
    {0x80101, QT_TRANSLATE_NOOP("QObject", "Invalid user name.")},
    {0x80102, QT_TRANSLATE_NOOP("QObject", "Invalid password.")},
    {0x80103, QT_TRANSLATE_NOOP("QObject", "Invalid input user permission.")},
    {0x80104, QT_TRANSLATE_NOOP("QObject", "Input user-level error.")},
    {0x80105, QT_TRANSLATE_NOOP("QObject", "Without the permission of the user-level.")},
    {0x80106, QT_TRANSLATE_NOOP("QObject", "The camera does not exist.")},
    {0x80107, QT_TRANSLATE_NOOP("QObject", "The device does not exist.")},
    {0x80108, QT_TRANSLATE_NOOP("QObject", "Language mismatch between the device and client.")},
    {0x90101, QT_TRANSLATE_NOOP("QObject", "Delete the snapshot file failed!")},
    {0x90102, QT_TRANSLATE_NOOP("QObject", "Delete the download/clip file failed!")},
};

// Plain decimal numbers with gaps, for example 9, 10 and 27 to 47, which give an empty detail.
// Entry 12 has the same wording as 0x10302 in kInfoMgr; as the context is the same as well, both
// share one translation.
const ErrorText kPlayback[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Need to stop playing.")},
    {2, QT_TRANSLATE_NOOP("QObject", "Camera not available.")},
    {3, QT_TRANSLATE_NOOP("QObject", "DVR files lookup failure.")},
    {4, QT_TRANSLATE_NOOP("QObject", "NVR files lookup failure.")},
    {5, QT_TRANSLATE_NOOP("QObject", "NAS files lookup failure.")},
    {6, QT_TRANSLATE_NOOP("QObject", "No play files.")},
    {7, QT_TRANSLATE_NOOP("QObject", "The player is not initialized.")},
    {8, QT_TRANSLATE_NOOP("QObject", "Invalid input parameters of play.")},
    {11, QT_TRANSLATE_NOOP("QObject", "Did not start playing.")},
    {12, QT_TRANSLATE_NOOP("QObject", "Snapshot failure.")},
    {13, QT_TRANSLATE_NOOP("QObject", "Clip failure.")},
    {14, QT_TRANSLATE_NOOP("QObject", "Get stream failure.")},
    {15, QT_TRANSLATE_NOOP("QObject", "Download failure.")},
    {16, QT_TRANSLATE_NOOP("QObject", "Cannot find the file at this time.")},
    {17, QT_TRANSLATE_NOOP("QObject", "Open file failed.")},
    {18, QT_TRANSLATE_NOOP("QObject", "Init player failure.")},
    {19, QT_TRANSLATE_NOOP("QObject", "Camera disable or not exists.")},
    {20, QT_TRANSLATE_NOOP("QObject", "Analyze data no resource.")},
    {21, QT_TRANSLATE_NOOP("QObject", "Alarm Input dose not existed.")},
    {22, QT_TRANSLATE_NOOP("QObject", "The user to cancel the operation.")},
    {23, QT_TRANSLATE_NOOP("QObject", "Do not find the record label.")},
    {24, QT_TRANSLATE_NOOP("QObject", "Insert the record label failed.")},
    {25, QT_TRANSLATE_NOOP("QObject", "Get play ctrl resource failed.")},
    {26, QT_TRANSLATE_NOOP("QObject", "Smart files lookup failed.")},
    {48, QT_TRANSLATE_NOOP("QObject", "DVR device is offline.")},
    {49, QT_TRANSLATE_NOOP("QObject", "NVR device is offline.")},
};

// Overlaps kPlayback in nearly all its numbers but with other meanings, so the main code has to be
// right: 14 is "Get stream failure." there and "The preview has not been started." here. The
// numbers 15 and 26 to 32 have no entry.
const ErrorText kPreview[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Unknown error.")},
    {2, QT_TRANSLATE_NOOP("QObject", "Preview module is not inited.")},
    {3, QT_TRANSLATE_NOOP("QObject", "Stream has not been setted to preview module.")},
    {4, QT_TRANSLATE_NOOP("QObject", "The handle of the window is null.")},
    {5, QT_TRANSLATE_NOOP("QObject", "This window has been previewing.")},
    {6, QT_TRANSLATE_NOOP("QObject", "Channel or device is not exist.")},
    {7, QT_TRANSLATE_NOOP("QObject", "Device is not login or the logining operation is failed.")},
    {8, QT_TRANSLATE_NOOP("QObject", "The address of device is error.")},
    {9, QT_TRANSLATE_NOOP("QObject", "The head of stream data is error.")},
    {10, QT_TRANSLATE_NOOP("QObject", "Finding the parameterof stream media is failed.")},
    {11, QT_TRANSLATE_NOOP("QObject", "Preview is started by channel mode.")},
    {12, QT_TRANSLATE_NOOP("QObject", "Preview is started by stream mode.")},
    {13, QT_TRANSLATE_NOOP("QObject", "Getting data from media device is failed.")},
    {14, QT_TRANSLATE_NOOP("QObject", "The preview has not been started.")},
    {16, QT_TRANSLATE_NOOP("QObject", "The handle is error.")},
    {17, QT_TRANSLATE_NOOP("QObject", "The sound is playing.")},
    {18, QT_TRANSLATE_NOOP("QObject", "Starting play sound is failed.")},
    {19, QT_TRANSLATE_NOOP("QObject", "This stream has not been playing sound.")},
    {20, QT_TRANSLATE_NOOP("QObject", "Stopping playing sound failed.")},
    {21, QT_TRANSLATE_NOOP("QObject", "Record has been started.")},
    {22, QT_TRANSLATE_NOOP("QObject", "Record has not been started.")},
    {23, QT_TRANSLATE_NOOP("QObject", "This operation is not supported by stream media.")},
    {24, QT_TRANSLATE_NOOP("QObject", "The channel is unavailable.")},
    {25, QT_TRANSLATE_NOOP("QObject", "Do not get to the stream.")},
    {33, QT_TRANSLATE_NOOP("QObject", "Device does not have picture capability set.")},
};

// Reached with source 0 and main code 6, that is module code 0x60000. Number 3 then gives "Error
// code is 3." followed by "Send email failed.".
const ErrorText kEmail[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Construct mail failed.")},
    {2, QT_TRANSLATE_NOOP("QObject", "Add accessories failed.")},
    {3, QT_TRANSLATE_NOOP("QObject", "Send email failed.")},
};

// Device library errors, selected by source 1. The numbers run with gaps from 1 to 87, then from
// 200 to 222, and end with 401; 51, for instance, has no entry and shows the bare code. Numbers 2
// and 13 carry the same text on purpose of the lookup being by number: each needs its own row to
// be found.
const ErrorText kOrbnet[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Username and password error. Please check the username or password.")},
    {2, QT_TRANSLATE_NOOP("QObject", "No privilege. The registered user has no permission to perform the current operation of the device.")},
    {3, QT_TRANSLATE_NOOP("QObject", "SDK is uninitialized. Please call the ORBNET_Init() interface before calling other interfaces.")},
    {4, QT_TRANSLATE_NOOP("QObject", "Channel number error. The device doesn't have corresponded channel, or this channel has been disabled.")},
    {5, QT_TRANSLATE_NOOP("QObject", "The number of clients connected to the device exceeds the maximum.")},
    {6, QT_TRANSLATE_NOOP("QObject", "Version not match between SDK and device.")},
    {7, QT_TRANSLATE_NOOP("QObject", "Failed to connect to the device.")},
    {8, QT_TRANSLATE_NOOP("QObject", "Failed to send data to the device.")},
    {9, QT_TRANSLATE_NOOP("QObject", "Failed to receive the data from the device.")},
    {10, QT_TRANSLATE_NOOP("QObject", "Due to a busy device or network, response to the request timeout.")},
    {11, QT_TRANSLATE_NOOP("QObject", "The data transmitted is incorrect. The data send to equipment or received from the device error.")},
    {12, QT_TRANSLATE_NOOP("QObject", "The called order error.")},
    {13, QT_TRANSLATE_NOOP("QObject", "No privilege. The registered user has no permission to perform the current operation of the device.")},
    {14, QT_TRANSLATE_NOOP("QObject", "Device command time out.")},
    {15, QT_TRANSLATE_NOOP("QObject", "Serial port number error. When send data to the serial port, the specified serial port does not exist.")},
    {16, QT_TRANSLATE_NOOP("QObject", "Alarm port number error.")},
    {17, QT_TRANSLATE_NOOP("QObject", "Parameter error.")},
    {18, QT_TRANSLATE_NOOP("QObject", "Channel is in error status.")},
    {19, QT_TRANSLATE_NOOP("QObject", "There is no hard disk.")},
    {20, QT_TRANSLATE_NOOP("QObject", "HDD number error. The HDD number does not exist when format the HDD.")},
    {21, QT_TRANSLATE_NOOP("QObject", "Device hark disk is full.")},
    {22, QT_TRANSLATE_NOOP("QObject", "Device HDD error.")},
    {23, QT_TRANSLATE_NOOP("QObject", "Device doesn't support this function.")},
    {24, QT_TRANSLATE_NOOP("QObject", "Device is busy. Multi-decoder-dedicated.")},
    {25, QT_TRANSLATE_NOOP("QObject", "Failed to modify in the device.")},
    {26, QT_TRANSLATE_NOOP("QObject", "The password inputting format is not correct.")},
    {27, QT_TRANSLATE_NOOP("QObject", "Hard disk is formatting, operation cannot be done.")},
    {28, QT_TRANSLATE_NOOP("QObject", "Resources allocation error. Device's memory may be not enough.")},
    {29, QT_TRANSLATE_NOOP("QObject", "Device operation failed.")},
    {30, QT_TRANSLATE_NOOP("QObject", "The software failed to capture voice or open audio output while doing voice talk or voice broadcasting.")},
    {31, QT_TRANSLATE_NOOP("QObject", "Device is doing voice talk  with other client software.")},
    {32, QT_TRANSLATE_NOOP("QObject", "Time input is not correct.")},
    {33, QT_TRANSLATE_NOOP("QObject", "There is no appointed file when playback.")},
    {34, QT_TRANSLATE_NOOP("QObject", "Failed to create a file.")},
    {35, QT_TRANSLATE_NOOP("QObject", "Failed to open a file.")},
    {36, QT_TRANSLATE_NOOP("QObject", "The last operation is not finished.")},
    {37, QT_TRANSLATE_NOOP("QObject", "Failed to get the current play time.")},
    {38, QT_TRANSLATE_NOOP("QObject", "Failed to play.")},
    {39, QT_TRANSLATE_NOOP("QObject", "The file input format is not correct.")},
    {40, QT_TRANSLATE_NOOP("QObject", "The path is error.")},
    {41, QT_TRANSLATE_NOOP("QObject", "Resources allocation error. PC's memory may be not enough.")},
    {42, QT_TRANSLATE_NOOP("QObject", "Sound card mode error. The audio play mode in use does not match the one in configuration.")},
    {43, QT_TRANSLATE_NOOP("QObject", "Buffer is not enough.")},
    {44, QT_TRANSLATE_NOOP("QObject", "Failed to establish socket.")},
    {45, QT_TRANSLATE_NOOP("QObject", "Failed to set socket.")},
    {46, QT_TRANSLATE_NOOP("QObject", "The number of registration connections or the number of  preview connections exceeds the maximum number of SDK supports.")},
    {47, QT_TRANSLATE_NOOP("QObject", "The user does not exist. Registered User ID has written off or not available.")},
    {48, QT_TRANSLATE_NOOP("QObject", "Failed to write on the device's flash during upgrade.")},
    {49, QT_TRANSLATE_NOOP("QObject", "Failed to upgrade device.")},
    {50, QT_TRANSLATE_NOOP("QObject", "The decode card is initialed.")},
    {52, QT_TRANSLATE_NOOP("QObject", "The number of login users has reached the maximum number.")},
    {53, QT_TRANSLATE_NOOP("QObject", "Failed to get the local PC's IP or MAC.")},
    {54, QT_TRANSLATE_NOOP("QObject", "The channel of the device did not start coding.")},
    {55, QT_TRANSLATE_NOOP("QObject", "IP address does not match.")},
    {56, QT_TRANSLATE_NOOP("QObject", "MAC address does not match.")},
    {57, QT_TRANSLATE_NOOP("QObject", "Language mismatch. Language of the firmware does not match the language of the device.")},
    {58, QT_TRANSLATE_NOOP("QObject", "The number of play channel has reached the maximum number.")},
    {59, QT_TRANSLATE_NOOP("QObject", "There is no enough space to backup file.")},
    {60, QT_TRANSLATE_NOOP("QObject", "There is no backup device.")},
    {61, QT_TRANSLATE_NOOP("QObject", "The bits of picture does not match.")},
    {62, QT_TRANSLATE_NOOP("QObject", "The dimension is over 128*256.")},
    {63, QT_TRANSLATE_NOOP("QObject", "The size of picture is over 100K.")},
    {64, QT_TRANSLATE_NOOP("QObject", "Failed to load to the current directory Player SDK.")},
    {66, QT_TRANSLATE_NOOP("QObject", "Failed to load Zelvo.")},
    {69, QT_TRANSLATE_NOOP("QObject", "Sound card is used exclusively by other application.")},
    {70, QT_TRANSLATE_NOOP("QObject", "Failed to join the multicast group.")},
    {71, QT_TRANSLATE_NOOP("QObject", "Failed to create log file.")},
    {72, QT_TRANSLATE_NOOP("QObject", "Failed to bind socket.")},
    {73, QT_TRANSLATE_NOOP("QObject", "Socket is closed.")},
    {74, QT_TRANSLATE_NOOP("QObject", "The user ID is operating.")},
    {75, QT_TRANSLATE_NOOP("QObject", "Failed to listen.")},
    {76, QT_TRANSLATE_NOOP("QObject", "SDK program exception.")},
    {77, QT_TRANSLATE_NOOP("QObject", "Write file failed.")},
    {78, QT_TRANSLATE_NOOP("QObject", "Formating read-only HDD is forbidden.")},
    {79, QT_TRANSLATE_NOOP("QObject", "There exist a user with the same name as in the remote user configuration structures.")},
    {80, QT_TRANSLATE_NOOP("QObject", "Device model does not match when importing parameters.")},
    {81, QT_TRANSLATE_NOOP("QObject", "The language does not match when importing parameters.")},
    {82, QT_TRANSLATE_NOOP("QObject", "The software version does not match when importing parameter.")},
    {83, QT_TRANSLATE_NOOP("QObject", "IP channel isn't online when previewing.")},
    {87, QT_TRANSLATE_NOOP("QObject", "This record file insert the record label to limit.")},
    {200, QT_TRANSLATE_NOOP("QObject", "Existing name.")},
    {201, QT_TRANSLATE_NOOP("QObject", "Number of arrays has reached its limit.")},
    {202, QT_TRANSLATE_NOOP("QObject", "Number of virtual disks has reached its limit.")},
    {203, QT_TRANSLATE_NOOP("QObject", "Virtual disk slot is full.")},
    {204, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is with error status.")},
    {205, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is specified as spare drive.")},
    {206, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is not idle.")},
    {207, QT_TRANSLATE_NOOP("QObject", "Unable to migrate from the current array type to the new array type.")},
    {208, QT_TRANSLATE_NOOP("QObject", "The migration operation has been paused.")},
    {209, QT_TRANSLATE_NOOP("QObject", "The migration operation has been canceled.")},
    {210, QT_TRANSLATE_NOOP("QObject", "Operation failed! Please delete the virtual disk existed in the array first.")},
    {211, QT_TRANSLATE_NOOP("QObject", "Target physical disk is part of the virtual disk and is functional.")},
    {212, QT_TRANSLATE_NOOP("QObject", "Specified physical disk is assigned to a virtual disk.")},
    {213, QT_TRANSLATE_NOOP("QObject", "Number of physical disks doesn't fit the specified RAID level.")},
    {214, QT_TRANSLATE_NOOP("QObject", "Specified virtual disk is functional.")},
    {215, QT_TRANSLATE_NOOP("QObject", "BGA is running.")},
    {216, QT_TRANSLATE_NOOP("QObject", "Can not create virtual disk with ATAPI drive.")},
    {217, QT_TRANSLATE_NOOP("QObject", "Migration is not necessary.")},
    {218, QT_TRANSLATE_NOOP("QObject", "Physical disks are not of the same type.")},
    {219, QT_TRANSLATE_NOOP("QObject", "No virtual disk exist on the specified array.")},
    {220, QT_TRANSLATE_NOOP("QObject", "Disk space is too small to be assigned as spare drive.")},
    {221, QT_TRANSLATE_NOOP("QObject", "Disk is already assigned as a spare drive for an array.")},
    {222, QT_TRANSLATE_NOOP("QObject", "Disk is missing from an array.")},
    {401, QT_TRANSLATE_NOOP("QObject", "Not enough permissions.")},
};

// Selected by source 2. Number 2 has no entry, so it shows the bare code although its neighbours
// have texts. Entry 7 repeats the wording of kOrbnet's 46, including its double space; the strings
// have to stay identical to share that translation.
const ErrorText kFilvane[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "Input parameter is invalid.")},
    {3, QT_TRANSLATE_NOOP("QObject", "Allocate memory failed.")},
    {4, QT_TRANSLATE_NOOP("QObject", "Open the file failed.")},
    {5, QT_TRANSLATE_NOOP("QObject", "Create thread or event failed.")},
    {6, QT_TRANSLATE_NOOP("QObject", "The file data is unknown.")},
    {7, QT_TRANSLATE_NOOP("QObject", "The number of registration connections or the number of  preview connections exceeds the maximum number of SDK supports.")},
    {8, QT_TRANSLATE_NOOP("QObject", "Read file failed.")},
    {9, QT_TRANSLATE_NOOP("QObject", "Get file information failed.")},
    {10, QT_TRANSLATE_NOOP("QObject", "No matching file found.")},
    {11, QT_TRANSLATE_NOOP("QObject", "Can't move to the specified position.")},
    {12, QT_TRANSLATE_NOOP("QObject", "Get stream size failed.")},
    {13, QT_TRANSLATE_NOOP("QObject", "Get stream header failed.")},
    {14, QT_TRANSLATE_NOOP("QObject", "File dir error.")},
    {15, QT_TRANSLATE_NOOP("QObject", "No support version.")},
};

// Selected by source 3. Its numbers from 202 to 206 and 210 also exist in kOrbnet with unrelated
// texts: 202 is a failed query here and a limit on virtual disks there. A wrong source code would
// therefore show a plausible but false message instead of an empty one.
const ErrorText kSMS[] = {
    {50, QT_TRANSLATE_NOOP("QObject", "Connect the Media failed.")},
    {60, QT_TRANSLATE_NOOP("QObject", "Stream media server init loading error.")},
    {80, QT_TRANSLATE_NOOP("QObject", "Stream media server error.")},
    {91, QT_TRANSLATE_NOOP("QObject", "Input parameter is invalid.")},
    {100, QT_TRANSLATE_NOOP("QObject", "The session is ended.")},
    {202, QT_TRANSLATE_NOOP("QObject", "The query sql is error.")},
    {203, QT_TRANSLATE_NOOP("QObject", "The database is locked.")},
    {204, QT_TRANSLATE_NOOP("QObject", "Database error.")},
    {205, QT_TRANSLATE_NOOP("QObject", "Reboot stream media server failed.")},
    {206, QT_TRANSLATE_NOOP("QObject", "Get steam media server status failed.")},
    {210, QT_TRANSLATE_NOOP("QObject", "Network error.")},
};

// These codes are negative, while the lookup works on uint32_t. The cast wraps them modulo 2^32,
// so -1 is stored as 4294967295 and -10 as 4294967286, the same values a caller gets by converting
// a negative int. The cast must stay explicit, because a negative constant in a braced initialiser
// for an unsigned member is a narrowing error.
const ErrorText kLocalStorage[] = {
    {static_cast<uint32_t>(-20), QT_TRANSLATE_NOOP("QObject", "Parameters are incorrect.")},
    {static_cast<uint32_t>(-14), QT_TRANSLATE_NOOP("QObject", "Video file operation error.")},
    {static_cast<uint32_t>(-13), QT_TRANSLATE_NOOP("QObject", "Video channel in the video.")},
    {static_cast<uint32_t>(-12), QT_TRANSLATE_NOOP("QObject", "Frame analysis library error.")},
    {static_cast<uint32_t>(-11), QT_TRANSLATE_NOOP("QObject", "Not initialized.")},
    {static_cast<uint32_t>(-10), QT_TRANSLATE_NOOP("QObject", "The disk is full.")},
    {static_cast<uint32_t>(-4), QT_TRANSLATE_NOOP("QObject", "Disk detection of thread creation error.")},
    {static_cast<uint32_t>(-3), QT_TRANSLATE_NOOP("QObject", "Need to repair the index.")},
    {static_cast<uint32_t>(-2), QT_TRANSLATE_NOOP("QObject", "The index management object initialization error.")},
    {static_cast<uint32_t>(-1), QT_TRANSLATE_NOOP("QObject", "Create an index management object error.")},
};

// Unlike kDatabase and kInfoMgr these numbers are decimal: 10001 here is 0x2711 and has nothing to
// do with 0x10001. They are shown to the user exactly as written.
const ErrorText kOpenAPI[] = {
    {10001, QT_TRANSLATE_NOOP("QObject", "The parameter is empty or incorrect format.")},
    {10002, QT_TRANSLATE_NOOP("QObject", "Access token exception or expired, and get access token again.")},
    {20002, QT_TRANSLATE_NOOP("QObject", "Device does not exist.")},
    {20014, QT_TRANSLATE_NOOP("QObject", "Illegal deviceSerial.")},
    {49999, QT_TRANSLATE_NOOP("QObject", "API call exception.")},
};

// Searched by GetUiErrorInfo() alone. No module code leads here, so passing one of these numbers
// to GetErrorInfo() looks it up in another table or in none.
const ErrorText kUi[] = {
    {1, QT_TRANSLATE_NOOP("QObject", "This name already exist.")},
    {2, QT_TRANSLATE_NOOP("QObject", "The space of hard drive is not enough.")},
    {3, QT_TRANSLATE_NOOP("QObject", "Get hard device information failed.")},
    {1001, QT_TRANSLATE_NOOP("QObject", "Can not get enable decode channel!")},
};
// Takes the table by reference to an array, so N is deduced and the end of the search follows the
// table when rows are added or removed. A plain pointer would not compile. The tables are searched
// from the front and need not be sorted, which is why kLocalStorage can list its wrapped negative
// codes in any order.
template <size_t N>
QString Find(const ErrorText (&table)[N], uint32_t uNumber)
{
    const auto it = std::find_if(std::begin(table), std::end(table),
                                 [uNumber](const ErrorText& e) { return e.uNumber == uNumber; });
    // The end is tested before the iterator is used. An empty string means "no entry", and both
    // Parenthesised() and GetErrorInfo() rely on that. Translating here and not in the table lets
    // the text follow the language installed at the time of the call.
    return it == std::end(table) ? QString() : QObject::tr(it->pszText);
}

// Keeps an empty text empty. Without that test an unknown number would end in a stray "()" after
// the code.
QString Parenthesised(const QString& strText)
{
    return strText.isEmpty() ? strText : QLatin1Char('(') + strText + QLatin1Char(')');
}

} // namespace

// For module code 0x20000 and number 0x10101 the source is 0 and the main code 2, so kInfoMgr is
// searched and the result is "Error code is 65793." followed by "Device not logged in.". For
// module code 1 and number 7 the source is 1, and the detail is "(Failed to connect to the
// device.)". Unknown codes are not an error: the first sentence is returned by itself.
QString CErrorInfoMgr::GetErrorInfo(uint32_t uModuleCode, uint32_t uNumber) const
{
    // The lower 16 bits choose the table family and the upper 16 bits refine it. 0x00060000 splits
    // into source 0 and main code 6, which is email; 0x00020001 splits into source 1 and main code
    // 2.
    const uint32_t uSource = uModuleCode & 0xFFFFu;
    const uint32_t uMain = uModuleCode >> 16;
    // Stays empty on every path without a matching case or entry, so the return statement needs no
    // special handling for unknown codes.
    QString strDetail;
    switch (uSource)
    {
    case 0:
        // The main code counts only for source 0. For the other sources it is ignored, so
        // 0x00020001 and 0x00000001 give the same message.
        switch (uMain)
        {
        case 1:
            strDetail = GetDatabaseErrorInfo(uNumber);
            break;
        case 2:
            strDetail = GetInfoMgrErrorInfo(uNumber);
            break;
        case 3:
            strDetail = GetPlaybackErrorInfo(uNumber);
            break;
        case 4:
            strDetail = GetPreviewErrorInfo(uNumber);
            break;
        case 6:
            strDetail = GetEmailErrorInfo(uNumber);
            break;
        // Main codes 0 and 5 end up here, as does everything above 6. A module code of 0 therefore
        // shows just the number.
        default:
            break;
        }
        break;
    case 1:
        strDetail = GetOrbnetSDKErrorInfo(uNumber);
        break;
    case 2:
        strDetail = GetFilvaneErrorInfo(uNumber);
        break;
    case 3:
        strDetail = GetSMSErrorInfo(uNumber);
        break;
    // Leads to the same table as source 0 with main code 1, so module codes 4 and 0x10000 give
    // equal messages for the same number. A change to kDatabase affects both.
    case 4:
        strDetail = GetDatabaseErrorInfo(uNumber);
        break;
    case 8:
        strDetail = GetLocalStorage(uNumber);
        break;
    case 9:
        strDetail = GetOpenAPIErrorInfo(uNumber);
        break;
    // Sources 5 to 7 and those above 9 have no table. A new source needs a case here as well as
    // its lookup method, or its texts are not shown.
    default:
        break;
    }
    // The number is filled in before the detail is appended, so a percent sign in a detail text
    // could not be taken for a placeholder. arg() writes the unsigned value in decimal, which
    // turns -10 from the storage table into 4294967286. The placeholder lets a translation put the
    // number where its grammar needs it.
    return QObject::tr("Error code is %1.").arg(uNumber) + strDetail;
}

// Returns the bare text without the "Error code is" sentence. For an unknown code the result is
// empty, so a caller that shows it directly has to be ready for an empty message.
QString CErrorInfoMgr::GetUiErrorInfo(uint32_t uCode) const { return Find(kUi, uCode); }
// Like the other table lookups below, it can be called without GetErrorInfo(), and then gives the
// detail by itself or an empty string. No module code is checked here: the caller vouches that the
// number belongs to this table.
QString CErrorInfoMgr::GetDatabaseErrorInfo(uint32_t uNumber) const { return Find(kDatabase, uNumber); }
QString CErrorInfoMgr::GetInfoMgrErrorInfo(uint32_t uNumber) const { return Find(kInfoMgr, uNumber); }
QString CErrorInfoMgr::GetPlaybackErrorInfo(uint32_t uNumber) const { return Find(kPlayback, uNumber); }
QString CErrorInfoMgr::GetPreviewErrorInfo(uint32_t uNumber) const { return Find(kPreview, uNumber); }
QString CErrorInfoMgr::GetEmailErrorInfo(uint32_t uNumber) const { return Find(kEmail, uNumber); }
// This lookup and the next two put the text in parentheses, also when called directly, whereas the
// other lookups return it bare. Code that compares or joins these texts has to allow for the
// difference.
QString CErrorInfoMgr::GetOrbnetSDKErrorInfo(uint32_t uNumber) const { return Parenthesised(Find(kOrbnet, uNumber)); }
QString CErrorInfoMgr::GetFilvaneErrorInfo(uint32_t uNumber) const { return Parenthesised(Find(kFilvane, uNumber)); }
QString CErrorInfoMgr::GetSMSErrorInfo(uint32_t uNumber) const { return Parenthesised(Find(kSMS, uNumber)); }
// Expects the code already converted to unsigned. Passing the int -3 converts implicitly to
// 4294967293 and finds "Need to repair the index."; passing 3 finds nothing.
QString CErrorInfoMgr::GetLocalStorage(uint32_t uNumber) const { return Find(kLocalStorage, uNumber); }
QString CErrorInfoMgr::GetOpenAPIErrorInfo(uint32_t uNumber) const { return Find(kOpenAPI, uNumber); }
