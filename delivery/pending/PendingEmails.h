#pragma once
// The customers' e-mails of digital deliveries that the portal took and that
// are not recorded in the job database yet, kept on disk beside the
// program's settings until their record is made. A workstation that ends
// before the record (closed while the database server is away, killed just
// after the post) leaves them there; its next start records them before it
// does anything else, instead of posting them again.
//
// One small file an e-mail, written whole (a hidden temporary name, the
// bytes synced, a checked close, a rename: platform/WholeFile.h) and
// removed once the e-mail is recorded, so that a kill at any moment leaves
// either the file of the e-mail or none. A file names the job database
// (its name), the order (id and key), the claimant whose claim holds the
// order, and its keeper: the controller that keeps it, as a claim's holder
// text names a process (delivery/ClaimHolder.h). Which files a controller
// may take up is the controller's to decide; the store only keeps them.
//
// Files that do not read as one of these (cut short, another program's,
// over 64 KiB) are passed over and left as they are. Each e-mail being a
// file of its own, the store may be used from several threads at once.
#include <QString>

#include <vector>

namespace delivery {

struct PendingEmail {
    QString database; // the job database's name
    int orderId = 0;
    QString orderKey;
    QString claimant; // the process id whose claim holds the order
    QString keeper;   // where the controller keeping the file runs, and its id

    // The same e-mail: the same order of the same database, held by the
    // same claimant (whoever keeps it).
    bool SameAs(const PendingEmail& other) const {
        return database == other.database && orderId == other.orderId && claimant == other.claimant;
    }
};

class PendingEmailStore {
public:
    // folder: where the files go; empty for the program's own,
    // "Quenvar-pending-emails" beside its settings.
    explicit PendingEmailStore(QString folder = QString());

    const QString& Folder() const { return m_folder; }

    // Writes the e-mail's file whole, in place of the one of the same e-mail
    // (the keeper changes); false, with the reason in failure, when it could
    // not be written (an earlier file of the e-mail then stays).
    bool Keep(const PendingEmail& email, QString* failure = nullptr) const;
    // Removes the e-mail's file (whoever keeps it); false when it is still
    // there.
    bool Drop(const PendingEmail& email) const;
    // Every e-mail the folder holds, in no particular order; none when the
    // folder is missing.
    std::vector<PendingEmail> ReadAll() const;

private:
    QString PathOf(const PendingEmail& email) const;

    QString m_folder;
};

} // namespace delivery
