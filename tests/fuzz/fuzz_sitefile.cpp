// Fuzz target: the simulated site loader, fed a site file's text. Relative
// document names resolve against the shipped site, so inputs derived from it
// reach the capability documents too.
#include "platform/orbnet/OrbNetSim.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string strJson(reinterpret_cast<const char*>(data), size);
    std::string strError;
    OrbNetSim::LoadSite(strJson, &strError, CORVANE_SOURCE_DIR "/resources/site");
    return 0;
}
