/*
 * Edits the header fields of a template design in a form. The constructor reads them into six
 * edits and a check box, and accept collects them into a new record and writes it back. The dialog
 * writes to the design only there, so Cancel needs no undo.
 */
#include "designer/ui/dialogs/DesignPropertiesDlg.h"

#include "base/ui/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CDesignPropertiesDlg::CDesignPropertiesDlg(CDesignTemplate& design, QWidget* parent)
    : QDialog(parent), m_design(design) {
    setWindowTitle(tr("Design Properties"));
    const designer::TemplateHeaderFields fields = designer::ReadTemplateHeader(design);
    struct Row {
        int id;
        QString label;
        // Points into the local fields record, which is enough because each edit takes its own
        // copy of the text.
        const QString* value;
    } const rows[] = {
            {3091, tr("&Description:"), &fields.description},
            {3092, tr("&Key: (optional)"), &fields.key},
            {3093, tr("&Price code"), &fields.priceCode},
            {3376, tr("&Size code"), &fields.sizeCode},
            {3413, tr("Item &tag(s) (separate multiple with a semicolon ;)"), &fields.itemTags},
            {4123, tr("Default &item"), &fields.defaultItem},
    };
    auto* form = new QFormLayout(this);
    for (int i = 0; i < 6; ++i) {
        m_texts[i] = new QLineEdit(*rows[i].value, this);
        m_texts[i]->setObjectName(QString::number(rows[i].id));
        form->addRow(rows[i].label, m_texts[i]);
    }
    m_component = new QCheckBox(tr("Is a &component (not normally displayed)"), this);
    m_component->setObjectName(QStringLiteral("3402"));
    m_component->setChecked(fields.component);
    form->addRow(m_component);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void CDesignPropertiesDlg::accept() {
    // Starts from a new record, not from the one read at opening, so a field added to the header
    // has to be filled here as well or its old value is not carried over.
    designer::TemplateHeaderFields fields;
    // Must keep the order of the rows in the constructor; swapping two entries would save one
    // field's text under the other.
    QString* targets[] = {&fields.description, &fields.key,      &fields.priceCode,
                          &fields.sizeCode,    &fields.itemTags, &fields.defaultItem};
    for (int i = 0; i < 6; ++i)
        *targets[i] = m_texts[i]->text();
    fields.component = m_component->isChecked();
    // Written before the base class closes the dialog, so the design is up to date when
    // RunPropertiesDialog returns true.
    designer::WriteTemplateHeader(fields, m_design);
    QDialog::accept();
}

bool RunPropertiesDialog(QWidget* parent, CDesignTemplate& design) {
    CDesignPropertiesDlg dialog(design, parent);
    return RunModalDialog(dialog) == QDialog::Accepted;
}
