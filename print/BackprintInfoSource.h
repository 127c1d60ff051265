#pragma once
// The field source of one backprint text: the page's description, caption,
// owner, title, product, job name, today's date and time, image number, tag
// and corrections; every other field, every field of a named object and
// every non-text request go to the page's own fields. Names and object
// texts come from the page's own job.
#include "document/fields/InfoSource.h"

class CPrintTo;
class PrintablePage;

class CBackprintInfoSource : public CInfoSource {
public:
    CBackprintInfoSource(CPrintTo& backEnd, PrintablePage& page) : m_backEnd(backEnd), m_page(page) {}

    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;

private:
    // The text of a field of the table; empty for another field.
    QString OwnText(const QString& field);

    CPrintTo& m_backEnd;
    PrintablePage& m_page;
};
