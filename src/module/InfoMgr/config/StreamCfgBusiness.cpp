/*
 * Reads and writes the per-channel settings of a device: compression and similar records, picture
 * settings, colours, PTZ protocols and encoding abilities. Plain records go through the shared
 * CfgDetail patterns, while OSD, motion, video loss, cover and privacy are parts of one picture
 * record that is read, patched and written back whole. The encoding abilities arrive as XML, which
 * is parsed into fixed lists of slots. Two further groups of helpers turn bitrate codes and
 * resolution names or codes into values for display. No state is kept between calls, so each call
 * works only on its arguments and on local working copies.
 */
#include "module/InfoMgr/config/StreamCfgBusiness.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "platform/kivo/Kivo.h"

namespace Corvane {

namespace {

// Channel number that addresses the device as a whole instead of one channel.
const int kDevice = -1;
const size_t kPictureSize = sizeof(ORBNET_PICCFG_V30);
// The XML request built in GetIPCEncodeParameters takes about 200 bytes with both channel numbers
// filled in, so it fits with room to spare.
const uint32_t kRequestSize = 1024;
// Too large for the stack, so the answer buffer is a vector.
const uint32_t kAnswerSize = 3 * 1024 * 1024;
// Slots in each list of the encode record. PraseStrIndex also uses it as the upper bound of the
// values it accepts, so changing it changes both.
const int kListSlots = 30;

// Reads the channel's picture configuration into a zeroed working record.
bool ReadPicture(int lUserID, int lChannel, ORBNET_PICCFG_V30* pPicture)
{
    // The memset gives the library a zeroed record, whatever the caller's memory held before.
    std::memset(pPicture, 0, kPictureSize);
    uint32_t dwReturned = 0;
    return ORBNET_GetDVRConfig(lUserID, ORBNET_GET_PICCFG_V30, lChannel, pPicture, kPictureSize, &dwReturned) != 0;
}

// Reads a part of the picture configuration into the caller's record.
template <typename Copy>
int GetPicturePart(int lUserID, int lChannel, const void* pOut, Copy copy)
{
    // pOut is only tested for null here. The typed pointer to the same record is captured by the
    // copy lambda, so both must name the same object.
    if (lUserID < 0 || lChannel < 0 || pOut == nullptr)
        return -1;
    auto pPicture = std::make_unique<ORBNET_PICCFG_V30>();
    if (!ReadPicture(lUserID, lChannel, pPicture.get()))
        return -1;
    // Reached only after a successful read, so a failure leaves the caller's record as it was.
    copy(*pPicture);
    return 0;
}

// Patches one part over the record the device returned and writes all of
// it back; nothing is written when the read failed, so the other parts
// cannot be overwritten with zeros.
template <typename Patch>
int SetPicturePart(int lUserID, int lChannel, const void* pIn, Patch patch)
{
    // As in GetPicturePart, pIn serves only the null test, and the patch lambda does the actual
    // reading from the caller's record.
    if (lUserID < 0 || lChannel < 0 || pIn == nullptr)
        return -1;
    auto pPicture = std::make_unique<ORBNET_PICCFG_V30>();
    if (!ReadPicture(lUserID, lChannel, pPicture.get()))
        return -1;
    patch(*pPicture);
    // The device is sent the full record, not just the patched part. Between the read and this
    // write nothing is locked, so a change made to the same channel by someone else in that time
    // is overwritten with the values read earlier.
    return ORBNET_SetDVRConfig(lUserID, ORBNET_SET_PICCFG_V30, lChannel, pPicture.get(), kPictureSize) ? 0 : -1;
}

// A missing node has an empty child value in pugixml, so an absent element gives 0, as does text
// that does not start with a number.
uint32_t UnsignedText(const pugi::xml_node& node)
{
    return static_cast<uint32_t>(std::strtoul(node.child_value(), nullptr, 10));
}

// Fills one stream's lists, main or sub, from its XML element. Children may come in any order, and
// an absent one leaves its output as the caller prepared it. For the encode types and frame rates,
// the Range element must be the first child or the list is skipped.
void ParseStream(const pugi::xml_node& stream, int32_t* pEncodeTypes, uint32_t* pIndexes, char (*pNames)[32],
                 uint32_t* pMin, uint32_t* pMax, int32_t* pFrameRates)
{
    for (pugi::xml_node child = stream.first_child(); child; child = child.next_sibling()) {
        const std::string strName = child.name();
        if (strName == "VideoEncodeType") {
            pugi::xml_node range = child.first_child();
            if (range && std::string(range.name()) == "Range")
                CStreamCfgBusiness::PraseStrIndex(range.child_value(), pEncodeTypes, kListSlots);
        } else if (strName == "VideoResolutionList") {
            // The slot number follows the position in the list: the loop step also runs after the
            // continue below, so an element of another name uses up a slot and leaves it at its
            // prepared value. Index and name of one resolution share the same slot.
            int i = 0;
            for (pugi::xml_node entry = child.first_child(); entry; entry = entry.next_sibling(), ++i) {
                if (i >= kListSlots)
                    break;
                if (std::string(entry.name()) != "VideoResolutionEntry")
                    continue;
                pIndexes[i] = UnsignedText(entry.child("Index"));
                const char* pszName = entry.child("Name").child_value();
                // The slot is cleared first so a short name is padded with zeros. A name of 32
                // bytes or more fills the slot completely and has no terminator, so readers must
                // limit themselves to 32 bytes.
                std::memset(pNames[i], 0, 32);
                std::memcpy(pNames[i], pszName, std::min<size_t>(32, std::strlen(pszName)));
            }
        } else if (strName == "VideoBitrate") {
            *pMin = UnsignedText(child.child("Min"));
            *pMax = UnsignedText(child.child("Max"));
        } else if (strName == "VideoFrameRate") {
            pugi::xml_node range = child.first_child();
            if (range && std::string(range.name()) == "Range")
                CStreamCfgBusiness::PraseStrIndex(range.child_value(), pFrameRates, kListSlots);
        }
    }
}

} // namespace

// Defines the Get and Set of one record type. Only the channel is checked here; the user and the
// record pointer are passed on to CfgDetail with the record size and the pair's flags. Unlike the
// device pairs, the channel is a parameter instead of a fixed column of the list.
#define CORVANE_DEFINE_STREAM_PAIR(name, rec, r, w, fl) \
    int CStreamCfgBusiness::Get##name(int lUserID, int lChannel, rec* pRecord) \
    { \
        if (lChannel < 0) \
            return -1; \
        return CfgDetail::Read(lUserID, r, lChannel, pRecord, sizeof(rec), fl); \
    } \
    int CStreamCfgBusiness::Set##name(int lUserID, int lChannel, rec* pRecord) \
    { \
        if (lChannel < 0) \
            return -1; \
        return CfgDetail::Write(lUserID, w, lChannel, pRecord, sizeof(rec), fl); \
    }
CORVANE_STREAM_CFG_PAIRS(CORVANE_DEFINE_STREAM_PAIR)
#undef CORVANE_DEFINE_STREAM_PAIR

int CStreamCfgBusiness::GetAccessCameraInfo(int lUserID, int lChannel, ORBNET_ACCESS_CAMERA_INFO* pRecord)
{
    // The channel is the one argument tested at this level, since the shared read pattern also
    // serves device records, whose channel is -1.
    if (lChannel < 0)
        return -1;
    return CfgDetail::Read(lUserID, 6201, lChannel, pRecord, sizeof *pRecord, kCfgPresetRead);
}

// The caller chooses which holiday schedule is read by giving the command number, which is passed
// on unchecked. It must be a read command whose answer is an ORBNET_HOLIDAY_HANDLE, because that
// size is used for the buffer.
int CStreamCfgBusiness::GetMotionHolidayParameters(int lUserID, int lChannel, int iCommand,
                                                   ORBNET_HOLIDAY_HANDLE* pRecord)
{
    if (lChannel < 0)
        return -1;
    return CfgDetail::Read(lUserID, static_cast<uint32_t>(iCommand), lChannel, pRecord, sizeof *pRecord, 0);
}

// Counterpart of the read above and takes the matching write command. The preset flag sets the
// size word in the caller's own record before the write, which is why pRecord is not const.
int CStreamCfgBusiness::SetMotionHolidayParameters(int lUserID, int lChannel, int iCommand,
                                                   ORBNET_HOLIDAY_HANDLE* pRecord)
{
    if (lChannel < 0)
        return -1;
    return CfgDetail::Write(lUserID, static_cast<uint32_t>(iCommand), lChannel, pRecord, sizeof *pRecord,
                            kCfgPresetWrite);
}

int CStreamCfgBusiness::GetVideoPictureParameters(int lUserID, int lChannel, _tagPictureColor* pColors)
{
    if (lUserID < 0 || lChannel < 0 || pColors == nullptr)
        return -1;
    // The four values are collected in a local copy, so a failed call cannot leave the caller with
    // a mix of old and new colours.
    _tagPictureColor struWork{};
    if (!ORBNET_GetVideoEffect(lUserID, lChannel, &struWork.dwBrightness, &struWork.dwContrast,
                               &struWork.dwSaturation, &struWork.dwHue))
        return -1;
    *pColors = struWork;
    return 0;
}

// Unlike most writes here, a refused call returns the library's error number instead of -1, so
// callers should compare with 0 and not test for a negative result.
int CStreamCfgBusiness::SetVideoPictureParameters(int lUserID, int lChannel, const _tagPictureColor* pColors)
{
    if (lUserID < 0 || lChannel < 0 || pColors == nullptr)
        return -1;
    if (!ORBNET_SetVideoEffect(lUserID, lChannel, pColors->dwBrightness, pColors->dwContrast, pColors->dwSaturation,
                               pColors->dwHue))
        return static_cast<int>(ORBNET_GetLastError());
    return 0;
}

// Addresses the colours by a real handle instead of by user and channel, and so uses the client
// calls of the library.
int CStreamCfgBusiness::GetPictureColors(int lRealHandle, _tagPictureColor* pColors)
{
    if (lRealHandle < 0 || pColors == nullptr)
        return -1;
    // A refused read reports failure rather than handing out colours that
    // were never read.
    _tagPictureColor struWork{};
    if (!ORBNET_ClientGetVideoEffect(lRealHandle, &struWork.dwBrightness, &struWork.dwContrast,
                                     &struWork.dwSaturation, &struWork.dwHue))
        return -1;
    *pColors = struWork;
    return 0;
}

// Here a refused call gives plain -1, not the library's error number as in
// SetVideoPictureParameters.
int CStreamCfgBusiness::SetPictureColors(int lRealHandle, const _tagPictureColor* pColors)
{
    if (lRealHandle < 0 || pColors == nullptr)
        return -1;
    return ORBNET_ClientSetVideoEffect(lRealHandle, pColors->dwBrightness, pColors->dwContrast,
                                       pColors->dwSaturation, pColors->dwHue)
               ? 0
               : -1;
}

int CStreamCfgBusiness::GetPTZProtocol(int lUserID, ORBNET_PTZCFG* pList)
{
    if (lUserID < 0 || pList == nullptr)
        return -1;
    auto pWork = std::make_unique<ORBNET_PTZCFG>();
    std::memset(pWork.get(), 0, sizeof *pWork);
    if (!ORBNET_GetPTZProtocol(lUserID, pWork.get()))
        return -1;
    *pList = *pWork;
    return 0;
}

// Same as GetPTZProtocol but for a given channel. The channel is handed to the library without a
// range check, so a negative one is not refused here.
int CStreamCfgBusiness::GetPTZProtocolEx(int lUserID, int lChannel, ORBNET_PTZCFG* pList)
{
    if (lUserID < 0 || pList == nullptr)
        return -1;
    auto pWork = std::make_unique<ORBNET_PTZCFG>();
    std::memset(pWork.get(), 0, sizeof *pWork);
    if (!ORBNET_GetPTZProtocol_Ex(lUserID, lChannel, pWork.get()))
        return -1;
    *pList = *pWork;
    return 0;
}

int CStreamCfgBusiness::GetCompressionAbility(int lUserID, int lChannel, ORBNET_COMPRESSIONCFG_ABILITY* pAbility)
{
    if (lUserID < 0 || lChannel < 0 || pAbility == nullptr)
        return -1;
    auto pWork = std::make_unique<ORBNET_COMPRESSIONCFG_ABILITY>();
    std::memset(pWork.get(), 0, sizeof *pWork);
    // The library takes the channel as the raw bytes of an integer behind a char pointer, not as
    // text. The int32_t copy fixes the input at four bytes.
    int32_t iChannel = lChannel;
    if (!ORBNET_GetDeviceAbility(lUserID, ORBNET_ABILITY_COMPRESSION_RECORD, reinterpret_cast<const char*>(&iChannel),
                                 sizeof iChannel, reinterpret_cast<char*>(pWork.get()), sizeof *pWork))
        return -1;
    std::memcpy(pAbility, pWork.get(), sizeof *pWork);
    return 0;
}

// pCondition says what is asked for, while lChannel is only checked for being non-negative and is
// not sent. pStatus is passed straight to the library, so it may change even when the call fails;
// pEffect changes only on success.
int CStreamCfgBusiness::GetDefaultVideoEffect(int lUserID, int lChannel, ORBNET_DEFAULT_VIDEO_COND* pCondition,
                                              ORBNET_VIDEO_EFFECT* pEffect, uint32_t* pStatus)
{
    if (lUserID < 0 || lChannel < 0 || pCondition == nullptr || pEffect == nullptr || pStatus == nullptr)
        return -1;
    // One condition, so one entry: the count is 1, never the channel.
    ORBNET_VIDEO_EFFECT struWork{};
    if (!ORBNET_GetDeviceConfig(lUserID, ORBNET_DEFAULT_VIDEO_EFFECT, 1, pCondition, sizeof *pCondition, pStatus,
                                &struWork, sizeof struWork))
        return -1;
    *pEffect = struWork;
    return 0;
}

// lChannel is only checked for being non-negative; the remote control receives the record alone.
int CStreamCfgBusiness::SetSingleVideoEffect(int lUserID, int lChannel, ORBNET_VIDEOPARA_V40* pValue)
{
    if (lUserID < 0 || lChannel < 0 || pValue == nullptr)
        return -1;
    return ORBNET_RemoteControl(lUserID, ORBNET_SET_SINGLE_VIDEO_PARAM, pValue, sizeof *pValue) ? 0 : -1;
}

// Returns 1 as soon as one holiday in the device's table is enabled, not only when all are. A
// failed read also returns 0, so the caller cannot tell it from a table with no enabled holiday.
int CStreamCfgBusiness::ParaseAllHolidayEnable(int lUserID)
{
    auto pTable = std::make_unique<ORBNET_HOLIDAY_PARAM_CFG>();
    std::memset(pTable.get(), 0, sizeof *pTable);
    uint32_t dwReturned = 0;
    if (!ORBNET_GetDVRConfig(lUserID, 1240, kDevice, pTable.get(), sizeof *pTable, &dwReturned))
        return 0;
    for (const ORBNET_HOLIDAY_PARAM& h : pTable->struHolidayParam)
        if (h.byEnable != 0)
            return 1;
    return 0;
}

// Copies the channel name and OSD fields out of the picture record one by one, as they are
// separate members there. SetOSDParameters mirrors this list, so a field added to one has to be
// added to the other.
int CStreamCfgBusiness::GetOSDParameters(int lUserID, int lChannel, _tagOSDParameters* pOSD)
{
    return GetPicturePart(lUserID, lChannel, pOSD, [pOSD](const ORBNET_PICCFG_V30& p) {
        pOSD->dwShowChanName = p.dwShowChanName;
        pOSD->wShowNameTopLeftX = p.wShowNameTopLeftX;
        pOSD->wShowNameTopLeftY = p.wShowNameTopLeftY;
        // The length is that of the destination here and of the picture record in
        // SetOSDParameters. The two name arrays must therefore stay the same size, or one
        // direction would read past its source.
        std::memcpy(pOSD->sChanName, p.sChanName, sizeof pOSD->sChanName);
        pOSD->dwShowOsd = p.dwShowOsd;
        pOSD->wOSDTopLeftX = p.wOSDTopLeftX;
        pOSD->wOSDTopLeftY = p.wOSDTopLeftY;
        pOSD->byOSDType = p.byOSDType;
        pOSD->byDispWeek = p.byDispWeek;
        pOSD->byOSDAttrib = p.byOSDAttrib;
        pOSD->byHourOSDType = p.byHourOSDType;
        pOSD->byFontSize = p.byFontSize;
    });
}

// With bKeepName set, the channel name just read from the device is written back and the one in
// pOSD is ignored. The display switch and position of the name are still taken from pOSD.
int CStreamCfgBusiness::SetOSDParameters(int lUserID, int lChannel, const _tagOSDParameters* pOSD, bool bKeepName)
{
    return SetPicturePart(lUserID, lChannel, pOSD, [pOSD, bKeepName](ORBNET_PICCFG_V30& p) {
        p.dwShowChanName = pOSD->dwShowChanName;
        p.wShowNameTopLeftX = pOSD->wShowNameTopLeftX;
        p.wShowNameTopLeftY = pOSD->wShowNameTopLeftY;
        if (!bKeepName)
            std::memcpy(p.sChanName, pOSD->sChanName, sizeof p.sChanName);
        p.dwShowOsd = pOSD->dwShowOsd;
        p.wOSDTopLeftX = pOSD->wOSDTopLeftX;
        p.wOSDTopLeftY = pOSD->wOSDTopLeftY;
        p.byOSDType = pOSD->byOSDType;
        p.byDispWeek = pOSD->byDispWeek;
        p.byOSDAttrib = pOSD->byOSDAttrib;
        p.byHourOSDType = pOSD->byHourOSDType;
        p.byFontSize = pOSD->byFontSize;
    });
}

// The motion settings lie in the picture record as a block of bytes, which is copied over the
// typed record. The length is that of ORBNET_MOTION_V30, so the block must be at least that large;
// the video loss and cover methods depend on the same match.
int CStreamCfgBusiness::GetMotionParameters(int lUserID, int lChannel, ORBNET_MOTION_V30* pMotion)
{
    return GetPicturePart(lUserID, lChannel, pMotion,
                          [pMotion](const ORBNET_PICCFG_V30& p) { std::memcpy(pMotion, p.byMotion, sizeof *pMotion); });
}

// Replaces the whole motion block, so the caller should start from a record filled by
// GetMotionParameters if only some of its fields are to change.
int CStreamCfgBusiness::SetMotionParameters(int lUserID, int lChannel, const ORBNET_MOTION_V30* pMotion)
{
    return SetPicturePart(lUserID, lChannel, pMotion,
                          [pMotion](ORBNET_PICCFG_V30& p) { std::memcpy(p.byMotion, pMotion, sizeof *pMotion); });
}

int CStreamCfgBusiness::GetVideoLossParameters(int lUserID, int lChannel, ORBNET_VILOST_V30* pVideoLoss)
{
    return GetPicturePart(lUserID, lChannel, pVideoLoss, [pVideoLoss](const ORBNET_PICCFG_V30& p) {
        std::memcpy(pVideoLoss, p.byVILost, sizeof *pVideoLoss);
    });
}

int CStreamCfgBusiness::SetVideoLossParameters(int lUserID, int lChannel, const ORBNET_VILOST_V30* pVideoLoss)
{
    return SetPicturePart(lUserID, lChannel, pVideoLoss, [pVideoLoss](ORBNET_PICCFG_V30& p) {
        std::memcpy(p.byVILost, pVideoLoss, sizeof *pVideoLoss);
    });
}

int CStreamCfgBusiness::GetCoverParameters(int lUserID, int lChannel, ORBNET_HIDEALARM_V30* pCover)
{
    return GetPicturePart(lUserID, lChannel, pCover,
                          [pCover](const ORBNET_PICCFG_V30& p) { std::memcpy(pCover, p.byHideAlarm, sizeof *pCover); });
}

int CStreamCfgBusiness::SetCoverParameters(int lUserID, int lChannel, const ORBNET_HIDEALARM_V30* pCover)
{
    return SetPicturePart(lUserID, lChannel, pCover,
                          [pCover](ORBNET_PICCFG_V30& p) { std::memcpy(p.byHideAlarm, pCover, sizeof *pCover); });
}

int CStreamCfgBusiness::GetPrivacyParameters(int lUserID, int lChannel, _tagPrivacyParameters* pPrivacy)
{
    return GetPicturePart(lUserID, lChannel, pPrivacy, [pPrivacy](const ORBNET_PICCFG_V30& p) {
        pPrivacy->dwEnableHide = p.dwEnableHide;
        std::memcpy(pPrivacy->wShelter, p.wShelter, sizeof pPrivacy->wShelter);
    });
}

// Patches only the hide switch and the shelter areas; OSD, motion and the alarm blocks go back as
// the device returned them.
int CStreamCfgBusiness::SetPrivacyParameters(int lUserID, int lChannel, const _tagPrivacyParameters* pPrivacy)
{
    return SetPicturePart(lUserID, lChannel, pPrivacy, [pPrivacy](ORBNET_PICCFG_V30& p) {
        p.dwEnableHide = pPrivacy->dwEnableHide;
        std::memcpy(p.wShelter, pPrivacy->wShelter, sizeof p.wShelter);
    });
}

// Asks for the abilities of one channel and falls back to the device's general compression ability
// when that is refused. Unlike the other reads, it overwrites the caller's record even on failure,
// with the prepared empty lists. A return of 0 means that the device answered; an answer that
// cannot be parsed also gives 0 and leaves the lists empty.
int CStreamCfgBusiness::GetIPCEncodeParameters(int lUserID, int lChannel, _tagIPCEncodeParameters* pRecord)
{
    if (pRecord == nullptr)
        return -1;
    auto pPrepared = std::make_unique<_tagIPCEncodeParameters>();
    std::memset(pPrepared.get(), 0, sizeof *pPrepared);
    // Filling with 0xFF bytes makes each int32_t slot -1 and each uint32_t slot 0xFFFFFFFF. This
    // marks a slot as unused, which zero could not do because 0 is a valid index. The parser
    // writes only the slots it has values for.
    std::memset(pPrepared->iMainEncodeType, 0xFF, sizeof pPrepared->iMainEncodeType);
    std::memset(pPrepared->iSubEncodeType, 0xFF, sizeof pPrepared->iSubEncodeType);
    std::memset(pPrepared->dwMainResolutionIndex, 0xFF, sizeof pPrepared->dwMainResolutionIndex);
    std::memset(pPrepared->dwSubResolutionIndex, 0xFF, sizeof pPrepared->dwSubResolutionIndex);
    std::memset(pPrepared->iMainFrameRate, 0xFF, sizeof pPrepared->iMainFrameRate);
    std::memset(pPrepared->iSubFrameRate, 0xFF, sizeof pPrepared->iSubFrameRate);

    // The same channel number is put in as audio and as video channel; the voice talk channel is
    // always 1.
    std::vector<char> vecRequest(kRequestSize, 0);
    std::snprintf(vecRequest.data(), vecRequest.size(),
                  "<AudioVideoCompressInfo><AudioChannelNumber>%d</AudioChannelNumber><VoiceTalkChannelNumber>1"
                  "</VoiceTalkChannelNumber><VideoChannelNumber>%d</VideoChannelNumber></AudioVideoCompressInfo>",
                  lChannel, lChannel);
    std::vector<char> vecAnswer(kAnswerSize, 0);
    const std::clock_t tStart = std::clock();
    bool bRead = ORBNET_GetDeviceAbility(lUserID, ORBNET_ABILITY_COMPRESS_CHANNELS, vecRequest.data(),
                                         static_cast<uint32_t>(std::strlen(vecRequest.data())), vecAnswer.data(),
                                         kAnswerSize) != 0;
    if (bRead) {
        Kivo_OutputDebug("--QF--- sus: %d", static_cast<int>(std::clock() - tStart));
    } else {
        Kivo_OutputDebug("--QF--- fal: %d", static_cast<int>(std::clock() - tStart));
        // Clears whatever the refused call may have left, so the parser cannot see remains of it
        // behind a shorter second answer.
        std::fill(vecAnswer.begin(), vecAnswer.end(), 0);
        bRead = ORBNET_GetDeviceAbility(lUserID, ORBNET_ABILITY_COMPRESS, nullptr, 0, vecAnswer.data(), kAnswerSize) != 0;
        if (!bRead)
            Kivo_OutputDebug("ORBNET_GetDeviceAbility failed. ORBNET_GetLastError = %d",
                             static_cast<int>(ORBNET_GetLastError()));
    }
    if (bRead) {
        // Ends the text even if the library filled the buffer to its last byte, as the parser
        // reads up to a zero.
        vecAnswer.back() = '\0';
        ParseIPCEncodeInfo(vecAnswer.data(), pPrepared.get());
    }
    std::memcpy(pRecord, pPrepared.get(), sizeof *pPrepared);
    return bRead ? 0 : -1;
}

// Walks the answer down to its channel entries and stores them in pRecord. It reports nothing: a
// null argument, broken XML or another root element leaves the record as the caller prepared it.
// The caller must preset the unused-slot marks, since none are set here.
void CStreamCfgBusiness::ParseIPCEncodeInfo(const char* pszXml, _tagIPCEncodeParameters* pRecord)
{
    if (pszXml == nullptr || pRecord == nullptr)
        return;
    pugi::xml_document doc;
    if (!doc.load_string(pszXml))
        return;
    pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "AudioVideoCompressInfo")
        return;
    for (pugi::xml_node video : root.children("VideoCompressInfo"))
        for (pugi::xml_node list : video.children("ChannelList"))
            for (pugi::xml_node entry : list.children("ChannelEntry"))
                for (pugi::xml_node child = entry.first_child(); child; child = child.next_sibling()) {
                    const std::string strName = child.name();
                    if (strName == "ChannelNumber") {
                        pRecord->dwChannel = UnsignedText(child);
                    } else if (strName == "MainChannel") {
                        ParseStream(child, pRecord->iMainEncodeType, pRecord->dwMainResolutionIndex,
                                    pRecord->sMainResolutionName, &pRecord->dwMainMinBitrate,
                                    &pRecord->dwMainMaxBitrate, pRecord->iMainFrameRate);
                    } else if (strName == "SubChannelList") {
                        // The record has one set of sub stream fields, so each SubChannelEntry is
                        // parsed into the same lists.
                        for (pugi::xml_node sub : child.children("SubChannelEntry"))
                            ParseStream(sub, pRecord->iSubEncodeType, pRecord->dwSubResolutionIndex,
                                        pRecord->sSubResolutionName, &pRecord->dwSubMinBitrate,
                                        &pRecord->dwSubMaxBitrate, pRecord->iSubFrameRate);
                    }
                }
}

