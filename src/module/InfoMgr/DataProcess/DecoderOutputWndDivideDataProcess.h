#pragma once

#include <vector>

#include "module/InfoMgr/DataProcess/DecoderOutputDataProcess.h"

namespace Corvane {

// The window divisions an output offers (TInfo_DecoderOutputWndDivide).
class CDecoderOutputWndDivideDataProcess
{
public:
    // Division codes of the output in table order.
    static void SelectByOutputLSH(std::vector<tagDecoderOutputData::DivideType>& vecData, unsigned int uiOutputLSH);
    // One row per element, all or none: a failing insert rolls the batch back.
    static void InsertInto(const std::vector<tagDecoderOutputData::DivideType>& vecData, unsigned int uiOutputLSH);
};

} // namespace Corvane
