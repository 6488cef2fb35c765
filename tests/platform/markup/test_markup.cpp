/*
 * Drives CMarkup as a movable position over XML text. FindElem steps forward among the siblings of
 * one level, IntoElem and OutOfElem change the level, and the x_Get calls read the element the
 * position stands on. Each test builds its own CMarkup, so nothing is shared between them. Moves
 * that later reads depend on are checked with ASSERT_TRUE, because a read from the wrong position
 * would only produce misleading failures.
 */
#include "platform/markup/Markup.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

TEST(MarkupTest, SearchesForwardAmongTopLevelSiblings)
{
    CMarkup xml("<a>1</a><b>2</b><c>3</c><b>4</b>");
    ASSERT_TRUE(xml.FindElem("b"));
    EXPECT_EQ("2", xml.x_GetData());
    // "a" stands before the position: not seen, and the position stays on b.
    EXPECT_FALSE(xml.FindElem("a"));
    EXPECT_EQ("b", xml.GetTagName());
    // The search starts after the current element, so the same name now gives the second b, with
    // 4. The c lies between the two and is already behind the position.
    ASSERT_TRUE(xml.FindElem("b"));
    EXPECT_EQ("4", xml.x_GetData());
    EXPECT_FALSE(xml.FindElem("c"));
    // Going back needs ResetPos. It puts the position before the first element, so FindElem
    // without a name then gives a.
    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem());
    EXPECT_EQ("a", xml.GetTagName());
}

TEST(MarkupTest, NamesMatchExactly)
{
    // The two names differ only in the case of the first letter. A search that ignored case would
    // stop at the first element and read 1.
    CMarkup xml("<ChannelNO>1</ChannelNO><channelNO>2</channelNO>");
    ASSERT_TRUE(xml.FindElem("channelNO"));
    EXPECT_EQ("2", xml.x_GetData());
    EXPECT_FALSE(xml.FindElem("channelno"));
}

