// Decoder and TV-wall tables against real temporary databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/InfoMgr/DataProcess/BaseProcess.h"
#include "module/InfoMgr/DataProcess/DecoderDataProcess.h"
#include "module/InfoMgr/DataProcess/DecoderOutputDataProcess.h"
#include "module/InfoMgr/DataProcess/DecoderOutputRegionDataProcess.h"
#include "module/InfoMgr/DataProcess/DecoderOutputWndDivideDataProcess.h"
#include "module/InfoMgr/DataProcess/StreamOnWallDataProcess.h"
#include "module/InfoMgr/DataProcess/TVWallDataProcess.h"
#include "module/Public/Encrypt.h"
#include "module/Public/Error.h"
#include "support/TempDb.h"
#include "DataProcessFixture.h"

using namespace Corvane;
using TempDb = Corvane::Test::TempDb;

namespace {

using DataProcessTest::Count;
using DataProcessTest::TakingSink;

// The four output counts are all different (4, 1, 2, 3), so a write or read that mixes up two of
// those columns fails the round trip. Port 8001 and resolution 7 differ from the 8000 and 1 of a
// new record, so a value that was not stored shows up too. LSH is left unset because InsertInto
// fills it in.
tagDecoderData MakeDecoder(const std::string& name, const std::string& identifier)
{
    tagDecoderData d;
    CopyToField(d.Name, name);
    CopyToField(d.Address, "10.0.0.9");
    CopyToField(d.UserName, "admin");
    CopyToField(d.UserPwd, "pw'd");
    d.Port = 8001;
    CopyToField(d.Identifier, identifier);
    CopyToField(d.IPServerAddr, "ipserver");
    d.LoginType = 2;
    d.BNCOutputNum = 4;
    d.VGAOutputNum = 1;
    d.HDMIOutputNum = 2;
    d.DVIOutputNum = 3;
    d.DecodingResolution = 7;
    return d;
}

} // namespace

// Needs no database: it pins the values a record has before anything is stored. The 0xFFFFFFFF in
// LSH is what the later tests compare against to see whether an insert handed out a key.
TEST(DecoderDataProcess, NewRecordValues)
{
    tagDecoderData d;
    EXPECT_EQ(d.LSH, 0xFFFFFFFFu);
    EXPECT_EQ(d.Port, 8000);
    EXPECT_EQ(d.DecodingResolution, 1);
    EXPECT_EQ(d.DivideNum[0], 1);
    EXPECT_EQ(d.DivideNum[3], 29);
    tagDecoderOutputData o;
    EXPECT_EQ(o.OutputNo, -1);
    EXPECT_EQ(o.eDivideType, tagDecoderOutputData::Divide1);
    EXPECT_EQ(o.Reserved2, -1);
}

TEST(DecoderDataProcess, RoundTripEncodedCredentialsAndIdentifierCheck)
{
    TempDb db;
    // The quote in the name would end an SQL text literal early if the value were pasted into the
    // statement as it is.
    tagDecoderData a = MakeDecoder("wall'1", "SN-A");
    tagDecoderData b = MakeDecoder("wall2", "SN-B");
    CDecoderDataProcess::InsertInto(a);
    CDecoderDataProcess::InsertInto(b);
    // InsertInto writes the new key back into its argument, and the lookups, update and delete
    // below depend on it.
    EXPECT_NE(a.LSH, 0xFFFFFFFFu);
    EXPECT_GT(b.LSH, a.LSH);

    CSQLite3Recordset rs;
    // Reads the raw columns, past the decoding that SelectAll does, to see the stored form.
    // Comparing with a second encoding works because the encoder must give the same text for the
    // same input.
    CBaseProcess::Execute("SELECT UserName, UserPwd FROM TInfo_Decoder WHERE LSH = ?", rs, {a.LSH});
    std::string user, pwd;
    Encrypt::Base64AESEncode(user, "admin");
    Encrypt::Base64AESEncode(pwd, "pw'd");
    EXPECT_EQ(rs.GetString(0), user);
    EXPECT_EQ(rs.GetString(1), pwd);
    rs.Detach();

    std::vector<tagDecoderData> all;
    CDecoderDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 2u);
    // The decoder inserted first is expected at index 0. This reference points into the vector, so
    // it must not be used once SelectAll refills it further down.
    const tagDecoderData& r = all[0];
    EXPECT_EQ(r.LSH, a.LSH);
    EXPECT_STREQ(r.Name, "wall'1");
    EXPECT_STREQ(r.Address, "10.0.0.9");
    EXPECT_STREQ(r.UserName, "admin");
    EXPECT_STREQ(r.UserPwd, "pw'd");
    EXPECT_EQ(r.Port, 8001);
    EXPECT_STREQ(r.Identifier, "SN-A");
    EXPECT_STREQ(r.IPServerAddr, "ipserver");
    EXPECT_EQ(r.LoginType, 2);
    EXPECT_EQ(r.BNCOutputNum, 4);
    EXPECT_EQ(r.VGAOutputNum, 1);
    EXPECT_EQ(r.HDMIOutputNum, 2);
    EXPECT_EQ(r.DVIOutputNum, 3);
    EXPECT_EQ(r.DecodingResolution, 7);
    EXPECT_EQ(r.DivideNum[1], 9);   // fields without a column keep their new values

    // The second argument names the row to leave out of the search. SN-B belongs to b, so it is
    // found when a is left out and not found when b is. The identifier with a lone quote must be
    // searched for as plain text, and no decoder has it.
    EXPECT_TRUE(CDecoderDataProcess::IsIdentifierExistWithoutLSH("SN-B", a.LSH));
    EXPECT_FALSE(CDecoderDataProcess::IsIdentifierExistWithoutLSH("SN-B", b.LSH));
    EXPECT_FALSE(CDecoderDataProcess::IsIdentifierExistWithoutLSH("SN-'", a.LSH));

    CopyToField(a.UserPwd, "changed");
    a.Port = 9000;
    CDecoderDataProcess::Update(a);
    CDecoderDataProcess::Delete(b.LSH);
    // The vector still holds two entries here. Getting exactly one back shows that SelectAll
    // replaces the contents instead of appending to them.
    CDecoderDataProcess::SelectAll(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_STREQ(all[0].UserPwd, "changed");
    EXPECT_EQ(all[0].Port, 9000);
    CDecoderDataProcess::DeleteAll();
    CDecoderDataProcess::SelectAll(all);
    EXPECT_TRUE(all.empty());
}

