#include "app/ui/OptionsEmailPage.h"

#include "base/options/Options.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

COptionsEmailPpg::COptionsEmailPpg(QWidget* parent) : QWidget(parent) {
    setWindowTitle(tr("Email"));
    const COptions& options = GetOptions();
    auto* layout = new QFormLayout(this);
    auto* explanation = new QLabel(tr("These are the email From/BCC addresses used when sending digital delivery "
                                      "emails for jobs that are not uploaded to the Internet Ordering web site."),
                                   this);
    explanation->setWordWrap(true);
    layout->addRow(explanation);
    m_fromName = new QLineEdit(options.EmailFromName, this);
    m_fromAddress = new QLineEdit(options.EmailFromAddress, this);
    m_bccAddress = new QLineEdit(options.EmailBccAddress, this);
    layout->addRow(tr("From &name:"), m_fromName);
    layout->addRow(tr("From &address:"), m_fromAddress);
    layout->addRow(tr("&BCC address:"), m_bccAddress);
}

void COptionsEmailPpg::Apply() {
    COptions& options = GetOptions();
    options.EmailFromName = m_fromName->text();
    options.EmailFromAddress = m_fromAddress->text();
    options.EmailBccAddress = m_bccAddress->text();
}
