/*
 * Shows one picture file at a time, scaled to fit the label under the path box. A path handed in
 * by a caller or dropped on the dialog goes into the box through SetSnapFile, and the box's index
 * change makes OnComboBoxChanged load, draw and log the picture. The constructor has to make that
 * connection before SetSnapFile can have an effect. A file that does not load as a picture leaves
 * the former one on display and is not logged.
 */
#include "ui/MainFrame/SnapShotDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QSpacerItem>

#include <ctime>

#include "module/InfoMgr/LocalLogMgr/LocalLogMgr.h"
#include "ui/BusinessRelated/OperationLog.h"
#include "ui/Public/Common/TextCodec.h"
#include "ui/Public/Common/UiUtility.h"
#include "ui/Public/Controls/PathComboBox.h"

SnapShotDialog::SnapShotDialog(QWidget* pParent) : CBaseDialog(pParent, false, false, false, false, true)
{
    SetTitle(tr("Snapshot"));
    SetShowCloseBtn(true);
    // Open keeps no pointer to the viewer, so closing it has to free it; an instance must
    // therefore be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);
    setWindowFlags(windowFlags() | Qt::Tool);

    auto* pLayout = new QGridLayout(GetSetUpUiWidget());
    m_pPathBox = new CPathComboBox(GetSetUpUiWidget());
    m_pPathBox->setMinimumWidth(280);
    m_pPathBox->SetFileMode(QFileDialog::ExistingFile);
    m_pPathBox->SetPathTitle(tr("Select File"));
    m_pPathBox->SetFilter(tr("Image Files(*.png *.jpg *jpeg *.bmp)"));
    pLayout->addWidget(m_pPathBox, 0, 0);
    pLayout->addItem(new QSpacerItem(305, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pImageLabel = new QLabel(GetSetUpUiWidget());
    m_pImageLabel->setObjectName(QStringLiteral("pImageLabel"));
    m_pImageLabel->setAlignment(Qt::AlignCenter);
    m_pImageLabel->setAcceptDrops(true);
    // Drag events reach only widgets that accept drops; the dialog handles
    // what the label passes on.
    setAcceptDrops(true);
    pLayout->addWidget(m_pImageLabel, 1, 0, 1, 2);

    // Emptying the box reports index -1, whose item text is empty, and OnComboBoxChanged ignores
    // that.
    connect(m_pPathBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int nIndex) { OnComboBoxChanged(m_pPathBox->itemText(nIndex)); });
}

void SnapShotDialog::SetSnapFile(const QString& strPath)
{
    // An item inserted into an empty combo box becomes current, and that index change loads the
    // picture. Without the clear the former item would stay current.
    m_pPathBox->clear();
    m_pPathBox->insertItem(0, strPath);
}

void SnapShotDialog::Open(QWidget* pParent, const QString& strPath)
{
    auto* pViewer = new SnapShotDialog(pParent);
    pViewer->SetSnapFile(strPath);
    pViewer->show();
}

QSize SnapShotDialog::ShownSize(const QSize& picture, const QSize& label)
{
    // A 1920x400 picture in a 780x500 label is shown at 780x400, and a 320x240 one keeps its size,
    // so pictures are never enlarged.
    return QSize(qMin(picture.width(), label.width()), qMin(picture.height(), label.height()));
}

void SnapShotDialog::OnComboBoxChanged(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    const QImage image(strPath);
    if (image.isNull())
        return;
    const QSize size = ShownSize(image.size(), m_pImageLabel->size());
    m_pImageLabel->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    if (Corvane::CLocalLogMgr* pLogs = Corvane::CSingleton<Corvane::CLocalLogMgr>::Instance())
        pLogs->AddOperationLog(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, static_cast<long>(time(nullptr)),
                               Corvane::tagOperationLog::SnapshotFileDialog,
                               qCorvane::ConvertFromUnicodeQString(tr("Preview Snapshot File"), false),
                               qCorvane::GetCurrentUserLSH(), false, 0xFFFFFFFFu, false, 0xFFFFFFFFu);
}

bool SnapShotDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::DragEnter)
    {
        auto* pDrag = static_cast<QDragEnterEvent*>(pEvent);
        // A drag that carries no usable files is left to the base class.
        if (!qCorvane::GetDragFiles(pDrag->mimeData()).isEmpty())
        {
            pDrag->acceptProposedAction();
            return true;
        }
    }
    else if (pEvent->type() == QEvent::Drop)
    {
        auto* pDrop = static_cast<QDropEvent*>(pEvent);
        // Every dropped file replaces the one before it, so the last path stays in the box, while
        // each one that loads is logged.
        for (const QString& strPath : qCorvane::GetDragFiles(pDrop->mimeData()))
            SetSnapFile(strPath);
        pDrop->acceptProposedAction();
        return true;
    }
    return CBaseDialog::event(pEvent);
}
