/*
 * Checks how the small parsers for capability values turn XML fragments and comma lists into
 * numbers, words and presence flags. Elements are searched forward from the reader's position, so
 * their order in the text decides what is found. The presence flag is separate from the values: a
 * bound can be set while its element counts as not present. Parsing or setting an object again can
 * replace its values, but in the sequences tested here the flag stays true once it is true. The
 * table-driven tests stream the input text into each check, so a failure names its case.
 */
#include "module/InfoMgr/CapabilitySet/CapabilityElement.h"

#include "platform/markup/Markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Corvane;

namespace
{

TEST(CapabilityElementTest, EmptyTextLeavesEveryKindAtItsDefault)
{
    // An absent bound and a bound of 0 both read as 0, so only the flags tell the two apart.
    const MinMaxElement minMax("");
    EXPECT_FALSE(minMax.m_bPresent);
    EXPECT_EQ(0u, minMax.m_Min);
    EXPECT_EQ(0u, minMax.m_Max);
    EXPECT_FALSE(minMax.m_bHasDefault);
    EXPECT_EQ(0u, minMax.m_Default);

    const RangeElement range("");
    EXPECT_FALSE(range.m_bPresent);
    EXPECT_TRUE(range.m_Range.empty());
    EXPECT_FALSE(range.m_bHasDefault);

    const MinMaxOrRangeElement either("");
    EXPECT_FALSE(either.m_bPresent);
    EXPECT_FALSE(either.m_MinMax.m_bPresent);
    EXPECT_FALSE(either.m_Range.m_bPresent);

    const OptElement opt("");
    EXPECT_FALSE(opt.m_bPresent);
    EXPECT_TRUE(opt.m_Opt.empty());

    const DefaultElement value;
    EXPECT_FALSE(value.m_bPresent);
    EXPECT_EQ(0, value.m_Value);
}

TEST(CapabilityElementTest, MinMaxReadsBoundsInOrder)
{
    // Presence needs both bounds found, not both meaningful: "abc" and an empty "Max" each give 0
    // and still count. A lone "Max" of 100 is stored although the missing "Min" keeps the element
    // not present. Numbers allow leading blanks and stop at the first non-digit, so "12abc" gives
    // 12.
    const struct
    {
        const char* xml;
        bool present;
        unsigned int min, max;
        bool hasDefault;
        unsigned int def;
    } cases[] = {
        {"<Min>1</Min><Max>100</Max><Default>50</Default>", true, 1, 100, true, 50},
        {"<Min>1</Min><Max>100</Max>", true, 1, 100, false, 0},
        // "Default" before "Max" is not seen.
        {"<Min>1</Min><Default>50</Default><Max>100</Max>", true, 1, 100, false, 0},
        // "Max" before "Min": the search for "Max" starts after "Min".
        {"<Max>100</Max><Min>1</Min>", false, 1, 0, false, 0},
        {"<Max>100</Max>", false, 0, 100, false, 0},
        {"<Min> 7 </Min><Max>12abc</Max>", true, 7, 12, false, 0},
        {"<Min>abc</Min><Max></Max>", true, 0, 0, false, 0},
        {"not xml", false, 0, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        const MinMaxElement e(c.xml);
        EXPECT_EQ(c.present, e.m_bPresent) << c.xml;
        EXPECT_EQ(c.min, e.m_Min) << c.xml;
        EXPECT_EQ(c.max, e.m_Max) << c.xml;
        EXPECT_EQ(c.hasDefault, e.m_bHasDefault) << c.xml;
        EXPECT_EQ(c.def, e.m_Default) << c.xml;
    }
}

TEST(CapabilityElementTest, RangeReadsValuesAndDefault)
{
    // Empty pieces between commas add no value, but a piece that is not a number adds 0: ",1,,2,"
    // gives 1 and 2, while "-5,x,7" gives -5, 0 and 7. The default is searched after "Range", so
    // one standing before it is missed.
    const struct
    {
        const char* xml;
        bool present;
        std::vector<int> values;
        bool hasDefault;
        unsigned int def;
    } cases[] = {
        {"<Range>0,1,2</Range><Default>1</Default>", true, {0, 1, 2}, true, 1},
        {"<Range>,1,,2,</Range>", true, {1, 2}, false, 0},
        {"<Range>-5,x,7</Range>", true, {-5, 0, 7}, false, 0},
        // Without values the default is not read.
        {"<Range></Range><Default>1</Default>", false, {}, false, 0},
        {"<Default>1</Default>", false, {}, false, 0},
        {"<Default>1</Default><Range>3</Range>", true, {3}, false, 0},
    };
    for (const auto& c : cases)
    {
        const RangeElement e(c.xml);
        EXPECT_EQ(c.present, e.m_bPresent) << c.xml;
        EXPECT_EQ(c.values, e.m_Range) << c.xml;
        EXPECT_EQ(c.hasDefault, e.m_bHasDefault) << c.xml;
        EXPECT_EQ(c.def, e.m_Default) << c.xml;
    }
}

TEST(CapabilityElementTest, RangeParseReplacesValuesOnlyWhenRangeIsGiven)
{
    RangeElement e("<Range>1,2</Range>");
    e.Parse("<Range>3</Range>");
    EXPECT_EQ(std::vector<int>({3}), e.m_Range);
    // Text without a "Range" leaves both the old list and the flag, so a reused object can hold
    // values from an earlier text.
    e.Parse("<Other/>");
    EXPECT_EQ(std::vector<int>({3}), e.m_Range);
    EXPECT_TRUE(e.m_bPresent);
}

TEST(CapabilityElementTest, MinMaxOrRangePrefersTheBounds)
{
    // Once both bounds are found the list is not read at all, even though it is in the text.
    const MinMaxOrRangeElement both("<Min>1</Min><Max>9</Max><Range>1,2</Range>");
    EXPECT_TRUE(both.m_bPresent);
    EXPECT_TRUE(both.m_MinMax.m_bPresent);
    EXPECT_FALSE(both.m_Range.m_bPresent);
    EXPECT_TRUE(both.m_Range.m_Range.empty());

    const MinMaxOrRangeElement list("<Range>1,2</Range><Default>2</Default>");
    EXPECT_TRUE(list.m_bPresent);
    EXPECT_FALSE(list.m_MinMax.m_bPresent);
    EXPECT_EQ(std::vector<int>({1, 2}), list.m_Range.m_Range);
    EXPECT_EQ(2u, list.m_Range.m_Default);

    // A failed attempt at the bounds is not rolled back: the 1 stays in m_MinMax while neither
    // alternative is present.
    const MinMaxOrRangeElement neither("<Min>1</Min>");
    EXPECT_FALSE(neither.m_bPresent);
    EXPECT_EQ(1u, neither.m_MinMax.m_Min);
}

TEST(CapabilityElementTest, OptSplitsWordsAtCommas)
{
    // Each piece keeps only what stands before its first blank, so "a b" gives "a" and a piece of
    // one blank gives an empty word. Pieces with no characters at all are skipped.
    const struct
    {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"on,off", {"on", "off"}},
        {"a b,c", {"a", "c"}},
        {",x,,y,", {"x", "y"}},
        {" ,z", {"", "z"}},
    };
    for (const auto& c : cases)
    {
        const OptElement e(c.text);
        EXPECT_TRUE(e.m_bPresent) << c.text;
        EXPECT_EQ(c.words, e.m_Opt) << c.text;
    }
    // Unlike RangeElement, parsing an empty text clears the old words here.
    OptElement e("a");
    e.Parse("");
    EXPECT_TRUE(e.m_Opt.empty());
    EXPECT_TRUE(e.m_bPresent); // never cleared
}

TEST(CapabilityElementTest, SetValueMarksPresentOnlyForSomething)
{
    // Zero bounds do not set the flag, and they do not reset it either: after 0 and 5, a second
    // call with zeros brings m_Max back to 0 but leaves the element present.
    MinMaxElement minMax;
    minMax.SetValue(0, 0);
    EXPECT_FALSE(minMax.m_bPresent);
    minMax.SetValue(0, 5);
    EXPECT_TRUE(minMax.m_bPresent);
    minMax.SetValue(0, 0);
    EXPECT_TRUE(minMax.m_bPresent);
    EXPECT_EQ(0u, minMax.m_Max);

    RangeElement range;
    range.SetValue({});
    EXPECT_FALSE(range.m_bPresent);
    range.SetValue({4, 5});
    EXPECT_TRUE(range.m_bPresent);
    range.SetValue({});
    EXPECT_TRUE(range.m_bPresent);
    EXPECT_TRUE(range.m_Range.empty());
}

TEST(CapabilityElementTest, ParseRangeElemSearchesFromTheReaderPosition)
{
    CMarkup xml("<Range>1</Range><Mid/><Range>2,3</Range>");
    ASSERT_TRUE(xml.FindElem("Mid"));
    // The 9 shows that the list is replaced rather than appended to. The search goes on from
    // "Mid", so the first "Range" with its 1 is passed over.
    std::vector<int> values = {9};
    ParseRangeElem(values, xml);
    EXPECT_EQ(std::vector<int>({2, 3}), values);
    ParseRangeElem(values, xml); // no further "Range": untouched
    EXPECT_EQ(std::vector<int>({2, 3}), values);
}

TEST(CapabilityElementTest, ArrayToStringJoinsWithoutOuterSeparators)
{
    // The starting text shows that the target is overwritten; the last call checks that an empty
    // list clears it too.
    std::string text = "old";
    ArrayToString<int>(text, {1, 2, 33}, ',');
    EXPECT_EQ("1,2,33", text);
    ArrayToString<int>(text, {255}, ',');
    EXPECT_EQ("255", text);
    ArrayToString<int>(text, {-1, 0}, ';');
    EXPECT_EQ("-1;0", text);
    ArrayToString<int>(text, {}, ',');
    EXPECT_EQ("", text);
}

} // namespace
