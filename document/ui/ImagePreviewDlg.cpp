#include "document/ui/ImagePreviewDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CImagePreviewDlg::CImagePreviewDlg(const QList<int>& sizes, int currentSize, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Image Preview"));

    auto* label = new QLabel(tr("Size to use for previews"), this);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(m_list);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);

    auto addEntry = [this, currentSize](const QString& text, int size) {
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(Qt::UserRole, size);
        if (size == currentSize)
            item->setSelected(true);
    };
    addEntry(QStringLiteral("[thumbnail]"), 0);
    for (int size : sizes)
        addEntry(QString::asprintf("%dKb", size), size);
    if (!m_list->selectedItems().isEmpty())
        m_list->setCurrentItem(m_list->selectedItems().first());

    connect(m_list, &QListWidget::itemSelectionChanged, this, &CImagePreviewDlg::UpdateOkButton);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CImagePreviewDlg::accept);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CImagePreviewDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &CImagePreviewDlg::reject);
    UpdateOkButton();
}

void CImagePreviewDlg::UpdateOkButton() {
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_list->selectedItems().isEmpty());
}

void CImagePreviewDlg::accept() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return; // OK is only possible with an entry chosen
    m_chosenSize = selected.first()->data(Qt::UserRole).toInt();
    QDialog::accept();
}
