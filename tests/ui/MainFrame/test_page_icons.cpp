// The pictures that the view-type table and the title strip's menus name by
// file name only, resolved the way the control panel, the tabs and the
// menus resolve them.
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "ui/MainFrame/BaseFrame.h"
#include "ui/MainFrame/WindowTitle.h"
#include "ui/Public/UiKit.h"

class TestPageIcons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { UiKit::InstallClientStyle(); }

    // Collects every missing path before failing, so one run names them all. A row with type -1
    // ends the table.
    void everyPageHasItsPictures()
    {
        QStringList missing;
        for (const FieldInfo* pRow = struView_Fields; pRow->nType != -1; ++pRow)
        {
            // The table holds bare file names for the panel, so the folder is added here;
            // GetTabIconByType() returns a complete resource path.
            QStringList paths{QStringLiteral(":/images/ControlPanel/") + QLatin1String(pRow->pszItemIcon),
                              CViewStoregeManager::Instance()->GetTabIconByType(pRow->nType)};
            // A hover name made of blanks counts as none, hence the trimming.
            const QString strHover = QString::fromLatin1(pRow->pszItemHoverIcon).trimmed();
            if (!strHover.isEmpty())
                paths << QStringLiteral(":/images/ControlPanel/") + strHover;
            for (const QString& strPath : paths)
                if (!QFile::exists(strPath))
                    missing << strPath;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void everyMenuEntryButTheSizesShowsAnIcon()
    {
        // Declared before the title, so it is destroyed after it.
        QWidget target;
        CWindowTitle title(&target, true);
        auto* pBar = title.findChild<QMenuBar*>();
        QVERIFY(pBar);
        QStringList bare;
        int nEntries = 0;
        for (QAction* pMenuAction : pBar->actions())
            for (QAction* pAction : pMenuAction->menu()->actions())
            {
                // An action without data gives 0 and is therefore still checked. Only 513 to 515
                // may lack an icon.
                const int nId = pAction->data().toInt();
                if (pAction->isSeparator() || (nId >= 513 && nId <= 515))
                    continue;
                ++nEntries;
                if (pAction->icon().isNull())
                    bare << pAction->text();
            }
        // Guards against passing on empty menus. Adding or removing an entry means changing this
        // number.
        QCOMPARE(nEntries, 25);
        QVERIFY2(bare.isEmpty(), qPrintable(bare.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestPageIcons)
#include "test_page_icons.moc"