// Splits a comma-separated list of numbers into consecutive slots and leaves the slots behind the
// last value untouched. For example, "0,3,5" with a limit of 30 writes 0, 3 and 5 to slots 0 to 2,
// and slot 3 keeps its mark.
void CStreamCfgBusiness::PraseStrIndex(const std::string& strText, int32_t* pValues, int iLimit)
{
    if (pValues == nullptr || iLimit <= 0)
        return;
    int iSlot = 0;
    size_t uStart = 0;
    // The comparison includes the end of the text, so an empty last piece is still converted, and
    // strtol turns it into 0. After the last piece uStart is one past the size, which ends the
    // loop.
    while (uStart <= strText.size() && iSlot < iLimit) {
        size_t uEnd = strText.find(',', uStart);
        if (uEnd == std::string::npos)
            uEnd = strText.size();
        const long lValue = std::strtol(strText.substr(uStart, uEnd - uStart).c_str(), nullptr, 10);
        // iLimit bounds the value as well as the slot count. The first value out of range ends the
        // parse but keeps those before it: "1,2,40,3" with a limit of 30 fills two slots only.
        if (lValue < 0 || lValue >= iLimit)
            return;
        pValues[iSlot++] = static_cast<int32_t>(lValue);
        uStart = uEnd + 1;
    }
}

