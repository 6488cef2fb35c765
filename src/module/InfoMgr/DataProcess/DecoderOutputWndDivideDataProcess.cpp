/*
 * Stores which window divisions a decoder output offers, one row per division code. Reading
 * returns the bare codes, and writing adds a whole list in one transaction.
 */
#include "module/InfoMgr/DataProcess/DecoderOutputWndDivideDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"

namespace Corvane {

void CDecoderOutputWndDivideDataProcess::SelectByOutputLSH(std::vector<tagDecoderOutputData::DivideType>& vecData,
                                                           unsigned int uiOutputLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT WndDivideType FROM TInfo_DecoderOutputWndDivide WHERE DecoderOutputLSH = ?",
                          rs, {static_cast<int>(uiOutputLSH)});
    while (!rs.m_bEOF)
    {
        vecData.push_back(static_cast<tagDecoderOutputData::DivideType>(rs.GetInt(0)));
        rs.Next();
    }
}

// Adds to the rows the output already has and does not replace them, so storing the same list
// twice doubles its rows.
void CDecoderOutputWndDivideDataProcess::InsertInto(const std::vector<tagDecoderOutputData::DivideType>& vecData,
                                                    unsigned int uiOutputLSH)
{
    // All rows or none: a failure the sinks take ends the batch, and the
    // guard then rolls back what it wrote.
    CTransactionGuard guard;
    // Without a transaction the inserts could not be undone together, so nothing is written.
    if (!guard.IsActive())
        return;
    for (tagDecoderOutputData::DivideType eType : vecData)
        if (!CBaseProcess::Execute(
                "INSERT INTO TInfo_DecoderOutputWndDivide(WndDivideType, DecoderOutputLSH) VALUES(?, ?)",
                {static_cast<int>(eType), static_cast<int>(uiOutputLSH)}))
            return;
    // Reached only when each insert succeeded; an empty list commits with no rows added.
    guard.Commit();
}

} // namespace Corvane