TEST(MarkupTest, IntoAndOutOfElementKeepTheLevelPosition)
{
    CMarkup xml("<root><x>1</x><list><e>a</e><e>b</e></list><y>2</y></root><z/>");
    EXPECT_FALSE(xml.IntoElem()); // nothing found yet
    EXPECT_FALSE(xml.OutOfElem());
    ASSERT_TRUE(xml.FindElem("root"));
    ASSERT_TRUE(xml.IntoElem());
    EXPECT_FALSE(xml.FindElem("z")); // not a child of root
    // The failed search for z left the position before root's first child, so the list is still
    // found.
    ASSERT_TRUE(xml.FindElem("list"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.FindElem("e"));
    ASSERT_TRUE(xml.FindElem("e"));
    EXPECT_EQ("b", xml.x_GetData());
    EXPECT_FALSE(xml.FindElem("e"));
    // Leaving works even though the last search on the inner level failed. The position returns to
    // the element that was entered, so the next search goes on after the list and not from root's
    // first child.
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_EQ("list", xml.GetTagName());
    EXPECT_FALSE(xml.FindElem("x")); // before the list
    ASSERT_TRUE(xml.FindElem("y"));
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_EQ("root", xml.GetTagName());
    EXPECT_TRUE(xml.FindElem("z"));
}

TEST(MarkupTest, DataDecodesReferences)
{
    // The blanks around the 7 are kept, the decimal 65 and the hexadecimal 42 give A and B, and
    // CDATA text is taken literally. An element without content reads as empty in both spellings,
    // b and d.
    CMarkup xml("<a> 7 &lt;&amp;&#65;&#x42;</a><b/><c><![CDATA[x<y]]></c><d></d>");
    ASSERT_TRUE(xml.FindElem("a"));
    EXPECT_EQ(" 7 <&AB", xml.x_GetData());
    ASSERT_TRUE(xml.FindElem("b"));
    EXPECT_EQ("", xml.x_GetData());
    ASSERT_TRUE(xml.FindElem("c"));
    EXPECT_EQ("x<y", xml.x_GetData());
    ASSERT_TRUE(xml.FindElem("d"));
    EXPECT_EQ("", xml.x_GetData());
}

TEST(MarkupTest, ElementContentIsTheInnerMarkupAsWritten)
{
    // Content is returned undecoded, so the amp reference stays as it is. The harder rows are
    // about finding the right end tag: a > inside a quoted attribute does not end the start tag,
    // an inner a must be paired with its own end tag, and an end tag inside a comment, an
    // attribute or CDATA does not count. The last row has a UTF-8 byte order mark before the root.
    const struct
    {
        const char* doc;
        const char* content;
    } cases[] = {
        {"<a><Min>1</Min>\n  <Max>&amp;9</Max></a>", "<Min>1</Min>\n  <Max>&amp;9</Max>"},
        {"<a>text</a>", "text"},
        {"<a></a>", ""},
        {"<a/>", ""},
        {"<a x=\"1\" />", ""},
        {"<a t='x>y'>in</a>", "in"},
        {"<a><a>x</a><b/></a>", "<a>x</a><b/>"},
        {"<a><!-- </a> --><c x=\"</a>\">1</c></a>", "<!-- </a> --><c x=\"</a>\">1</c>"},
        {"<a><![CDATA[</a>]]></a>", "<![CDATA[</a>]]>"},
        {"<a >x</a >", "x"},
        {"\xEF\xBB\xBF<a>bom</a>", "bom"},
    };
    for (const auto& c : cases)
    {
        CMarkup xml(c.doc);
        ASSERT_TRUE(xml.FindElem("a")) << c.doc;
        EXPECT_EQ(c.content, xml.x_GetElemContent()) << c.doc;
    }
}

TEST(MarkupTest, ContentOfANestedElementAndAfterADeclaration)
{
    CMarkup xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r version=\"2.0\"><p><q>1</q></p><s>x</s></r>");
    ASSERT_TRUE(xml.FindElem("r"));
    EXPECT_EQ("2.0", xml.x_GetAttrib("version"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.FindElem("p"));
    EXPECT_EQ("<q>1</q>", xml.x_GetElemContent());
    // Reading p's content did not move the position into p, so its sibling s is found without
    // OutOfElem.
    ASSERT_TRUE(xml.FindElem("s"));
    EXPECT_EQ("x", xml.x_GetElemContent());
}

TEST(MarkupTest, BytesThatAreNotUtf8PassThrough)
{
    // Device texts may come in a legacy code page.
    CMarkup xml("<n v=\"\xC3\xFB\">\xC4\xE3\xBA\xC3</n>");
    // C4 followed by E3 is not a valid UTF-8 sequence, so a reader that checked or converted the
    // text would change or reject these bytes.
    ASSERT_TRUE(xml.FindElem("n"));
    EXPECT_EQ("\xC4\xE3\xBA\xC3", xml.x_GetData());
    EXPECT_EQ("\xC4\xE3\xBA\xC3", xml.x_GetElemContent());
    EXPECT_EQ("\xC3\xFB", xml.x_GetAttrib("v"));
}

TEST(MarkupTest, AttributesAreDecodedAndEmptyWhenAbsent)
{
    CMarkup xml("<e opt=\"a,b&amp;c\" min='1' Max=\"2\"/>");
    EXPECT_EQ("", xml.x_GetAttrib("opt")); // no current element yet
    ASSERT_TRUE(xml.FindElem("e"));
    EXPECT_EQ("a,b&c", xml.x_GetAttrib("opt"));
    EXPECT_EQ("1", xml.x_GetAttrib("min"));
    // Attribute names are case-sensitive too: Max is there, max is not. An absent attribute reads
    // as empty text, so the result alone does not tell it from one with an empty value.
    EXPECT_EQ("", xml.x_GetAttrib("max"));
    EXPECT_EQ("", xml.x_GetAttrib("none"));
}

TEST(MarkupTest, MalformedTextKeepsWhatStoodBeforeTheFault)
{
    {
        // Truncated: the open element's content runs to the end of the text.
        CMarkup xml("<r><a>1</a><b>2</b><c>3");
        EXPECT_FALSE(xml.IsWellFormed());
        ASSERT_TRUE(xml.FindElem("r"));
        EXPECT_EQ("<a>1</a><b>2</b><c>3", xml.x_GetElemContent());
        ASSERT_TRUE(xml.IntoElem());
        EXPECT_TRUE(xml.FindElem("a"));
        EXPECT_TRUE(xml.FindElem("b"));
        EXPECT_EQ("2", xml.x_GetData());
    }
    {
        CMarkup xml("<a>1</a><b><c>2</b><d>4</d>");
        EXPECT_FALSE(xml.IsWellFormed());
        ASSERT_TRUE(xml.FindElem("a"));
        EXPECT_EQ("1", xml.x_GetData());
        // The end tag of b arrives while c is still open. By then b has been recorded and stays
        // reachable, while d, after the fault, does not.
        EXPECT_TRUE(xml.FindElem("b"));
        EXPECT_FALSE(xml.FindElem("d"));
    }
    {
        CMarkup xml("not xml at all");
        EXPECT_FALSE(xml.FindElem());
        EXPECT_EQ("", xml.x_GetElemContent());
        EXPECT_EQ("", xml.x_GetData());
    }
    {
        CMarkup xml("");
        EXPECT_FALSE(xml.IsWellFormed());
        EXPECT_FALSE(xml.FindElem());
    }
}

TEST(MarkupTest, SetDocReplacesTheDocumentAndResetsThePosition)
{
    CMarkup xml("<a><b/></a>");
    ASSERT_TRUE(xml.FindElem("a"));
    ASSERT_TRUE(xml.IntoElem());
    // The position was inside a. Unless SetDoc also returned to the top level, c would not be
    // found.
    EXPECT_TRUE(xml.SetDoc("<c>1</c>"));
    EXPECT_FALSE(xml.FindElem("b"));
    EXPECT_TRUE(xml.FindElem("c"));
}

TEST(MarkupTest, LoadsAFile)
{
    TestSupport::TempDir dir("markup_");
    const std::string path = dir / "Module.xml";
    TestSupport::WriteFile(path, "<Module><Debug><Preview>1</Preview></Debug></Module>");
    CMarkup xml;
    EXPECT_TRUE(xml.Load(path));
    ASSERT_TRUE(xml.FindElem("Module"));
    EXPECT_EQ("<Debug><Preview>1</Preview></Debug>", xml.x_GetElemContent());

    EXPECT_FALSE(xml.Load(path + ".missing"));
    EXPECT_FALSE(xml.FindElem("Module"));
}

} // namespace
