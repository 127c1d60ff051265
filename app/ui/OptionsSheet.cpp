#include "app/ui/OptionsSheet.h"

#include "app/ui/OptionsEmailPage.h"
#include "app/ui/OptionsGeneralPage.h"
#include "base/options/Options.h"
#include "base/ui/ModalDialog.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

COptionsDlg::COptionsDlg(QWidget* parent, int pageSelection, SheetOptions& values) : QDialog(parent) {
    setWindowTitle(tr("Options"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);
    if (pageSelection == 0 || pageSelection == 1) {
        m_general = new COptionsGeneralPpg(values, m_pages);
        m_email = new COptionsEmailPpg(m_pages);
        m_pages->addTab(m_general, m_general->windowTitle());
        m_pages->addTab(m_email, m_email->windowTitle());
        m_pages->setCurrentIndex(pageSelection);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void COptionsDlg::accept() {
    if (m_general) {
        m_pages->setCurrentWidget(m_general);
        if (!m_general->Apply())
            return; // the page beeped; its field has the focus
    }
    if (m_email)
        m_email->Apply();
    QDialog::accept();
}

bool RunOptionsSheet(QWidget* parent, int pageSelection, SheetOptions& values) {
    COptionsDlg sheet(parent, pageSelection, values);
    return RunModalDialog(sheet) == QDialog::Accepted;
}

void RegisterOptionsSheet() {
    SetDefaultOptionsSheet(RunOptionsSheet);
}