// Outputs come back sorted by OutputNo within one decoder, whatever order they were inserted in.
TEST(DecoderOutputDataProcess, OutputsOfADecoderByNumber)
{
    TempDb db;
    // Inserted out of order so that key order and number order differ: keys[0] belongs to output
    // 3, keys[1] to output 1 and keys[2] to output 2.
    int numbers[] = {3, 1, 2};
    std::vector<unsigned int> keys;
    for (int n : numbers)
    {
        tagDecoderOutputData o;
        CopyToField(o.Name, "out" + std::to_string(n));
        o.DecoderLSH = 7;
        o.OutputNo = n;
        o.OutputType = 2;
        o.IsEnable = true;
        o.eDivideType = tagDecoderOutputData::Divide4;
        o.XPos = 10 * n;
        o.YPos = 1;
        o.Width = 640;
        o.Height = 480;
        CDecoderOutputDataProcess::InsertInto(o);
        keys.push_back(o.LSH);
    }
    // A row of another decoder, left at its new-record values. It must stay out of the reads for
    // decoder 7 and survive the delete for that decoder.
    tagDecoderOutputData other;
    other.DecoderLSH = 8;
    CDecoderOutputDataProcess::InsertInto(other);

    std::vector<tagDecoderOutputData> outs;
    CDecoderOutputDataProcess::SelectAll(outs, 7);
    ASSERT_EQ(outs.size(), 3u);
    EXPECT_EQ(outs[0].OutputNo, 1);
    EXPECT_EQ(outs[0].LSH, keys[1]);
    EXPECT_STREQ(outs[2].Name, "out3");
    EXPECT_EQ(outs[2].DecoderLSH, 7u);
    EXPECT_EQ(outs[2].OutputType, 2);
    EXPECT_TRUE(outs[2].IsEnable);
    EXPECT_EQ(outs[2].eDivideType, tagDecoderOutputData::Divide4);
    // Output 3 was stored with XPos 10 * 3 = 30.
    EXPECT_EQ(outs[2].XPos, 30);
    EXPECT_EQ(outs[2].Width, 640);
    EXPECT_EQ(outs[2].Height, 480);

    outs[0].IsEnable = false;
    outs[0].eDivideType = tagDecoderOutputData::Divide16;
    CDecoderOutputDataProcess::Update(outs[0]);
    // keys[0] is output 3, so outputs 1 and 2 remain and the row updated just before is still at
    // index 0.
    CDecoderOutputDataProcess::Delete(keys[0]);
    CDecoderOutputDataProcess::SelectAll(outs, 7);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_FALSE(outs[0].IsEnable);
    EXPECT_EQ(outs[0].eDivideType, tagDecoderOutputData::Divide16);

    CDecoderOutputDataProcess::DeleteByDecoderLSH(7);
    CDecoderOutputDataProcess::SelectAll(outs, 7);
    EXPECT_TRUE(outs.empty());
    CDecoderOutputDataProcess::SelectAll(outs, 8);
    EXPECT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].OutputNo, -1);
}

