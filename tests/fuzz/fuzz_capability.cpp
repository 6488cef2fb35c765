// Fuzz target: capability documents. The input is walked element by element
// through CMarkup and parsed as every document record, whichever root it has.
#include "module/InfoMgr/CapabilitySet/AlarmAbility.h"
#include "module/InfoMgr/CapabilitySet/BasicCapability.h"
#include "module/InfoMgr/CapabilitySet/CameraPara.h"
#include "module/InfoMgr/CapabilitySet/ChannelInputAbility.h"
#include "module/InfoMgr/CapabilitySet/CompressInfo.h"
#include "module/InfoMgr/CapabilitySet/DynChannelAbility.h"
#include "module/InfoMgr/CapabilitySet/JpegCaptureAbility.h"
#include "module/InfoMgr/CapabilitySet/NetAppAbility.h"
#include "module/InfoMgr/CapabilitySet/NetworkSetting.h"
#include "module/InfoMgr/CapabilitySet/RAIDAbility.h"
#include "module/InfoMgr/CapabilitySet/VideoPicAbility.h"
#include "platform/markup/Markup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Every element below the current level, with the reads the parsers make.
// The depth bound only keeps the stack small on deeply nested inputs.
void WalkLevel(CMarkup& xml, int iDepth)
{
    while (xml.FindElem())
    {
        (void)xml.GetTagName();
        (void)xml.x_GetData();
        (void)xml.x_GetElemContent();
        (void)xml.x_GetAttrib("opt");
        (void)xml.x_GetAttrib("min");
        if (iDepth < 64 && xml.IntoElem())
        {
            WalkLevel(xml, iDepth + 1);
            xml.OutOfElem();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Corvane;
    const std::string strXml(reinterpret_cast<const char*>(data), size);

    CMarkup xml(strXml);
    WalkLevel(xml, 0);

    BasicCapability basic(strXml);
    NetworkSetting network(strXml);
    RAID raid(strXml);
    AudioVideoCompressInfo compress(strXml);
    CurrentCompressInfo current(strXml);
    CameraPara camera(strXml);
    AlarmAbility alarm(strXml);
    DynChannelAbility dyn(strXml);
    NetAppAbility netApp(strXml);
    VideoPicAbility videoPic(strXml);
    JpegCaptureAbility jpeg(strXml);
    ChannelInputAbility input(strXml);
    return 0;
}
