/*
 * Keeps one replaceable back-end behind the document, relays its signals and forwards the
 * program's calls to it. A back-end is handed to a constructor or made by a factory registered for
 * its kind, and each swap goes through SetBackend, so connections and pointer change together. A
 * factory must be registered before a document that is to use it is constructed. Backend()
 * dereferences the pointer unchecked, so calls that do not test GetBackend() first need a back-end
 * installed. On top of the forwarding, heights are turned into centimetres and display names are
 * built from the job's field patterns and detail values.
 */
#include "document/TheDocument.h"

#include "base/sql/MySql.h"
#include "document/DocumentEvents.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldExpander.h"
#include "document/fields/ItemInfoSource.h"
#include "document/job/shell/FileCommands.h"
#include "document/job/shell/FrameTitle.h"
#include "document/orders/PreOrdersText.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueStatisticsDialog.h"

#include <QMetaMethod>
#include <QMap>
#include <QRegularExpression>

// ---------------------------------------------------------------------------
// TheDocumentSignals

TheDocumentSignals::TheDocumentSignals() = default;

// The back-end is shared and may outlive this object, so its connections are cut here while
// m_backend still holds it.
TheDocumentSignals::~TheDocumentSignals() {
    if (m_backend)
        QObject::disconnect(m_backend.get(), nullptr, this, nullptr);
}

// Installing the same back-end again changes nothing, which keeps each signal from being connected
// twice. A null back-end skips the connecting, releases the present one and returns true.
bool TheDocumentSignals::SetBackend(std::shared_ptr<CTheDocumentImpl> backend) {
    if (backend == m_backend)
        return true;
    if (backend) {
        // Connect every signal that the back-end declares above QObject to the
        // signal of the same signature here. The old back-end stays installed
        // until this has succeeded.
        const QMetaObject* source = backend->metaObject();
        const QMetaObject* target = metaObject();
        bool connected = true;
        try {
            // Starting at QObject's own method count leaves out the signals every QObject has,
            // such as destroyed(), so the end of a back-end is not relayed as the end of the
            // document.
            for (int i = QObject::staticMetaObject.methodCount(); i < source->methodCount() && connected; ++i) {
                const QMetaMethod signal = source->method(i);
                if (signal.methodType() != QMetaMethod::Signal)
                    continue;
                // The lookup goes by full signature, parameters included. A back-end signal
                // without a counterpart here is skipped and does not count as a failure, so a new
                // one is relayed only once TheDocumentSignals declares it too.
                const int counterpart = target->indexOfSignal(signal.methodSignature().constData());
                if (counterpart < 0)
                    continue;
                // A failed connect yields an invalid connection, which converts to false and ends
                // the loop through its condition.
                connected =
                        static_cast<bool>(QObject::connect(backend.get(), signal, this, target->method(counterpart)));
            }
        } catch (...) {
            // Some signals may be connected already; dropping them all keeps a rejected back-end
            // from firing through this object beside the old one.
            QObject::disconnect(backend.get(), nullptr, this, nullptr);
            throw;
        }
        if (!connected) {
            QObject::disconnect(backend.get(), nullptr, this, nullptr);
            return false;
        }
    }
    if (m_backend)
        QObject::disconnect(m_backend.get(), nullptr, this, nullptr);
    m_backend = std::move(backend);
    return true;
}

// ---------------------------------------------------------------------------
// CTheDocument

namespace {

// The map is built on the first call, so a factory can be registered during static initialisation
// whatever the order of the source files.
QMap<int, CTheDocument::BackendFactory>& Factories() {
    static QMap<int, CTheDocument::BackendFactory> factories;
    return factories;
}

enum DocumentCommand {
    ID_EXPORT_IMAGES = 33002,
    ID_GROUP_DRAFT_SIZE = 32880,
    ID_INDIVIDUAL_DRAFT_SIZE = 32881,
};

// Commands that need an open job.
const int kNeedsJobCommands[] = {
        32808, 32810, 32812, ID_SQL_PROPERTIES, 32846, ID_EXPORT_IMAGES, 33100, ID_QUEUE_STATISTICS, 35292};

// dynamic_cast gives null both for a missing connection and for one of another class, so either
// counts as not up.
bool IsMainConnectionUp() {
    const auto* mysql = dynamic_cast<const sql::MySql*>(sql::GetConnection().get());
    return mysql && mysql->IsOpen();
}

} // namespace

