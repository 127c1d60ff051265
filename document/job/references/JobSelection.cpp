/*
 * Runs the job selection dialog and turns its result into a job reference and, for a new job, into
 * properties. The database is opened first, then the request is filled from the caller's
 * arguments, and the caller's data is written only after the dialog was accepted. Opening a job
 * ends with the reference; the properties are changed for new jobs alone.
 */
#include "document/job/references/JobSelection.h"

#include "base/Globals.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"
#include "base/sql/Value.h"
#include "document/job/JobName.h"
#include "document/job/references/JobSelectDialog.h"

namespace {

bool IsTrue(const VARIANT& value) {
    // VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE. Other types count as
    // true when they convert to a number other than 0.
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    const sql::Value converted = sql::Value::FromVariant(value);
    return !converted.IsNull() && converted.ToInt() != 0;
}

// An existing boolean entry keeps its type; anything else becomes a 32-bit
// integer.
void SetId(JobProperties& properties, const QString& name, int id) {
    auto existing = properties.find(name);
    // Id 12 over a boolean entry is stored as true, and over a missing entry as the integer 12.
    if (existing != properties.end() && existing->vt == VT_BOOL)
        *existing = VARIANT::FromBool(id != 0);
    else
        properties[name] = VARIANT::FromI4(id);
}

} // namespace

bool SelectJob(QWidget* parent, const QString& title, bool isNew, QString& reference, JobProperties* properties) {
    if (!sql::OpenDatabase(nullptr))
        return false;
    JobSelectRequest request;
    request.parent = parent;
    request.title = title;
    request.currentReference = reference;
    request.database = sql::GetConnection().get();
    request.mode = isNew ? JobSelectRequest::NewJob : JobSelectRequest::OpenJob;
    if (properties) {
        auto noOffer = properties->constFind(QStringLiteral("NoOffer"));
        // A missing entry leaves the offer choice visible.
        request.noOffer = noOffer != properties->constEnd() && IsTrue(*noOffer);
    }
    JobSelectResult result;
    if (!RunJobSelectDialog(request, result))
        return false;

    // Refused before the caller closes the open job to make the new one.
    if (isNew)
        CheckJobName(result.name);
    // Set only after the name check, so a refused name leaves the caller's reference as it was.
    reference = JobReferencePrefix() + result.name;
    if (!isNew) {
        reference += QLatin1Char(':') + result.jobKey;
        return true;
    }
    if (!properties)
        return true;
    // -1 means nothing was selected, 0 "none": neither is a choice.
    const struct {
        const char* name;
        int id;
    } ids[] = {{"Season", result.seasonId},
               {"Workspace", result.workspaceId},
               {"Account", result.accountId},
               {"SubSample", result.subSampleId},
               {"Offer", result.offerId}};
    for (const auto& id : ids) {
        // With Season 4 and Offer 0 only "Season" is written, and an "Offer" entry already there
        // stays. The auxiliary entries below are written in either case, so an unchecked box
        // empties old ones.
        if (id.id > 0)
            SetId(*properties, QLatin1String(id.name), id.id);
    }
    (*properties)[QStringLiteral("AuxiliaryName")] =
            VARIANT::FromBstr(result.auxiliaryFile ? result.auxiliaryName : QString());
    (*properties)[QStringLiteral("AuxiliaryPath")] =
            VARIANT::FromBstr(result.auxiliaryFile ? result.auxiliaryFolder : QString());
    return true;
}
