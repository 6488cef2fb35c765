/*
 * Reads and writes the rows of TInfo_SMS. Inserts and updates go straight to CBaseProcess, but
 * both deletes go through DependentRows, since camera rows that refer to a server have to change
 * with it.
 */
#include "module/InfoMgr/DataProcess/SMSDataProcess.h"

#include "module/InfoMgr/DataProcess/DependentRows.h"
#include "module/InfoMgr/DataProcess/GatewayCommon.h"

namespace Corvane {

tagSMSData::tagSMSData() : LSH(Gateway::kNoKey), Name(), Address(), Port(554), Protocol(DefaultProtocol) {}

void CSMSDataProcess::SelectAll(std::vector<tagSMSData>& vecData)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_SMS;", rs);
    while (!rs.m_bEOF)
    {
        tagSMSData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        CopyToField(d.Address, rs.GetString(2));
        // The cast keeps the low 16 bits: a stored 554 stays 554, while 66090 would also read as
        // 554.
        d.Port = static_cast<unsigned short>(rs.GetInt(3));
        d.Protocol = static_cast<tagSMSData::ProtocolType>(rs.GetInt(4));
        vecData.push_back(d);
        rs.Next();
    }
}

void CSMSDataProcess::InsertInto(tagSMSData& data)
{
    CBaseProcess::ExecuteInsert("INSERT INTO TInfo_SMS (Name, Address, Port, Protocol) VALUES (?, ?, ?, ?) "
                                "RETURNING LSH;",
                                {data.Name, data.Address, data.Port, data.Protocol}, data.LSH);
}

void CSMSDataProcess::Update(const tagSMSData& data)
{
    CBaseProcess::Execute("UPDATE TInfo_SMS SET Name = ?, Address = ?, Port = ?, Protocol = ? WHERE LSH = ?;",
                          {data.Name, data.Address, data.Port, data.Protocol, data.LSH});
}

void CSMSDataProcess::Delete(unsigned int uiLSH)
{
    DependentRows::DeleteSMSs("LSH = ?", {uiLSH});
}

void CSMSDataProcess::DeleteAll()
{
    // The first argument is an SQL condition that picks the servers; 1 = 1 holds for each row and
    // takes no parameters.
    DependentRows::DeleteSMSs("1 = 1", {});
}

} // namespace Corvane
