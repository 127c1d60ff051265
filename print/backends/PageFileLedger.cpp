#include "print/backends/PageFileLedger.h"

#include "imaging/Error.h"
#include "platform/WholeFile.h"
#include "print/PrintSettings.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

int PageFileLedger::BeginPage(int position) {
    const int ticket = m_nextTicket++;
    m_open[ticket].position = position;
    return ticket;
}

void PageFileLedger::SetNumber(int ticket, int number) {
    const auto page = m_open.find(ticket);
    if (page != m_open.end())
        page->second.number = number;
}

void PageFileLedger::Written(int ticket, const QString& passing, const QString& path, bool keepExisting) {
    const auto page = m_open.find(ticket);
    if (page != m_open.end())
        page->second.files.push_back({passing, path, keepExisting, false, false});
}

void PageFileLedger::PlacePage(int ticket, bool syncFolder) {
    const auto found = m_open.find(ticket);
    if (found == m_open.end())
        return;
    OpenPage& page = found->second;
    std::vector<FilePlacing> placings;
    placings.reserve(page.files.size());
    for (File& file : page.files) {
        placings.push_back(DescribePlacing(file.passing, file.path, bool(m_placingListener)));
        file.tookFreeName = placings.back().tookFreeName;
    }
    if (m_placingListener)
        m_placingListener(page.position, placings); // a throw leaves every file under its passing name
    Rename(page);
    if (syncFolder && !page.files.empty())
        WholeFile::SyncFolder(QFileInfo(page.files.front().path).path());
    if (page.number >= 0)
        CPrint::Instance().KeepNextFileNumber(page.number + 1);
    if (m_listener)
        m_listener(page.position); // a throw leaves the page open
    m_open.erase(found);
}

void PageFileLedger::Rename(OpenPage& page) {
    for (File& file : page.files) {
        const int error =
                WholeFile::Rename(file.passing, file.path,
                                  file.keepExisting ? WholeFile::Placing::KeepExisting : WholeFile::Placing::Replace);
        if (error != 0)
            pmvImage::fail(
                    E_FAIL, QStringLiteral("PageFileLedger::PlacePage"),
                    QStringLiteral("Cannot write %1: %2").arg(file.path, QString::fromLocal8Bit(std::strerror(error))));
        file.placed = true;
    }
}

void PageFileLedger::RemoveOpenPages() {
    for (const auto& [ticket, page] : m_open)
        for (const File& file : page.files) {
            if (!file.placed)
                QFile::remove(file.passing);
            else if (file.tookFreeName)
                QFile::remove(file.path);
        }
    m_open.clear();
}
