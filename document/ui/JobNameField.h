#pragma once
// The job-name field of the forms that define a job.
class QDialog;
class QDialogButtonBox;
class QLineEdit;

// The field stops at the name column's length, and the buttons' OK accepts
// the dialog only with a name a job can have; otherwise it says why and
// leaves the dialog open on the field. Use instead of connecting accepted()
// to accept().
void GuardJobNameField(QDialog& dialog, QDialogButtonBox& buttons, QLineEdit& name);
