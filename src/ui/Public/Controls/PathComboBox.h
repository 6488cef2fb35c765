// A combo box whose drop-down is a file or directory dialog: the chosen path
// becomes its single item. GUI thread only.
#pragma once

#include <QComboBox>
#include <QFileDialog>

#include <functional>

class CPathComboBox : public QComboBox
{
    Q_OBJECT
public:
    // The dialog behind the box: mode, parent, title, start, filter; returns
    // the chosen names, empty when cancelled. Tests put their own in.
    using FileChooser = std::function<QStringList(QFileDialog::FileMode, QWidget*, const QString&, const QString&,
                                                  const QString&)>;
    static void SetFileChooser(FileChooser chooser);

    static constexpr int kButtonWidth = 23;

    explicit CPathComboBox(QWidget* pParent = nullptr);

    void SetFileMode(QFileDialog::FileMode mode);
    void SetPathTitle(const QString& strTitle) { m_strTitle = strTitle; }
    void SetFilter(const QString& strFilter) { m_strFilter = strFilter; }
    void SetDirectory(const QString& strDirectory) { m_strDirectory = strDirectory; }
    QString PathTitle() const { return m_strTitle; }

    // The extension a save filter asks for: after its first "*" up to the
    // first blank, or to the first ")" when it has no blank.
    static QString FilterExtension(const QString& strFilter);

    void showPopup() override;

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void SetOnly(const QString& strPath);

    QFileDialog::FileMode m_mode = QFileDialog::AnyFile;
    QString m_strTitle;
    QString m_strFilter;
    QString m_strDirectory;
};
