// The picture viewer of the File menu, the snapshot notice and the log
// pages: a path box choosing one picture file above the picture, scaled
// down to the area. Every picture shown is written to the operation log.
// Deletes itself when closed. GUI thread only.
#pragma once

#include "ui/Public/Dialogs/BaseDialog.h"

class CPathComboBox;
class QLabel;

class SnapShotDialog : public CBaseDialog
{
    Q_OBJECT
public:
    explicit SnapShotDialog(QWidget* pParent = nullptr);

    // The path becomes the box's only item and is shown when it is a picture.
    void SetSnapFile(const QString& strPath);
    CPathComboBox* PathBox() const { return m_pPathBox; }
    QLabel* ImageLabel() const { return m_pImageLabel; }

    // A new viewer on the file, shown without blocking (the snapshot
    // notice's double click).
    static void Open(QWidget* pParent, const QString& strPath);

    // The size a picture is shown at in a label of the given size: each side
    // the smaller of the two, without keeping the aspect ratio.
    static QSize ShownSize(const QSize& picture, const QSize& label);

public slots:
    void OnComboBoxChanged(const QString& strPath);

protected:
    bool event(QEvent* pEvent) override;

private:
    CPathComboBox* m_pPathBox = nullptr;
    QLabel* m_pImageLabel = nullptr;
};