// A second registration for a kind replaces the first. Documents already holding a back-end keep
// it, since factories are consulted only when one is to be made.
void CTheDocument::SetBackendFactory(int kind, BackendFactory factory) {
    Factories()[kind] = std::move(factory);
}

CTheDocument::CTheDocument(std::shared_ptr<CTheDocumentImpl> backend) {
    SetBackend(std::move(backend));
    RegisterCommands();
}

// Any kind but 1, or a kind 1 without a factory, leaves the document without a back-end;
// GetBackendKind then answers 0. The factory receives this document before its commands are
// registered, and an exception from it leaves the constructor.
CTheDocument::CTheDocument(int kind) {
    if (kind == 1) {
        const BackendFactory factory = Factories().value(1);
        if (factory)
            SetBackend(factory(this));
    }
    RegisterCommands();
}

CTheDocument::~CTheDocument() = default;

void CTheDocument::RegisterCommands() {
    for (int id : kNeedsJobCommands)
        m_commands.Add(id, CommandTable::Handler(), [this](CommandTable::State& state) { OnUpdateNeedsJob(state); });
    // The export-images and recent-queue commands have no handler of the
    // document.
    m_commands.SetHandler(33100, [] {});
    m_commands.SetHandler(ID_QUEUE_STATISTICS, [this] { ShowQueueStatistics(); });
    // The rule tests for a back-end because it may be asked when there is none; the two handlers
    // below do not test. All of them capture the document and fetch the back-end when run, so they
    // stay valid after a switch.
    const auto draftRule = [this](CommandTable::State& state) {
        state.enabled = GetBackend() && Backend().JobReferences().CanChooseDraftSize();
    };
    m_commands.Add(
            ID_GROUP_DRAFT_SIZE, [this] { Backend().JobReferences().ChooseDraftSize(-2); }, draftRule);
    m_commands.Add(
            ID_INDIVIDUAL_DRAFT_SIZE, [this] { Backend().JobReferences().ChooseDraftSize(-1); }, draftRule);
    RegisterFileCommands();
    RegisterImageCommands();
}

void CTheDocument::ShowQueueStatistics() {
    RunQueueStatisticsDialog(*this, Backend().Queues().GetSelectedQueue(), MainFrame());
}

// The event lives on the stack, so a listener must not keep the pointer after it returns.
void CTheDocument::SendQueueKey(int character, bool shift, int count) {
    QueueKeyEvent key(character, shift, count);
    FireEvent(&key);
}

void CTheDocument::OnUpdateNeedsJob(CommandTable::State& state) {
    state.enabled = IsJobOpen();
}

int CTheDocument::GetBackendKind() const {
    return GetBackend() ? GetBackend()->GetBackendKind() : 0;
}

// Asking for the present kind succeeds without touching the back-end; otherwise only kind 1 can be
// switched to. Failures and exceptions alike end in false, and the old back-end then stays
// installed and connected.
bool CTheDocument::SwitchBackendKind(int kind) {
    if (GetBackendKind() == kind)
        return true;
    if (kind != 1)
        return false;
    try {
        if (!IsMainConnectionUp())
            return false;
        const BackendFactory factory = Factories().value(kind);
        if (!factory)
            return false;
        std::shared_ptr<CTheDocumentImpl> backend = factory(this);
        return backend && SetBackend(std::move(backend));
    } catch (...) {
        return false;
    }
}

// The prefix is matched with its case, and a reference without it is refused before the open job
// is touched. Unlike SwitchBackendKind, exceptions from the factory pass to the caller.
bool CTheDocument::OpenJobReference(const QString& reference, int bits) {
    if (!reference.startsWith(QLatin1String("SQL:")))
        return false;
    if (GetBackendKind() != 1) {
        // The job is closed while its back-end is still connected, so signals sent during the
        // closing still reach the document's listeners.
        if (GetBackend() && GetBackend()->Jobs().IsJobOpen())
            GetBackend()->Jobs().CloseJob();
        const BackendFactory factory = Factories().value(1);
        std::shared_ptr<CTheDocumentImpl> backend = factory ? factory(this) : nullptr;
        if (!backend || !SetBackend(std::move(backend)))
            return false;
    }
    return Backend().Jobs().OpenJobReference(reference, bits);
}

bool CTheDocument::CloseJob() {
    return Backend().Jobs().CloseJob();
}

bool CTheDocument::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    return Backend().GetFieldValue(object, field, flags, result, kind);
}