// Turns a bitrate code into kbit/s. A code without the top bit is a position in the table, so 23
// gives 2048, and a code past the last entry, 30, gives 0.
uint32_t CStreamCfgBusiness::TransCompresstoNum(uint32_t dwBitrate)
{
    static const uint32_t kKbps[] = {0,    16,   32,   48,   64,   80,   96,   128,  160,  192,  224,
                                     256,  320,  384,  448,  512,  640,  768,  896,  1024, 1280, 1536,
                                     1792, 2048, 2560, 3072, 4096, 5120, 6144, 7168, 8192};
    // With the top bit set the code carries the bitrate itself in bits 10 to 30, in units of 1024.
    // For example, 0x80200000 shifted by 10 is 0x200800, and the mask removes the flag bit to
    // leave 0x800, which is 2048.
    if (dwBitrate & 0x80000000u)
        return (dwBitrate >> 10) & 0x1FFFFF;
    return dwBitrate < sizeof kKbps / sizeof kKbps[0] ? kKbps[dwBitrate] : 0;
}

// Finds the first key contained in the name, ignoring ASCII case, and returns its label with the
// size. Thus "qcif" gives "QCIF(176*144)" for PAL and "QCIF(176*120)" otherwise. A name without a
// match comes back unchanged, in its original case.
std::string CStreamCfgBusiness::TransResolution(const std::string& strName, bool bPAL)
{
    struct Entry {
        const char* pszKey;
        const char* pszPAL;
        const char* pszNTSC;
    };
    // The order matters because keys are matched as substrings: a longer key must stand before any
    // key it contains. DCIF, QCIF, 4CIF and 2CIF precede CIF, QQVGA precedes QVGA and both precede
    // VGA, SXGAP precedes SXGA, which precedes XGA, and 1080I precedes 1080. A null third column
    // means that the size does not depend on the video standard.
    static const Entry kTable[] = {
        {"DCIF", "DCIF(528*384)", "DCIF(528*320)"},   {"QCIF", "QCIF(176*144)", "QCIF(176*120)"},
        {"4CIF", "4CIF(704*576)", "4CIF(704*480)"},   {"2CIF", "2CIF(704*288)", "2CIF(704*240)"},
        {"WD1", "WD1(960*576)", "WD1(960*480)"},      {"CIF", "CIF(352*288)", "CIF(352*240)"},
        {"QQVGA", "QQVGA(160*120)", nullptr},         {"QVGA", "QVGA(320*240)", nullptr},
        {"UXGA", "UXGA(1600*1200)", nullptr},         {"SVGA", "SVGA(800*600)", nullptr},
        {"720", "HD720p(1280*720)", nullptr},         {"XVGA", "XVGA(1280*960)", nullptr},
        {"900", "HD900p(1600*912)", nullptr},         {"SXGAP", "SXGAp(1280*1024)", nullptr},
        {"1080I", "HD1080i(1920*1080)", nullptr},     {"1080", "HD1080p(1920*1080)", nullptr},
        {"SXGA", "SXGA(1280*1024)", nullptr},         {"XGA", "XGA(1024*768)", nullptr},
        {"VGA", "VGA(640*480)", nullptr},
    };
    std::string strUpper = strName;
    for (char& c : strUpper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    for (const Entry& e : kTable)
        if (strUpper.find(e.pszKey) != std::string::npos)
            return (bPAL || e.pszNTSC == nullptr) ? e.pszPAL : e.pszNTSC;
    return strName;
}

// Gives the label for a numeric resolution code. There is no video standard argument, so codes 0
// to 4 give the PAL sizes of TransResolution. Codes without a case, such as 5 or 23, return an
// empty string, which the caller has to handle.
std::string CStreamCfgBusiness::TransResolutionByValue(int iCode)
{
    switch (iCode) {
    case 0: return "DCIF(528*384)";
    case 1: return "CIF(352*288)";
    case 2: return "QCIF(176*144)";
    case 3: return "4CIF(704*576)";
    case 4: return "2CIF(704*288)";
    case 6: return "QVGA(320*240)";
    case 16: return "VGA(640*480)";
    case 17: return "UXGA(1600*1200)";
    case 18: return "SVGA(800*600)";
    case 19: return "HD720p(1280*720)";
    case 20: return "XVGA(1280*960)";
    case 21: return "HD900p(1600*912)";
    case 22: return "SXGAp(1280*1024)";
    case 27: return "HD1080i(1920*1080)";
    case 28: return "2560*1920";
    case 29: return "1600*304";
    case 30: return "2048*1536";
    case 31: return "2448*2048";
    case 32: return "2448*1200";
    case 33: return "2448*800";
    case 34: return "XGA(1024*768)";
    default: return std::string();
    }
}

} // namespace Corvane
