/*
 * Offers the template kinds as picture buttons, where one click both chooses and closes. A table
 * in the constructor drives the rows, and each button passes its kind to Choose, which
 * RunNewTemplateDialog then hands to the caller. Another kind needs only another table row.
 */
#include "designer/ui/dialogs/DesignNewDlg.h"

#include "base/ui/ModalDialog.h"
#include "templates/DesignKinds.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kPictureSize = 64;

} // namespace

CDesignNewDlg::CDesignNewDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New Template Design"));
    auto* layout = new QGridLayout(this);
    struct Choice {
        int id;
        QString text;
        const char* picture;
        int kind;
        QString note;
    } const choices[] = {
            {4035, tr("Item"), ":/designer/NewItemStrip.png", DesignKindOrderItemStrip,
             tr("Item Strip - a template to define the strip that is optionally printed for each item in a package")},
            {4036, tr("Order"), ":/designer/NewOrderHeader.png", DesignKindOrderHeader,
             tr("Order Header - a template to define the header that is optionally printed for each order")},
    };
    int row = 0;
    for (const Choice& c : choices) {
        // A picture button: its text names it for tools and tips.
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(c.id));
        button->setIcon(QIcon(QString::fromLatin1(c.picture)));
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setAccessibleName(c.text);
        button->setToolTip(c.text);
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter could choose a
        // kind by accident.
        button->setAutoDefault(false);
        // The kind is captured by value because c refers to the local table, which is gone once
        // the constructor returns.
        connect(button, &QPushButton::clicked, this, [this, kind = c.kind] { Choose(kind); });
        auto* note = new QLabel(c.note, this);
        note->setWordWrap(true);
        layout->addWidget(button, row, 0);
        layout->addWidget(note, row++, 1);
    }
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, row, 1, Qt::AlignRight);
}

// The only place that sets m_kind, so any other way of closing leaves it empty. It is stored
// before accept ends the modal run.
void CDesignNewDlg::Choose(int kind) {
    m_kind = kind;
    accept();
}

std::optional<int> RunNewTemplateDialog(QWidget* parent) {
    CDesignNewDlg dialog(parent);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Kind();
}