// Regions are changed and deleted by the pair of output key and region number, not by their own
// key.
TEST(DecoderOutputRegionDataProcess, RegionsByOutputAndNumber)
{
    TempDb db;
    for (unsigned int no = 0; no < 3; ++no)
    {
        tagDecoderOutputRegionData r;
        r.DecoderOutputLSH = 5;
        r.RegionNo = no;
        CopyToField(r.RegionIndex, "idx" + std::to_string(no));
        CDecoderOutputRegionDataProcess::InsertInto(r);
    }
    // Has the same region number as the row updated below but another output. An update that
    // filtered on the number alone would change this row as well.
    tagDecoderOutputRegionData elsewhere;
    elsewhere.DecoderOutputLSH = 6;
    elsewhere.RegionNo = 1;
    CDecoderOutputRegionDataProcess::InsertInto(elsewhere);

    // The last two arguments select the row, output 5 and region 1; the first two are the new
    // index text and usage.
    CDecoderOutputRegionDataProcess::UpdateByOutputAndRegNo("it's", static_cast<tagDecoderOutputRegionData::UsageType>(2),
                                                            5, 1);
    CDecoderOutputRegionDataProcess::DeleteByOutputAndRegNo(5, 0);
    std::vector<tagDecoderOutputRegionData> regions;
    CDecoderOutputRegionDataProcess::SelectByOutputLSH(regions, 5);
    // Region 0 is gone, so region 1 moves to index 0 and region 2, which the update did not match,
    // to index 1.
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0].RegionNo, 1u);
    EXPECT_STREQ(regions[0].RegionIndex, "it's");
    EXPECT_EQ(regions[0].Usage, 2);
    EXPECT_STREQ(regions[1].RegionIndex, "idx2");
    EXPECT_EQ(regions[1].Usage, tagDecoderOutputRegionData::UsageNone);
    CDecoderOutputRegionDataProcess::SelectByOutputLSH(regions, 6);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].Usage, tagDecoderOutputRegionData::UsageNone);   // untouched by the update

    CDecoderOutputRegionDataProcess::DeleteAllOutputRegions();
    CDecoderOutputRegionDataProcess::SelectByOutputLSH(regions, 6);
    EXPECT_TRUE(regions.empty());
}

TEST(DecoderOutputWndDivideDataProcess, BatchIsStoredInOrder)
{
    TempDb db;
    // The types 16, 1, 9 are in neither rising nor falling order, so a read sorted by value would
    // not match the list that went in.
    std::vector<tagDecoderOutputData::DivideType> in = {tagDecoderOutputData::Divide16, tagDecoderOutputData::Divide1,
                                                        tagDecoderOutputData::Divide9};
    CDecoderOutputWndDivideDataProcess::InsertInto(in, 3);
    CDecoderOutputWndDivideDataProcess::InsertInto({tagDecoderOutputData::Divide4}, 4);
    std::vector<tagDecoderOutputData::DivideType> out;
    CDecoderOutputWndDivideDataProcess::SelectByOutputLSH(out, 3);
    EXPECT_EQ(out, in);
    CDecoderOutputWndDivideDataProcess::SelectByOutputLSH(out, 4);
    EXPECT_EQ(out.size(), 1u);
}

