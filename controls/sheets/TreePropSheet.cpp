#include "controls/sheets/TreePropSheet.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>

CTreePropSheet::CTreePropSheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_caption(new QLabel(this)), m_stack(new QStackedWidget(this)) {
    setWindowTitle(caption);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setColumnCount(1);
    m_tree->setMaximumWidth(160);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_caption->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_tree, 0, 0, 2, 1);
    layout->addWidget(m_caption, 0, 1);
    layout->addWidget(m_stack, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setRowStretch(1, 1);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            Activate(m_tree->indexOfTopLevelItem(item));
    });
}

void CTreePropSheet::AddPage(QWidget* page) {
    m_pages.push_back(page);
    m_opened.push_back(false);
    m_stack->addWidget(page);
    m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList(page->windowTitle())));
}

int CTreePropSheet::ActiveIndex() const {
    return m_tree->indexOfTopLevelItem(m_tree->currentItem());
}

QString CTreePropSheet::PageCaption() const {
    return m_caption->text();
}

void CTreePropSheet::SetActivePage(int index) {
    if (index < 0 || index >= PageCount())
        return;
    m_tree->setCurrentItem(m_tree->topLevelItem(index));
    Activate(index);
}

void CTreePropSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (ActiveIndex() < 0)
        SetActivePage(0);
}

void CTreePropSheet::Activate(int index) {
    if (index < 0 || index >= PageCount())
        return;
    m_stack->setCurrentIndex(index);
    m_caption->setText(m_pages[static_cast<std::size_t>(index)]->windowTitle());
    if (!m_opened[static_cast<std::size_t>(index)]) {
        m_opened[static_cast<std::size_t>(index)] = true;
        emit pageOpened(index);
    }
}
