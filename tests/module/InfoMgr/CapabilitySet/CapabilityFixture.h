/*
 * Reads a whole capability document from the fixtures folder as raw bytes, and throws when it
 * cannot be opened, so that a missing file is not mistaken for an empty document.
 */
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// The text of a capability document under fixtures/.
inline std::string LoadFixture(const std::string& strName)
{
    const std::string strPath = std::string(CORVANE_SOURCE_DIR) + "/tests/module/InfoMgr/CapabilitySet/fixtures/" + strName;
    std::ifstream in(strPath, std::ios::binary);
    if (!in)
    {
        throw std::runtime_error("missing fixture " + strPath);
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