// Runs the same failing batch twice, once with the error thrown and once with it taken by a sink.
// The table must be empty after both.
TEST(DecoderOutputWndDivideDataProcess, FailingBatchRollsBack)
{
    TempDb db;
    // The third row is refused: none of the batch may stay.
    TempDb::Exec("CREATE TRIGGER NoDivide25 BEFORE INSERT ON TInfo_DecoderOutputWndDivide "
                       "WHEN NEW.WndDivideType = 25 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The enum value is stored as its number, which is what lets the trigger match 25.
    // RAISE(ABORT) undoes just the refused statement, so the rows for Divide1 and Divide4
    // disappear only if the whole batch is rolled back.
    std::vector<tagDecoderOutputData::DivideType> in = {tagDecoderOutputData::Divide1, tagDecoderOutputData::Divide4,
                                                        static_cast<tagDecoderOutputData::DivideType>(25)};
    EXPECT_THROW(CDecoderOutputWndDivideDataProcess::InsertInto(in, 3), CError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_DecoderOutputWndDivide"), 0);
    {
        // With the sink in place InsertInto returns normally, so the rollback must not depend on
        // an exception leaving the call. The block ends the sink's life before the last insert.
        TakingSink sink;
        CDecoderOutputWndDivideDataProcess::InsertInto(in, 3);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_DecoderOutputWndDivide"), 0);
    // The connection is usable again afterwards.
    CDecoderOutputWndDivideDataProcess::InsertInto({tagDecoderOutputData::Divide4}, 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TInfo_DecoderOutputWndDivide"), 1);
}

// Rows a and b share output 2 and region 1 but differ in stream, while c repeats a's stream in
// region 2. That separates filtering by region from filtering by stream.
TEST(StreamOnWallDataProcess, RowsOfARegion)
{
    TempDb db;
    tagStreamOnWall a;
    a.DecoderOutputLSH = 2;
    a.RegionNo = 1;
    a.GroupLSH = 3;
    a.StreamLSH = 4;
    a.StreamEnable = true;
    tagStreamOnWall b = a;
    b.StreamLSH = 5;
    tagStreamOnWall c = a;
    c.RegionNo = 2;
    CStreamOnWallDataProcess::InsertInto(a);
    CStreamOnWallDataProcess::InsertInto(b);
    CStreamOnWallDataProcess::InsertInto(c);
    // Keys are consecutive here because the database is fresh and nothing is inserted into the
    // table between a and b.
    EXPECT_EQ(b.LSH, a.LSH + 1);

    std::vector<tagStreamOnWall> rows;
    CStreamOnWallDataProcess::SelectByOutputAndRegNo(rows, 2, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].LSH, a.LSH);
    EXPECT_EQ(rows[0].GroupLSH, 3u);
    EXPECT_EQ(rows[1].StreamLSH, 5u);
    EXPECT_TRUE(rows[1].StreamEnable);

    // Deletes by the row's own key, so b stays although it lies in the same region.
    CStreamOnWallDataProcess::Delete(a.LSH);
    CStreamOnWallDataProcess::SelectByOutputAndRegNo(rows, 2, 1);
    EXPECT_EQ(rows.size(), 1u);
    CStreamOnWallDataProcess::DeleteByOutputAndRegNo(2, 1);
    CStreamOnWallDataProcess::SelectByOutputAndRegNo(rows, 2, 1);
    EXPECT_TRUE(rows.empty());
    // Row c shows that the delete by pair stopped at region 1.
    CStreamOnWallDataProcess::SelectByOutputAndRegNo(rows, 2, 2);
    EXPECT_EQ(rows.size(), 1u);
    CStreamOnWallDataProcess::DeleteAll();
    CStreamOnWallDataProcess::SelectByOutputAndRegNo(rows, 2, 2);
    EXPECT_TRUE(rows.empty());
}

// Select takes no search key: it returns the row with the lowest key and overwrites the record
// passed in.
TEST(TVWallDataProcess, FirstRowByKey)
{
    TempDb db;
    tagTVWallData w;
    // Starts with values unlike the expected ones, so the checks show that a miss overwrites both
    // fields and does not leave the caller's old values standing.
    w.LSH = 12;
    w.CurOutputCfg = 9;
    EXPECT_FALSE(CTVWallDataProcess::Select(w));
    EXPECT_EQ(w.LSH, 0xFFFFFFFFu);
    EXPECT_EQ(w.CurOutputCfg, 0);

    tagTVWallData first, second;
    first.CurOutputCfg = 3;
    second.CurOutputCfg = 4;
    CTVWallDataProcess::InsertInto(first);
    CTVWallDataProcess::InsertInto(second);
    // w.LSH is 0xFFFFFFFF at this point and the row is still found, so the incoming key does not
    // act as a filter.
    ASSERT_TRUE(CTVWallDataProcess::Select(w));
    EXPECT_EQ(w.LSH, first.LSH);
    EXPECT_EQ(w.CurOutputCfg, 3);

    first.CurOutputCfg = 8;
    CTVWallDataProcess::Update(first);
    ASSERT_TRUE(CTVWallDataProcess::Select(w));
    EXPECT_EQ(w.CurOutputCfg, 8);
    // With the first row gone, the second becomes the one that Select returns.
    CTVWallDataProcess::DeleteByLSH(first.LSH);
    ASSERT_TRUE(CTVWallDataProcess::Select(w));
    EXPECT_EQ(w.LSH, second.LSH);
}

// The two ways of failing leave different keys behind: a thrown error keeps the caller's LSH, a
// taken one sets it to 0xFFFFFFFF. A caller that runs with a sink can therefore detect the failure
// from the key.
TEST(TVWallDataProcess, FailedInsertGivesMinusOneWhenTaken)
{
    TempDb db;
    TempDb::Exec("DROP TABLE TInfo_TVWall;");
    tagTVWallData w;
    // A starting value that is neither a fresh key nor the failure mark, so both outcomes can be
    // told apart.
    w.LSH = 3;
    EXPECT_THROW(CTVWallDataProcess::InsertInto(w), CError);
    EXPECT_EQ(w.LSH, 3u);
    TakingSink sink;
    CTVWallDataProcess::InsertInto(w);
    EXPECT_EQ(w.LSH, 0xFFFFFFFFu);
}
