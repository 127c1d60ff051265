#pragma once
// Lets the operator pick a job to open or define a new one.
#include "document/job/JobOps.h"

#include <QString>

class QWidget;

// Opens the database connection when needed (false when the operator cancels
// the connect dialog), then runs the job selection dialog. On OK the
// reference becomes "SQL:" + the job's name, followed by ":" and its key when
// opening. For a new job the properties, when given, receive the ids the
// operator chose ("Season", "Workspace", "Account", "SubSample", "Offer") and
// "AuxiliaryName"/"AuxiliaryPath"; "NoOffer" (true) in them hides the offer
// choice. Cancel returns false and leaves the reference unchanged.
bool SelectJob(QWidget* parent, const QString& title, bool isNew, QString& reference, JobProperties* properties);
