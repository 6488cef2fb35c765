/*
 * Asks a device for its capability documents and parses the answers into records. Most getters
 * only build a request string and call Query, which resets the record, lets Fetch repeat the call
 * with growing buffers, and then either parses the answer or writes a failure line. Two getters
 * run their own sequence, because they fall back to a query without channels when the device
 * rejects the channel form. Getters return true when the device answered, and otherwise hand the
 * error number back through uiError.
 */
#include "module/InfoMgr/CapabilitySet/CapabilityApp.h"

#include "module/Log/LogService.h"
#include "platform/kivo/Kivo.h"
#include "platform/orbnet/OrbNet.h"

#include <cstring>

namespace Corvane
{

namespace
{

// Buffer sizes and tries of each kind of document.
struct FetchPlan
{
    // Try number i uses a buffer of i times this size, so growth is linear: with 8192 the third
    // try has 24576 bytes.
    uint32_t uiStep; // first buffer, and growth per try
    // Together with uiStep this caps the answer size: 100 tries of 8192 end at 819200 bytes.
    int iTries;
};

const FetchPlan kSmallDocument = {8192, 100};        // types 1, 2, 7
// Starts at 3 MiB and ends at 30 MiB on the tenth try, so raising either number has a real memory
// cost per query.
const FetchPlan kCompression = {3145728, 10};        // types 3, 4, 8
const FetchPlan kCameraParameters = {16384, 100};    // types 9, 5, 13
const FetchPlan kChannelDocument = {1024, 1000};     // types 10, 11, 14, 15, 17

// Outcome of one run of tries: 0 and the answer, or the error number of the
// first failure other than 43, or 43 when no answer ever fitted.
unsigned int Fetch(int lUserID, uint32_t uiType, const std::string& strRequest, const FetchPlan& plan,
                   std::string& strAnswer)
{
    // A query without a request passes a null pointer and length 0, not a pointer to an empty
    // string.
    const char* pRequest = strRequest.empty() ? nullptr : strRequest.c_str();
    for (int i = 1; i <= plan.iTries; ++i)
    {
        // A new zero-filled buffer for each try. The zeros matter: the call reports no length, so
        // the end of a shorter answer is found by the first zero byte after it.
        std::vector<char> buffer(static_cast<std::size_t>(plan.uiStep) * i, '\0');
        if (ORBNET_GetDeviceAbility(lUserID, uiType, pRequest, static_cast<uint32_t>(strRequest.size()),
                                    buffer.data(), static_cast<uint32_t>(buffer.size())))
        {
            // The answer ends at the first zero byte, or at the end of the
            // buffer when the device filled all of it.
            strAnswer.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
            return 0;
        }
        // Read right after the failed call, before the next try makes another one.
        const unsigned int uiError = ORBNET_GetLastError();
        if (uiError != ORBNET_INSUFFICIENT_BUFFER)
        {
            // Only a too small buffer is worth another try; for other errors a larger buffer would
            // not help, so the loop ends at once.
            return uiError;
        }
    }
    return ORBNET_INSUFFICIENT_BUFFER;
}

// The tags of a query's failure line: in the debug output after a device
// error and after the tries ran out, and in the log.
struct FailureTags
{
    const char* szDebugOnError;
    const char* szDebugOnRanOut;
    const char* szLog;
};

// The sets differ only in which tag goes where. With kJpegTags a device error is tagged xub in the
// debug output and qz in the log, while running out of tries is tagged qz in both.
const FailureTags kXub = {"xub", "xub", "xub"};
const FailureTags kQz = {"qz", "qz", "qz"};
const FailureTags kCameraTags = {"qz", "qz", "xub"};
const FailureTags kJpegTags = {"xub", "qz", "qz"};

void WriteFailure(const FailureTags& tags, const char* szName, int lUserID, unsigned int uiError)
{
    // The error number alone tells the two cases apart, because Fetch returns the insufficient
    // buffer number only after its last try.
    const char* szDebugTag = uiError == ORBNET_INSUFFICIENT_BUFFER ? tags.szDebugOnRanOut : tags.szDebugOnError;
    Kivo_OutputDebug("[%s]failure to CCapabilityApp::%s, userID = [%d], error code = [%d]", szDebugTag, szName,
                     lUserID, static_cast<int>(uiError));
    CORVANE_LOG(LOG_LEVEL_ERR, "[%s]failure to CCapabilityApp::%s, userID = [%d], error code = [%d]", tags.szLog,
                szName, lUserID, static_cast<int>(uiError));
}

// The common query: reset, fetch, parse.
template <class R>
bool Query(R& record, unsigned int& uiError, int lUserID, uint32_t uiType, const std::string& strRequest,
           const FetchPlan& plan, const char* szName, const FailureTags& tags)
{
    // Clears what the caller's record held, so a failed query leaves an empty record and not the
    // data of an earlier device.
    record = R(std::string());
    uiError = 0;
    std::string strAnswer;
    const unsigned int uiResult = Fetch(lUserID, uiType, strRequest, plan, strAnswer);
    if (uiResult == 0)
    {
        // Parse reports nothing back. True therefore means that the device answered, not that the
        // document contained anything; the record itself has to show that.
        record.Parse(strAnswer);
        return true;
    }
    WriteFailure(tags, szName, lUserID, uiResult);
    uiError = uiResult;
    return false;
}

std::string ChannelList(const std::vector<int>& vecChannels)
{
    std::string strList;
    ArrayToString<int>(strList, vecChannels, ',');
    return strList;
}

// "<Root version="2.0"><channelNO>n</channelNO></Root>", or with an element
// name "...</channelNO><Name/></Root>".
std::string ChannelRequest(const char* szRoot, int iChannel, const std::string& strElement)
{
    // Both szRoot and strElement go in unescaped, so they must be plain element names.
    std::string strRequest = std::string("<") + szRoot + " version=\"2.0\"><channelNO>" + std::to_string(iChannel) +
                             "</channelNO>";
    if (!strElement.empty())
    {
        strRequest += "<" + strElement + "/>";
    }
    return strRequest + "</" + szRoot + ">";
}

} // namespace

bool CCapabilityApp::GetBasicCapability(BasicCapability& capability, unsigned int& uiError, int lUserID)
{
    return Query(capability, uiError, lUserID, ORBNET_ABILITY_BASIC, std::string(), kSmallDocument,
                 "GetBasicCapability", kXub);
}

bool CCapabilityApp::GetNetworkSetting(NetworkSetting& setting, unsigned int& uiError, int lUserID)
{
    return Query(setting, uiError, lUserID, ORBNET_ABILITY_NETWORK, std::string(), kSmallDocument,
                 "GetNetworkSetting", kXub);
}

bool CCapabilityApp::GetDeviceRAIDParam(RAID& raid, unsigned int& uiError, int lUserID)
{
    // The failure line calls this query GetRAIDParam, which is the name to search for in a log.
    return Query(raid, uiError, lUserID, ORBNET_ABILITY_RAID, std::string(), kSmallDocument, "GetRAIDParam", kXub);
}

bool CCapabilityApp::GetAudioVideoCompressInfo(AudioVideoCompressInfo& info, unsigned int& uiError, int lUserID)
{
    return Query(info, uiError, lUserID, ORBNET_ABILITY_COMPRESS, std::string(), kCompression,
                 "GetAudioVideoCompressInfo", kXub);
}

// Asks for chosen channels first and falls back to the overload without channels on a device
// error. The lists are independent: an empty one leaves its element out, and three empty ones send
// a bare root.
bool CCapabilityApp::GetAudioVideoCompressInfo(AudioVideoCompressInfo& info, const std::vector<int>& vecAudioChannels,
                                               const std::vector<int>& vecVoiceTalkChannels,
                                               const std::vector<int>& vecVideoChannels, unsigned int& uiError,
                                               int lUserID)
{
    info = AudioVideoCompressInfo(std::string());
    uiError = 0;

    std::string strRequest = "<AudioVideoCompressInfo>";
    if (!vecAudioChannels.empty())
    {
        strRequest += "<AudioChannelNumber>" + ChannelList(vecAudioChannels) + "</AudioChannelNumber>";
    }
    if (!vecVoiceTalkChannels.empty())
    {
        strRequest += "<VoiceTalkChannelNumber>" + ChannelList(vecVoiceTalkChannels) + "</VoiceTalkChannelNumber>";
    }
    if (!vecVideoChannels.empty())
    {
        strRequest += "<VideoChannelNumber>" + ChannelList(vecVideoChannels) + "</VideoChannelNumber>";
    }
    strRequest += "</AudioVideoCompressInfo>";

    std::string strAnswer;
    const unsigned int uiResult =
        Fetch(lUserID, ORBNET_ABILITY_COMPRESS_CHANNELS, strRequest, kCompression, strAnswer);
    if (uiResult == 0)
    {
        info.Parse(strAnswer);
        return true;
    }
    // No fallback here: the device did accept the request, and only the size of the answer was the
    // problem.
    if (uiResult == ORBNET_INSUFFICIENT_BUFFER)
    {
        WriteFailure(kXub, "GetAudioVideoCompressInfo", lUserID, uiResult);
        uiError = uiResult;
        return false;
    }
    // A device without the channel form may still answer for all channels.
    if (GetAudioVideoCompressInfo(info, uiError, lUserID))
    {
        return true;
    }
    WriteFailure(kXub, "GetAudioVideoCompressInfo", lUserID, uiError);
    return false;
}

bool CCapabilityApp::GetCurrentCompressInfo(CurrentCompressInfo& info, int iChannel, int iVideoEncodeType,
                                            int iVideoResolution, unsigned int& uiError, int lUserID)
{
    // The three numbers are sent as decimal text without a range check, so judging them is left to
    // the device.
    const std::string strRequest = "<CurrentCompressInfo><ChannelNumber>" + std::to_string(iChannel) +
                                   "</ChannelNumber><VideoEncodeType>" + std::to_string(iVideoEncodeType) +
                                   "</VideoEncodeType><VideoResolution>" + std::to_string(iVideoResolution) +
                                   "</VideoResolution></CurrentCompressInfo>";
    return Query(info, uiError, lUserID, ORBNET_ABILITY_CURRENT_COMPRESS, strRequest, kCompression,
                 "GetCurrentCompressInfo", kXub);
}

// Cannot use Query, because the channel form and its fallback are interleaved. In the worst case
// each of the 100 outer tries is followed by 100 fallback tries, which makes 10100 device calls
// before it gives up.
bool CCapabilityApp::GetCameraParam(CameraPara& para, unsigned int& uiError, int lUserID,
                                    const std::vector<int>& vecChannels)
{
    para = CameraPara(std::string());
    uiError = 0;
    // An empty channel list sends the literal text 0xff in place of numbers.
    const std::string strRequest = "<CAMERAPARA><ChannelNumber>" +
                                   (vecChannels.empty() ? std::string("0xff") : ChannelList(vecChannels)) +
                                   "</ChannelNumber></CAMERAPARA>";

    // Each try of the channel form that fails with a device error runs the
    // fallback without a request; a fallback that only ever reports a too
    // small buffer hands back to the next, larger try of the channel form.
    for (int i = 1; i <= kCameraParameters.iTries; ++i)
    {
        // A plan of one try, so Fetch multiplies the step by 1 and the size grows with this loop
        // instead: 16384 bytes at first, 49152 on the third pass.
        const FetchPlan single = {kCameraParameters.uiStep * i, 1};
        std::string strAnswer;
        const unsigned int uiResult =
            Fetch(lUserID, ORBNET_ABILITY_CAMERA_PARA_CHANNELS, strRequest, single, strAnswer);
        if (uiResult == 0)
        {
            para.Parse(strAnswer);
            return true;
        }
        if (uiResult == ORBNET_INSUFFICIENT_BUFFER)
        {
            continue;
        }
        // Runs its own full range of sizes from 16384 upwards, whatever size the outer loop has
        // reached. strAnswer can be reused because Fetch writes to it only on success.
        const unsigned int uiFallback =
            Fetch(lUserID, ORBNET_ABILITY_CAMERA_PARA, std::string(), kCameraParameters, strAnswer);
        if (uiFallback == 0)
        {
            para.Parse(strAnswer);
            return true;
        }
        // A real error from the fallback ends the whole query, and it is this error, not that of
        // the channel form, which the caller gets.
        if (uiFallback != ORBNET_INSUFFICIENT_BUFFER)
        {
            WriteFailure(kCameraTags, "GetCameraParam", lUserID, uiFallback);
            uiError = uiFallback;
            return false;
        }
    }
    WriteFailure(kCameraTags, "GetCameraParam", lUserID, ORBNET_INSUFFICIENT_BUFFER);
    uiError = ORBNET_INSUFFICIENT_BUFFER;
    return false;
}

bool CCapabilityApp::GetAlarmAbility(AlarmAbility& alarm, unsigned int& uiError, int lUserID,
                                     const std::vector<int>& vecChannels)
{
    // Uses channelID with a version attribute, where the camera request uses ChannelNumber without
    // one; the two formats are not interchangeable.
    const std::string strRequest = "<AlarmAbility version=\"2.0\"><channelID>" +
                                   (vecChannels.empty() ? std::string("0xff") : ChannelList(vecChannels)) +
                                   "</channelID></AlarmAbility>";
    return Query(alarm, uiError, lUserID, ORBNET_ABILITY_ALARM, strRequest, kChannelDocument, "GetAlarmAbility",
                 kQz);
}

bool CCapabilityApp::GetDynChannelAbility(DynChannelAbility& dyn, unsigned int& uiError, int lUserID, int iChannel)
{
    // The empty element name makes ChannelRequest leave the element out, so only the channel
    // number is sent.
    return Query(dyn, uiError, lUserID, ORBNET_ABILITY_DYN_CHANNEL,
                 ChannelRequest("DynChannelAbility", iChannel, std::string()), kChannelDocument,
                 "GetDynChannelAbility", kQz);
}

bool CCapabilityApp::GetNetAppAbility(NetAppAbility& app, unsigned int& uiError, int lUserID,
                                      const std::string& strElement)
{
    // The element is inserted without a check, unlike in ChannelRequest, so strElement must not be
    // empty or the request is not well-formed XML.
    const std::string strRequest = "<NetAppAbility version=\"2.0\"><" + strElement + "/></NetAppAbility>";
    return Query(app, uiError, lUserID, ORBNET_ABILITY_NET_APP, strRequest, kCameraParameters, "GetNetAppAbility",
                 kXub);
}

bool CCapabilityApp::GetVideoPicAbility(VideoPicAbility& pic, unsigned int& uiError, int lUserID, int iChannel,
                                        const std::string& strElement)
{
    // Here strElement may be empty; the request then names just the channel. The same goes for the
    // two getters below.
    return Query(pic, uiError, lUserID, ORBNET_ABILITY_VIDEO_PIC, ChannelRequest("VideoPicAbility", iChannel, strElement),
                 kChannelDocument, "GetVideoPicAbility", kXub);
}

bool CCapabilityApp::GetJpegCaptureAbility(JpegCaptureAbility& jpeg, unsigned int& uiError, int lUserID,
                                           int iChannel, const std::string& strElement)
{
    return Query(jpeg, uiError, lUserID, ORBNET_ABILITY_JPEG_CAPTURE,
                 ChannelRequest("JpegCaptureAbility", iChannel, strElement), kChannelDocument,
                 "GetJpegCaptureAbility", kJpegTags);
}

bool CCapabilityApp::GetChannelInputAbility(ChannelInputAbility& input, unsigned int& uiError, int lUserID,
                                            int iChannel, const std::string& strElement)
{
    return Query(input, uiError, lUserID, ORBNET_ABILITY_CHANNEL_INPUT,
                 ChannelRequest("ChannelInputAbility", iChannel, strElement), kChannelDocument,
                 "GetChannelInputAbility", kXub);
}

} // namespace Corvane
