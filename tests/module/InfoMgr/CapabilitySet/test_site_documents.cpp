// Every capability document of the shipped simulated site, fetched through
// the queries: each must come back and state something, which also checks
// that the site gives its elements in the order the parsers read them.
#include "module/InfoMgr/CapabilitySet/CapabilityApp.h"

#include "platform/markup/Markup.h"
#include "platform/orbnet/OrbNet.h"
#include "platform/orbnet/OrbNetSim.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace Corvane;

namespace
{

// CORVANE_SOURCE_DIR has to be defined by the build as a string. This constant must stay above
// kSitePath, which is built from it: within one source file, globals are initialised in the order
// they are written.
const std::string kSiteDir = std::string(CORVANE_SOURCE_DIR) + "/resources/site/";
const std::string kSitePath = kSiteDir + "SimSite.json";

// Whether a site document states anything below its root; a wired device's
// network-setting document, for one, may be empty.
bool StatesSomething(const std::string& strRef)
{
    // A site file gives a document in one of two ways: as XML text, known by its leading "<", or
    // as the name of a file in the site folder.
    std::string strText = strRef;
    if (strRef.empty() || strRef[0] != '<')
    {
        std::ifstream in(kSiteDir + strRef, std::ios::binary);
        strText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CMarkup xml(strText);
    // The steps depend on each other: the first FindElem moves to the root, IntoElem enters it,
    // and the second FindElem looks for a child. A root holding nothing but text therefore states
    // nothing.
    return xml.FindElem() && xml.IntoElem() && xml.FindElem();
}

// Whether the query of that ability type answered with a present record.
bool QueryPresent(unsigned int uiType, int lUserID, unsigned int& uiError)
{
    // The numbers are the ability types that the site file uses as member names. Each case has its
    // own braces because the records share the name r but differ in type. A case is true when the
    // query succeeds and the record it filled is present. A type without a case gives false, so
    // adding a document of a new type to the site needs a case here.
    switch (uiType)
    {
    case 1: { BasicCapability r; return CCapabilityApp::GetBasicCapability(r, uiError, lUserID) && r.m_bPresent; }
    case 2: { NetworkSetting r; return CCapabilityApp::GetNetworkSetting(r, uiError, lUserID) && r.m_bPresent; }
    case 3: { AudioVideoCompressInfo r; return CCapabilityApp::GetAudioVideoCompressInfo(r, uiError, lUserID) && r.m_bPresent; }
    case 4: { CurrentCompressInfo r; return CCapabilityApp::GetCurrentCompressInfo(r, 1, 1, 19, uiError, lUserID) && r.m_bPresent; }
    case 5: { CameraPara r; return CCapabilityApp::GetCameraParam(r, uiError, lUserID, {}) && r.m_bPresent; }
    case 7: { RAID r; return CCapabilityApp::GetDeviceRAIDParam(r, uiError, lUserID) && r.m_bPresent; }
    case 10: { AlarmAbility r; return CCapabilityApp::GetAlarmAbility(r, uiError, lUserID, {}) && r.m_bPresent; }
    case 11: { DynChannelAbility r; return CCapabilityApp::GetDynChannelAbility(r, uiError, lUserID, 1) && r.m_bPresent; }
    case 13: { NetAppAbility r; return CCapabilityApp::GetNetAppAbility(r, uiError, lUserID, "NTP") && r.m_bPresent; }
    case 14: { VideoPicAbility r; return CCapabilityApp::GetVideoPicAbility(r, uiError, lUserID, 1, "") && r.m_bPresent; }
    case 15: { JpegCaptureAbility r; return CCapabilityApp::GetJpegCaptureAbility(r, uiError, lUserID, 1, "") && r.m_bPresent; }
    case 17: { ChannelInputAbility r; return CCapabilityApp::GetChannelInputAbility(r, uiError, lUserID, 1, "") && r.m_bPresent; }
    default: return false;
    }
}

TEST(SiteDocumentsTest, EveryShippedDocumentParses)
{
    // The test reads the site file itself to learn which devices and documents to ask for; the
    // simulator loads the same file to answer.
    std::ifstream in(kSitePath);
    ASSERT_TRUE(in.good()) << kSitePath;
    Json::Value site;
    in >> site;
    std::string strError;
    // The site is loaded before the logins below, which need its devices.
    ASSERT_TRUE(OrbNetSim::LoadSiteFile(kSitePath, &strError)) << strError;
    ASSERT_TRUE(ORBNET_Init());

    int documents = 0;
    for (const Json::Value& device : site["devices"])
    {
        // A device names its model and the documents belong to the model, so devices sharing a
        // model fetch the same documents, each through its own login.
        const Json::Value& abilities = site["models"][device["model"].asString()]["abilities"];
        // Devices without documents and devices marked as not activated are skipped. A missing
        // "activated" counts as true.
        if (!abilities.isObject() || abilities.empty() || !device.get("activated", true).asBool())
        {
            continue;
        }
        // A device has either one address or a list of them, of which the first is used.
        const std::string strAddress =
            device.isMember("address") ? device["address"].asString() : device["addresses"][0].asString();
        ORBNET_DEVICEINFO_V30 info{};
        const int lUserID = ORBNET_Login_V30(strAddress.c_str(), static_cast<uint16_t>(device.get("port", 8000).asUInt()),
                                             device["user"].asCString(), device["password"].asCString(), &info);
        // A negative ID means the login failed. The queries need a valid ID, so the test stops
        // here and names the device.
        ASSERT_GE(lUserID, 0) << device["serial"].asString() << " error " << ORBNET_GetLastError();
        for (const std::string& strType : abilities.getMemberNames())
        {
            // The error code starts at 0 for each query, so a failure cannot carry over into the
            // next check.
            unsigned int uiError = 0;
            // The member names must be numbers, as stoul throws on other text.
            const bool bPresent = QueryPresent(static_cast<unsigned int>(std::stoul(strType)), lUserID, uiError);
            EXPECT_EQ(0u, uiError) << device["serial"].asString() << " ability " << strType;
            // A query has to succeed even for an empty document, but a present record is demanded
            // just for documents that state something.
            if (StatesSomething(abilities[strType].asString()))
            {
                EXPECT_TRUE(bPresent) << device["serial"].asString() << " ability " << strType;
            }
            ++documents;
        }
        ORBNET_Logout_V30(lUserID);
    }
    // Without this the test would pass on a site where the loop found no document at all.
    EXPECT_GT(documents, 0);
    ORBNET_Cleanup();
}

} // namespace
