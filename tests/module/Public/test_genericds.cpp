// The XML element wrapper over the one shared document: typed getters,
// nested and duplicate elements, saving, and GB2312 files of earlier versions.

#include <gtest/gtest.h>

#include <QFile>
#include <QTextCodec>

#include <string>

#include "module/Public/GenericDS.h"
#include "support/TempDir.h"

namespace {

// fromStdString reads the bytes as UTF-8, so non-ASCII names and text reach Qt intact.
QString Q(const std::string& str)
{
    return QString::fromStdString(str);
}

// GoogleTest builds a new fixture for each test, so each one works in its own TempDir object and
// file names need to be distinct only within a test.
class GenericDSTest : public ::testing::Test
{
protected:
    // Returns the full path as a QString so that the call can stand directly inside LoadXML.
    QString Write(const std::string& strName, const std::string& strText)
    {
        TestSupport::WriteFile(m_dir / strName, strText);
        return Q(m_dir / strName);
    }
    std::string Read(const std::string& strName) { return TestSupport::ReadFile(m_dir / strName); }

    TestSupport::TempDir m_dir{"genericds_"};
};

TEST_F(GenericDSTest, ChildrenCountElementsOnlyAndNamesFindNestedElements)
{
    CGenericDS root;
    ASSERT_TRUE(root.LoadXML(Write("a.xml", "<R>text<!-- c --><A><B><Value>deep</Value></B></A><C/></R>")));
    // The leading text and the comment are skipped, which leaves A at index 0 and C at index 1.
    // Index 2 is therefore one past the end and yields a null wrapper.
    EXPECT_EQ(root.GetNumberOfChildren(), 2);
    EXPECT_EQ(root.GetChild(1).GetName(), "C");
    EXPECT_TRUE(root.GetChild(2).IsNull());
    EXPECT_EQ(root.GetChild(0).GetChildByName("Value").GetValue(), "deep") << "two levels down";
    EXPECT_TRUE(root.GetChild(1).GetChildByName("Value").IsNull()) << "no children";
    // A wrapper without an element also answers with a null one, so lookups can be chained and
    // checked once at the end.
    EXPECT_TRUE(CGenericDS().GetChildByName("Value").IsNull());
}

TEST_F(GenericDSTest, TypedValuesAndTheirDefaultsWithoutText)
{
    CGenericDS root;
    // The children are addressed by position below: N is 0, X 1, M 2, D 3, E 4 and T 5. Inserting
    // an element shifts the later ones.
    ASSERT_TRUE(root.LoadXML(Write("v.xml", "<R><N>42</N><X>abc</X><M>-1</M><D>2.5</D><E><Sub>1</Sub></E>"
                                            "<T><Sub/>7</T></R>")));
    int i = 0;
    EXPECT_TRUE(root.GetChild(0).GetValue(i));
    EXPECT_EQ(i, 42);
    // True only says that there was text to read, not that it was a number; "abc" gives true with
    // the value 0.
    EXPECT_TRUE(root.GetChild(1).GetValue(i));
    EXPECT_EQ(i, 0) << "not a number reads as 0";
    unsigned long ul = 0;
    EXPECT_TRUE(root.GetChild(2).GetValue(ul));
    // The text "-1" comes back as 4294967295, which is 2^32 - 1, even where unsigned long is wider
    // than 32 bits.
    EXPECT_EQ(ul, 4294967295ul);
    double d = 0;
    EXPECT_TRUE(root.GetChild(3).GetValue(d));
    EXPECT_DOUBLE_EQ(d, 2.5);

    // E holds a child element but no text of its own, and the "1" inside Sub is not used in its
    // place. Each getter returns false, yet the output differs by type: -1 for int and double,
    // 4294967295 for unsigned long, false for bool, untouched for QString and emptied for
    // std::string.
    const CGenericDS onlyElement = root.GetChild(4);
    EXPECT_FALSE(onlyElement.GetValue(i));
    EXPECT_EQ(i, -1);
    EXPECT_FALSE(onlyElement.GetValue(d));
    EXPECT_EQ(d, -1.0);
    EXPECT_FALSE(onlyElement.GetValue(ul));
    EXPECT_EQ(ul, 4294967295ul);
    bool b = true;
    EXPECT_FALSE(onlyElement.GetValue(b));
    EXPECT_FALSE(b);
    QString str = "kept";
    EXPECT_FALSE(onlyElement.GetValue(str));
    EXPECT_EQ(str, "kept");
    std::string s8 = "emptied";
    EXPECT_FALSE(onlyElement.GetValue(s8));
    EXPECT_EQ(s8, "");

    // The text of T is not its first node, so the getter has to look past the Sub element to find
    // the 7.
    EXPECT_TRUE(root.GetChild(5).GetValue(i)) << "the text after a child element";
    EXPECT_EQ(i, 7);
}

TEST_F(GenericDSTest, AttributesByType)
{
    CGenericDS root;
    ASSERT_TRUE(root.LoadXML(Write("at.xml", "<R n=\"12\" e=\"\" f=\"1.5\" s=\"x\"/>")));
    int i = 5;
    // An empty attribute counts as missing for numbers. Both failures leave i at 5, unlike
    // GetValue, which overwrites an int with -1.
    EXPECT_FALSE(root.GetAttribute(QString("e"), i));
    EXPECT_FALSE(root.GetAttribute(QString("missing"), i));
    EXPECT_EQ(i, 5);
    EXPECT_TRUE(root.GetAttribute(QString("n"), i));
    EXPECT_EQ(i, 12);
    double d = 0;
    EXPECT_TRUE(root.GetAttribute(QString("f"), d));
    EXPECT_DOUBLE_EQ(d, 1.5);
    std::string s = "old";
    EXPECT_TRUE(root.GetAttribute(std::string("s"), s));
    EXPECT_EQ(s, "x");
    EXPECT_FALSE(root.GetAttribute(std::string("missing"), s));
    // This overload returns the value itself, so the caller cannot tell a missing attribute from
    // one that equals the default.
    EXPECT_EQ(root.GetAttribute(QString("missing"), QString("dflt")), "dflt");
    std::string untouched = "u";
    EXPECT_FALSE(CGenericDS().GetAttribute(std::string("s"), untouched));
    EXPECT_EQ(untouched, "u");
}

TEST_F(GenericDSTest, RemoveChildOnlyRemovesDirectChildren)
{
    CGenericDS root;
    ASSERT_TRUE(root.LoadXML(Write("rm.xml", "<R><A><B/></A><C/><D/></R>")));
    // True is no proof of a removal here: B sits below A, and the next line still finds it.
    EXPECT_TRUE(root.RemoveChild(QString("B"))) << "deeper match stays";
    EXPECT_FALSE(root.GetChildByName("B").IsNull());
    EXPECT_TRUE(root.RemoveChild(QString("C")));
    EXPECT_EQ(root.GetNumberOfChildren(), 2);
    EXPECT_FALSE(root.RemoveChild(5));
    // Indexes count the children that are left. With C gone, D has moved from 2 to 1, so an index
    // taken before a removal may point elsewhere.
    EXPECT_TRUE(root.RemoveChild(1));
    EXPECT_EQ(root.GetNumberOfChildren(), 1);
    EXPECT_EQ(root.GetChild(0).GetName(), "A");
}

TEST_F(GenericDSTest, CreatedDocumentIsWrittenAsUtf8WithItsDeclaration)
{
    CGenericDS root;
    ASSERT_TRUE(root.CreateASRoot("Layout"));
    CGenericDS child = root.CreateChild("Name");
    ASSERT_TRUE(child.SetValue("Caméra 北门"));
    ASSERT_TRUE(child.SetValue("Caméra 北门 2")) << "replaces the first text";
    ASSERT_TRUE(child.SetAttribute("id", "3"));
    EXPECT_TRUE(CGenericDS().CreateChild("X").IsNull());
    ASSERT_TRUE(root.SaveXML(Q(m_dir / "out.xml")));
    const std::string strFile = Read("out.xml");
    // Searching backwards from position 0 can match only at the start, so the result is 0 if the
    // file begins with the declaration and npos otherwise.
    EXPECT_EQ(strFile.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << strFile;
    EXPECT_NE(strFile.find("Caméra 北门 2"), std::string::npos) << "UTF-8 bytes";

    // Loading replaces the shared document, so the value checked below comes from the saved file
    // and not from the tree built above.
    CGenericDS again;
    ASSERT_TRUE(again.LoadXML(Q(m_dir / "out.xml")));
    std::string strValue;
    EXPECT_TRUE(again.GetChildByName("Name").GetValue(strValue));
    EXPECT_EQ(strValue, "Caméra 北门 2");
}

TEST_F(GenericDSTest, Gb2312FilesAreStillRead)
{
    QTextCodec* pGbk = QTextCodec::codecForName("GB2312");
    ASSERT_NE(pGbk, nullptr);
    // Only the name needs converting: the markup around it is ASCII, which has the same bytes in
    // GB2312. The declared encoding has to match these bytes for the parser to decode them.
    const QByteArray name = pGbk->fromUnicode(QString::fromUtf8("北门"));
    const std::string strXml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><R><Name>" + name.toStdString() +
                               "</Name></R>";
    CGenericDS root;
    ASSERT_TRUE(root.LoadXML(Write("gb.xml", strXml)));
    EXPECT_EQ(root.GetChild(0).GetValue(), QString::fromUtf8("北门"));
}

TEST_F(GenericDSTest, SaveWritesTheLastLoadedDocumentAndAFailedLoadLeavesAnEmptyOne)
{
    CGenericDS first, second;
    ASSERT_TRUE(first.LoadXML(Write("1.xml", "<One/>")));
    ASSERT_TRUE(second.LoadXML(Write("2.xml", "<Two/>")));
    // The save goes through the first wrapper, but loading 2.xml has replaced the document behind
    // both, so Two is written and One is gone.
    ASSERT_TRUE(first.SaveXML(Q(m_dir / "s.xml")));
    EXPECT_NE(Read("s.xml").find("<Two/>"), std::string::npos);

    EXPECT_FALSE(first.LoadXML(Write("bad.xml", "<Broken>")));
    EXPECT_FALSE(first.LoadXML(Q(m_dir / "missing.xml")));
    // Saving still succeeds after the failed loads, and the file holds no "<" at all: neither the
    // earlier Two nor a part of the broken input survives.
    ASSERT_TRUE(first.SaveXML(Q(m_dir / "empty.xml")));
    EXPECT_EQ(Read("empty.xml").find("<"), std::string::npos) << Read("empty.xml");
    // Missing parent directories are not created, so the save fails.
    EXPECT_FALSE(first.SaveXML(Q(m_dir / "no/such/dir.xml")));
}

} // namespace