// Kind 0 asks for the field's text, kind 1 for the graphic its value names. A code that names no
// graphic returns true with result left as it was, so a caller has to check result.vt too.
bool CTheDocument::GetFieldValue(const DetailsRecord& record, const QString& field, int flags, VARIANT& result,
                                 int kind) {
    return GetDetailFieldValue(Backend(), record, field, flags, result, kind);
}

void CTheDocument::FirePostPrint() {
    PostPrintEvent event;
    FireEvent(&event);
}

// A customer is shown by user name, the other kinds by display name. An unlisted kind gives an
// empty text.
QString CTheDocument::GetObjectText(const ObjectRef& object) {
    switch (object.kind) {
    case ObjectKindFolder:
        return GetFolderDisplayName(object.key);
    case ObjectKindSubject:
        return GetSubjectDisplayName(object.key);
    case ObjectKindFamily:
        return GetFamilyDisplayName(object.key);
    case ObjectKindImage:
        return GetImageDisplayName(object.key);
    case ObjectKindCustomer:
        return GetCustomer(object.key).Username;
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Heights

int ParseHeight(const QString& text) {
    // Needs digits followed by at least one ' or -, so "170" and "-5" fall through to the plain
    // number. The inches may be missing or stand after one blank, as in "5' 6".
    static const QRegularExpression feetInches(QStringLiteral("[ ]?([0-9]+)['-]+([ ]?[0-9]+)?[\"]?"));
    const QRegularExpressionMatch match = feetInches.match(text);
    if (match.hasMatch()) {
        const long long feet = match.captured(1).toLongLong();
        const long long inches = match.captured(2).trimmed().toLongLong();
        // The cast cuts the fraction off: 5'6" is 66 inches, 167.64, and gives 167; 5' alone has 0
        // inches and gives 152.
        return static_cast<int>((feet * 12 + inches) * 2.54);
    }
    // A plain number: leading blanks and a sign, digits up to the first other
    // character.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?[0-9]+)"));
    // The number is taken as centimetres already: "170 cm" gives 170 and "5.5" gives 5. One too
    // large for an int gives 0.
    const QRegularExpressionMatch plain = number.match(text);
    return plain.hasMatch() ? plain.captured(1).toInt() : 0;
}

// A single character is read as a code when the job's height indicators are complete, even if it
// is a digit; without them it is parsed like any other text, so "A" gives 0.
int CTheDocument::HeightToCentimetres(const QString& text) {
    if (text.isEmpty())
        return 0;
    if (text.size() == 1) {
        const HeightIndicators indicators = GetHeightIndicators();
        if (indicators.IsComplete()) {
            const int h1 = ParseHeight(indicators.Height1);
            const int h2 = ParseHeight(indicators.Height2);
            const int c1 = indicators.Code1.unicode();
            const int c2 = indicators.Code2.unicode();
            // Equal codes would divide by zero below. Unreadable or equal heights define no scale
            // either, and the answer is 0 with no second try as a plain number.
            if (h1 == 0 || h2 == 0 || h1 == h2 || c1 == c2)
                return 0;
            // Places the character on the straight line through the two indicators. With A for 150
            // and K for 200, C gives 150 + 2 * 50 / 10 = 160. Characters outside the pair extend
            // the line, so M gives 210. Multiplying before the integer division keeps the
            // precision, and case matters because character codes are compared.
            return h1 + (text[0].unicode() - c1) * (h2 - h1) / (c2 - c1);
        }
    }
    return ParseHeight(text);
}

// ---------------------------------------------------------------------------
// Display names

QString CTheDocument::GetFolderDisplayName(const QString& id) {
    if (!IsFolder(id))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    const QString& pattern = sets.FolderTags.Code.Value;
    if (sets.FolderTags.Code.IsNull || pattern.isEmpty())
        return GetFolderName(id);
    return ExpandFieldPatternWith(pattern, sets.Folders, GetFolderDetails(id), GetFolderName(id), GetFolderKey(id));
}

QString CTheDocument::GetSubjectDisplayName(const QString& id) {
    if (!IsSubject(id))
        return QString();
    return GetSubjectDisplayNameOf(id, GetSubjectDetails(id));
}

namespace {

// Shared by the single lookup and the walk over the job's subjects, so both choose between pattern
// and field list in the same way.
bool HasSubjectDisplayPattern(const DetailFieldSets& sets) {
    return !sets.ItemTags.Code.IsNull && !sets.ItemTags.Code.Value.isEmpty();
}

} // namespace

// The id is not checked here. With a pattern the text comes from a field source made for the id
// and details goes unused; without one only details counts.
QString CTheDocument::GetSubjectDisplayNameOf(const QString& id, const DetailsValues& details) {
    const DetailFieldSets& sets = GetDetailFieldSets();
    if (HasSubjectDisplayPattern(sets)) {
        // The subject's whole field source, as its pages show it.
        const QString pattern = sets.ItemTags.Code.Value;
        CItemInfoSource source(this, id);
        return ExpandFields(source, pattern);
    }
    // The list of every field's value: the pattern takes no key.
    return ExpandFieldPatternWith(QStringLiteral("@<>[, ]"), sets.Items, details, QString(""), QString());
}

// Gives each subject the same name as GetSubjectDisplayNameOf. Without a pattern it works from
// ready texts, so a change to the list format there must be matched in the FieldListText call
// here. The callbacks capture locals by reference and must not be kept beyond the walk.
void CTheDocument::ForEachJobSubjectIdAndName(
        const std::function<void(const QString& id, const QString& idValue, const QString& displayName)>& each) {
    const DetailFieldSets& sets = GetDetailFieldSets();
    if (HasSubjectDisplayPattern(sets)) {
        Backend().Subjects().ForEachJobSubjectDetails([&](const QString& id, const DetailsValues& values) {
            each(id, GetSubjectIdValueOf(values), GetSubjectDisplayNameOf(id, values));
        });
        return;
    }
    // The list display name from the fields' texts, as GetSubjectDisplayNameOf
    // makes it from the values.
    const DetailsFields fields = sets.Items;
    Backend().Subjects().ForEachJobSubjectTexts(fields, [&](const QString& id, const DetailTexts& texts) {
        each(id, texts.uniqueId, FieldListText(QString(""), texts.fields));
    });
}

// Without a pattern the family's name and key go into the expansion beside its details, whereas a
// subject's list gets empty texts for both.
QString CTheDocument::GetFamilyDisplayName(const QString& id) {
    if (!IsFamily(id))
        return QString();
    const DetailFieldSets& sets = GetDetailFieldSets();
    if (!sets.FamilyTags.Code.IsNull && !sets.FamilyTags.Code.Value.isEmpty()) {
        const QString pattern = sets.FamilyTags.Code.Value;
        CFamilyInfoSource source(this, id);
        return ExpandFields(source, pattern);
    }
    return ExpandFieldPatternWith(QStringLiteral("@<>[, ]"), sets.Families, GetFamilyDetails(id), GetFamilyName(id),
                                  GetFamilyKey(id));
}

QString CTheDocument::GetFolderUniqueId(const QString& id) {
    return GetUniqueIdValue(GetDetailFieldSets().Folders, GetFolderDetails(id));
}

QString CTheDocument::GetSubjectFirstName(const QString& id) {
    return GetFirstNameValue(GetDetailFieldSets().Items, GetSubjectDetails(id));
}

QString CTheDocument::GetSubjectLastName(const QString& id) {
    return GetLastNameValue(GetDetailFieldSets().Items, GetSubjectDetails(id));
}

QString CTheDocument::GetSubjectIdValue(const QString& id) {
    return GetSubjectIdValueOf(GetSubjectDetails(id));
}

QString CTheDocument::GetSubjectIdValueOf(const DetailsValues& details) {
    return GetUniqueIdValue(GetDetailFieldSets().Items, details);
}

QString CTheDocument::GetFamilyUniqueId(const QString& id) {
    return GetUniqueIdValue(GetDetailFieldSets().Families, GetFamilyDetails(id));
}

// ---------------------------------------------------------------------------
// CTheDocumentUser

CTheDocumentUser::CTheDocumentUser(CTheDocument* document) : m_document(document) {
    if (m_document)
        m_document->Advise(this);
}

// The document is held by a plain pointer that nothing here clears, so it must outlive its users.
// Unregistering here keeps it from sending events to a destroyed listener.
CTheDocumentUser::~CTheDocumentUser() {
    if (m_document)
        m_document->Unadvise(this);
}

QString CTheDocument::GetPreOrdersText(const ObjectRef& object, const QString& setFilter) {
    return PreOrdersText(Backend().Orders(), object, setFilter);
}

QString CTheDocument::GetGroupPageFolderPath(const QString& pageId) {
    return Backend().GroupPages().GetGroupPageFolderPath(pageId);
}
