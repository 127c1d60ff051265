/*
 * Holds the files of each unfinished page under a ticket and gives them their names together.
 * BeginPage, SetNumber and Written fill the page; PlacePage then chooses names, has them recorded,
 * renames, syncs the folder and reports the page whole. The page's record state decides what a
 * failure leaves behind: RemoveOpenPages deletes files only for pages with no possible record. A
 * name lost to another file during the renames leads through MoveAside to a new name and a second
 * try.
 */
#include "print/backends/PageFileLedger.h"

#include "imaging/Error.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "print/PrintSettings.h"
#include "print/backends/FileNumbers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

[[noreturn]] void FailToName(const QString& path, int error) {
    pmvImage::fail(E_FAIL, QStringLiteral("PageFileLedger::PlacePage"),
                   QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

int PageFileLedger::BeginPage(int position) {
    // Tickets only count up, so a late call with a forgotten ticket finds no page instead of
    // another one.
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
    const auto found = m_open.find(ticket);
    if (found == m_open.end())
        return;
    File file;
    file.passing = passing;
    file.path = path;
    file.keepExisting = keepExisting;
    // The number must be set before this call, or the name cannot be split. With prefix "p" and
    // number 7, "out/p7(1).jpg" gives the head "out/p" and the tail "(1).jpg", between which
    // Renumber can put another number.
    if (keepExisting && found->second.number >= 0) {
        const QString name = QFileInfo(path).fileName();
        const QString start = CPrint::Instance().FilenamePre + QString::number(found->second.number);
        if (name.startsWith(start)) {
            file.numbered = true;
            file.head = path.left(path.size() - name.size()) + CPrint::Instance().FilenamePre;
            file.tail = name.mid(start.size());
        }
    }
    found->second.files.push_back(file);
}

void PageFileLedger::PlacePage(int ticket) {
    const auto found = m_open.find(ticket);
    if (found == m_open.end())
        return;
    OpenPage& page = found->second;
    // Names are settled before the listener is told, so the record holds the names the renames
    // will try first.
    ChooseNames(page);
    if (m_placingListener) {
        std::vector<FilePlacing> placings;
        placings.reserve(page.files.size());
        for (const File& file : page.files)
            placings.push_back({file.passing, file.path, FileIdentity(file.passing), file.tookFreeName});
        page.record = Record::Unknown; // a throw may come after the record was made
        page.record = m_placingListener(page.position, placings) ? Record::Made : Record::None;
    }
    Rename(page);
    if (!page.files.empty())
        WholeFile::SyncFolder(QFileInfo(page.files.front().path).path());
    // Done only after the renames, and with the number the page ended on, which Renumber may have
    // raised.
    if (page.number >= 0)
        CPrint::Instance().KeepNextFileNumber(page.number + 1);
    if (m_listener) {
        try {
            m_listener(page.position);
        } catch (...) {
            // A recorded page is whole: its record decides, whatever the
            // mark did on its way.
            if (page.record != Record::None)
                m_open.erase(found);
            throw;
        }
    }
    m_open.erase(found);
}

void PageFileLedger::ChooseNames(OpenPage& page) {
    // One file without a split name keeps the whole page from being renumbered here. A page with
    // no files passes this test, but then no name is taken, so Renumber does not run on an empty
    // list.
    const bool numbered = page.number >= 0 &&
                          std::all_of(page.files.begin(), page.files.end(), [](const File& f) { return f.numbered; });
    if (numbered && NumberedNameTaken(page, page.number))
        Renumber(page);
    for (File& file : page.files) {
        file.replace = false;
        file.tookFreeName = !NameTaken(file.path);
        // A numbered file whose name is still taken keeps its path: its rename does not replace,
        // so the clash is met in MoveAside.
        if (file.tookFreeName || file.keepExisting)
            continue;
        if (!m_ownerListener || m_ownerListener(page.position, file.path)) {
            file.replace = true;
            continue;
        }
        file.path = FreeNameBeside(file.path);
        file.tookFreeName = true;
    }
}

bool PageFileLedger::NumberedNameTaken(const OpenPage& page, qint64 number) {
    const QString text = QString::number(number);
    return std::any_of(page.files.begin(), page.files.end(),
                       [&](const File& file) { return NameTaken(file.head + text + file.tail); });
}

void PageFileLedger::Renumber(OpenPage& page) {
    const QString folder = QFileInfo(page.files.front().path).path();
    const QString& prefix = CPrint::Instance().FilenamePre;
    if (m_numbers)
        m_numbers->Forget(); // what took the number may have taken more
    // Counted in 64 bits and always upwards: a page numbered 7 in a folder that carries 7 and 8
    // becomes 9. Without m_numbers only the page's own names are tested.
    qint64 number = page.number;
    do
        ++number;
    while ((m_numbers && !m_numbers->Free(folder, prefix, number)) || NumberedNameTaken(page, number));
    // Marks the number as given, so that Free refuses it to later pages of the run.
    if (m_numbers)
        m_numbers->Use(number);
    page.number = static_cast<int>(number);
    for (File& file : page.files) {
        file.path = file.head + QString::number(number) + file.tail;
        TellNewName(page, file);
    }
}

void PageFileLedger::Rename(OpenPage& page) {
    for (File& file : page.files) {
        // MoveAside writes the new name into file.path, the same string the retry reads.
        const int error = RenameMovingAside(
                file.passing, file.path, file.replace ? WholeFile::Placing::Replace : WholeFile::Placing::KeepExisting,
                [&] { return MoveAside(page, file); });
        if (error != 0)
            FailToName(file.path, error);
        // Set file by file, because MoveAside and RemoveOpenPages must know which files have
        // already left their passing names.
        file.placed = true;
    }
}

bool PageFileLedger::MoveAside(OpenPage& page, File& file) {
    if (!file.numbered) {
        if (file.keepExisting)
            return false; // a number the page cannot change
        file.path = FreeNameBeside(file.path);
        file.tookFreeName = true;
        TellNewName(page, file);
        return true;
    }
    std::vector<QString> placedAt;
    // Renumber overwrites every path, so the places of files already renamed are saved first; an
    // empty entry means still under the passing name.
    for (const File& each : page.files)
        placedAt.push_back(each.placed ? each.path : QString());
    Renumber(page);
    // The page's files already placed move to the new number with it.
    for (std::size_t i = 0; i < page.files.size(); ++i) {
        // The file whose rename failed is skipped here too, as it is not placed yet; the caller's
        // retry renames it.
        if (placedAt[i].isEmpty())
            continue;
        const int error = WholeFile::Rename(placedAt[i], page.files[i].path, WholeFile::Placing::KeepExisting);
        if (error != 0)
            FailToName(page.files[i].path, error);
    }
    return true;
}

void PageFileLedger::TellNewName(const OpenPage& page, const File& file) {
    // An unknown record counts as one that may exist. While names are first chosen there is no
    // record yet, so nothing is told: the placing listener gets the final names afterwards.
    if (page.record != Record::None && m_retargetListener)
        m_retargetListener({file.passing, file.path, QString(), true});
}

void PageFileLedger::RemoveOpenPages() {
    for (const auto& [ticket, page] : m_open) {
        if (page.record != Record::None)
            continue; // left to its record
        for (const File& file : page.files) {
            if (!file.placed)
                QFile::remove(file.passing);
            else if (file.tookFreeName)
                QFile::remove(file.path);
        }
    }
    m_open.clear();
}
