// Every picture that the sources and the style sheet name by a full resource
// path is compiled in: a missing one fails silently at run time (an empty
// icon, a style-sheet image that is not drawn).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "ui/Public/Controls/UiResources.h"

namespace
{

// Resource paths to a picture: ":/images/..." or ":images/...", up to the
// closing quote or parenthesis of the literal or url().
QStringList PicturePaths(const QString& strText)
{
    static const QRegularExpression re(QStringLiteral(":/?images/[^\"()\\s]+\\.(?:png|gif|jpg)"));
    QStringList paths;
    for (auto it = re.globalMatch(strText); it.hasNext();)
        paths << it.next().captured(0);
    return paths;
}

QStringList MissingIn(const QString& strFile)
{
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return {strFile + QStringLiteral(": unreadable")};
    QStringList missing;
    for (const QString& strPath : PicturePaths(QString::fromUtf8(file.readAll())))
        if (!QFile::exists(strPath))
            missing << QDir(QStringLiteral(CORVANE_SOURCE_DIR)).relativeFilePath(strFile) + QStringLiteral(": ") +
                           strPath;
    return missing;
}

} // namespace

class TestUiResources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qCorvane::InitUiResources(); }

    void pathsFound()
    {
        QCOMPARE(PicturePaths(QStringLiteral("QPushButton{image: url(:/images/title/close.png);} "
                                             "QPixmap(\":images/Tab/TabClose.png\") \":/images/Tab/\"")),
                 (QStringList{QStringLiteral(":/images/title/close.png"), QStringLiteral(":images/Tab/TabClose.png")}));
    }

    void everyNamedPictureIsCompiledIn()
    {
        QStringList missing;
        int nFiles = 0;
        QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            missing << MissingIn(it.next());
            ++nFiles;
        }
        QVERIFY(nFiles > 0);
        missing << MissingIn(QStringLiteral(CORVANE_SOURCE_DIR "/resources/ui/qss/Corvane.qss"));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestUiResources)
#include "test_ui_resources.moc"
