/*
 * Replaces the drop-down list with a file or directory dialog and keeps the answer as the box's
 * content. showPopup() picks a start path, asks the installed chooser or else Qt's own dialogs,
 * and rebuilds the items according to the file mode. Mode, title, filter and directory are read at
 * that moment, so they have to be set before the popup opens.
 */
#include "ui/Public/Controls/PathComboBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Turns the empty string of a cancelled dialog into an empty list, so the caller has one test for
// nothing chosen.
QStringList RunDialog(QFileDialog::FileMode mode, QWidget* pParent, const QString& strTitle, const QString& strStart,
                      const QString& strFilter)
{
    switch (mode)
    {
    case QFileDialog::AnyFile:
    {
        const QString s = QFileDialog::getSaveFileName(pParent, strTitle, strStart, strFilter);
        return s.isEmpty() ? QStringList() : QStringList{s};
    }
    case QFileDialog::ExistingFile:
    {
        const QString s = QFileDialog::getOpenFileName(pParent, strTitle, strStart, strFilter);
        return s.isEmpty() ? QStringList() : QStringList{s};
    }
    case QFileDialog::Directory:
    {
        const QString s = QFileDialog::getExistingDirectory(pParent, strTitle, strStart, QFileDialog::ShowDirsOnly);
        return s.isEmpty() ? QStringList() : QStringList{s};
    }
    case QFileDialog::ExistingFiles:
        return QFileDialog::getOpenFileNames(pParent, strTitle, strStart, strFilter);
    default:
        return QStringList();
    }
}

// One chooser serves every box; while it is empty, showPopup() falls back to RunDialog().
CPathComboBox::FileChooser g_chooser;

} // namespace

void CPathComboBox::SetFileChooser(FileChooser chooser)
{
    g_chooser = std::move(chooser);
}

CPathComboBox::CPathComboBox(QWidget* pParent) : QComboBox(pParent) {}

void CPathComboBox::SetFileMode(QFileDialog::FileMode mode)
{
    m_mode = mode;
    setToolTip(currentText());
}

QString CPathComboBox::FilterExtension(const QString& strFilter)
{
    const int nStar = strFilter.indexOf(QLatin1Char('*'));
    if (nStar < 0)
        return QString();
    // "Images(*.avi)" has its star at 7, no blank and ")" at 12, which gives ".avi". A blank ahead
    // of the star gives an empty result.
    const int nBlank = strFilter.indexOf(QLatin1Char(' '));
    const int nEnd = nBlank >= 0 ? nBlank : strFilter.indexOf(QLatin1Char(')'));
    if (nEnd <= nStar)
        return QString();
    return strFilter.mid(nStar + 1, nEnd - nStar - 1);
}

void CPathComboBox::SetOnly(const QString& strPath)
{
    clear();
    addItem(strPath);
    setToolTip(strPath);
}

void CPathComboBox::showPopup()
{
    const QString strStart = currentText().isEmpty() ? m_strDirectory : currentText();
    if (m_mode == QFileDialog::Directory && m_strTitle.isEmpty())
        m_strTitle = tr("Select Directory");
    if (m_mode != QFileDialog::AnyFile && m_mode != QFileDialog::ExistingFile && m_mode != QFileDialog::Directory &&
        m_mode != QFileDialog::ExistingFiles)
        return;
    const QStringList names = g_chooser ? g_chooser(m_mode, this, m_strTitle, strStart, m_strFilter)
                                        : RunDialog(m_mode, this, m_strTitle, strStart, m_strFilter);
    // After a cancel the former items stay as they were.
    if (names.isEmpty() || names.first().isEmpty())
        return;
    switch (m_mode)
    {
    case QFileDialog::AnyFile:
    {
        QString strName = names.first();
        const QString strExtension = FilterExtension(m_strFilter);
        // With ".avi" asked for, "clip" becomes "clip.avi" and "clip.avi" stays.
        if (!strExtension.isEmpty() && !strName.endsWith(strExtension))
            strName += strExtension;
        SetOnly(strName);
        break;
    }
    case QFileDialog::ExistingFile:
        SetOnly(names.first());
        break;
    case QFileDialog::Directory:
    {
        QString strDir = names.first();
        // The stored directory ends in a slash, so a file name can be appended directly.
        if (!strDir.endsWith(QLatin1Char('/')))
            strDir += QLatin1Char('/');
        SetOnly(strDir);
        break;
    }
    default:
        clear();
        addItems(names);
        break;
    }
}

void CPathComboBox::mousePressEvent(QMouseEvent* pEvent)
{
    // Presses left of the button are dropped: at width 200 the base class gets them from x = 177
    // on.
    if (pEvent->pos().x() >= width() - kButtonWidth)
        QComboBox::mousePressEvent(pEvent);
}

void CPathComboBox::keyPressEvent(QKeyEvent* pEvent)
{
    // The base class opens the popup on Space for a box that is not editable; an editable one
    // drops the key.
    if (pEvent->key() == Qt::Key_Space && isEditable())
        return;
    QComboBox::keyPressEvent(pEvent);
}
