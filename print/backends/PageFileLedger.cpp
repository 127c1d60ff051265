#include "print/backends/PageFileLedger.h"

#include <QFile>

int PageFileLedger::BeginPage(int position) {
    const int ticket = m_nextTicket++;
    m_open[ticket].position = position;
    return ticket;
}

void PageFileLedger::Placed(int ticket, const QString& path) {
    const auto page = m_open.find(ticket);
    if (page != m_open.end() && !page->second.files.contains(path))
        page->second.files << path;
}

void PageFileLedger::PageWhole(int ticket) {
    const auto page = m_open.find(ticket);
    if (page == m_open.end())
        return;
    if (m_listener)
        m_listener(page->second.position); // a throw leaves the page open
    m_open.erase(page);
}

void PageFileLedger::RemoveOpenPages() {
    for (const auto& [ticket, page] : m_open)
        for (const QString& file : page.files)
            QFile::remove(file); // a file moved on (a numbered copy's first name) is gone already
    m_open.clear();
}
