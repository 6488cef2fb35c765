/*
 * Moves the outputs of decoders between tagDecoderOutputData and the table TInfo_DecoderOutput. An
 * output refers to its decoder by DecoderLSH, which selects the rows to load and can delete them
 * as a group, while its own LSH addresses a single row. ColumnValues supplies the same value list
 * to insert and update, and SelectAll turns the columns back into a record.
 */
#include "module/InfoMgr/DataProcess/DecoderOutputDataProcess.h"

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DataProcessHelper.h"

namespace Corvane {

// Both keys start with all bits set, so DecoderLSH must be filled in before InsertInto for the row
// to belong to a decoder.
tagDecoderOutputData::tagDecoderOutputData()
    : LSH(0xFFFFFFFFu), DecoderLSH(0xFFFFFFFFu), OutputNo(-1), OutputType(0), IsEnable(false), eDivideType(Divide1),
      XPos(0), YPos(0), Width(0), Height(0), Reserved1(0), Reserved2(-1)
{
    Name[0] = '\0';
}

namespace {
// Ten values in the column order of both statements. The flag is written as 1 or 0 and the
// division as its number, so Divide9 is stored as 9.
CSQLite3Params ColumnValues(const tagDecoderOutputData& d)
{
    return {d.Name, static_cast<int>(d.DecoderLSH), d.OutputNo, d.OutputType,
            d.IsEnable ? 1 : 0, static_cast<int>(d.eDivideType), d.XPos, d.YPos, d.Width, d.Height};
}
} // namespace

void CDecoderOutputDataProcess::SelectAll(std::vector<tagDecoderOutputData>& vecData, unsigned int uiDecoderLSH)
{
    vecData.clear();
    CSQLite3Recordset rs;
    CBaseProcess::Execute("SELECT * FROM TInfo_DecoderOutput WHERE DecoderLSH = ? ORDER BY OutputNo",
                          rs, {static_cast<int>(uiDecoderLSH)});
    while (!rs.m_bEOF)
    {
        tagDecoderOutputData d;
        d.LSH = static_cast<unsigned int>(rs.GetInt(0));
        CopyToField(d.Name, rs.GetString(1));
        d.DecoderLSH = static_cast<unsigned int>(rs.GetInt(2));
        d.OutputNo = rs.GetInt(3);
        d.OutputType = rs.GetInt(4);
        d.IsEnable = rs.GetInt(5) != 0;
        // The number is cast without a range check, so code that switches on the division must
        // expect values other than the four named ones.
        d.eDivideType = static_cast<tagDecoderOutputData::DivideType>(rs.GetInt(6));
        d.XPos = rs.GetInt(7);
        d.YPos = rs.GetInt(8);
        d.Width = rs.GetInt(9);
        d.Height = rs.GetInt(10);
        vecData.push_back(d);
        rs.Next();
    }
}

void CDecoderOutputDataProcess::InsertInto(tagDecoderOutputData& data)
{
    data.LSH = InsertReturningKey(
        "INSERT INTO TInfo_DecoderOutput(Name, DecoderLSH, OutputNo, OutputType, IsEnable, DivideType, XPos, YPos, "
        "Width, Height) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING LSH",
        ColumnValues(data));
}

void CDecoderOutputDataProcess::Update(const tagDecoderOutputData& data)
{
    CSQLite3Params values = ColumnValues(data);
    // Eleventh value, for the WHERE clause. DecoderLSH is among the SET columns, so an update can
    // also move the output to another decoder.
    values.push_back(static_cast<int>(data.LSH));
    CBaseProcess::Execute("UPDATE TInfo_DecoderOutput SET Name = ?, DecoderLSH = ?, OutputNo = ?, OutputType = ?, "
                          "IsEnable = ?, DivideType = ?, XPos = ?, YPos = ?, Width = ?, Height = ? WHERE LSH = ?",
                          values);
}

void CDecoderOutputDataProcess::Delete(unsigned int uiLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_DecoderOutput WHERE LSH = ?", {static_cast<int>(uiLSH)});
}

// Takes the decoder's key, not an output's. A decoder without outputs simply matches no row.
void CDecoderOutputDataProcess::DeleteByDecoderLSH(unsigned int uiDecoderLSH)
{
    CBaseProcess::Execute("DELETE FROM TInfo_DecoderOutput WHERE DecoderLSH = ?", {static_cast<int>(uiDecoderLSH)});
}

} // namespace Corvane
