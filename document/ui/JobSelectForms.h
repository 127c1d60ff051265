#pragma once
// The built-in stand-ins of the job selection and find dialogs (plain forms
// over the job database), installed as the default runners at start-up.
#include "document/job/JobSelectDialog.h"

bool BuiltInJobSelectDialog(const JobSelectRequest& request, JobSelectResult& result);
bool BuiltInFindImage(QWidget* parent, sql::Server& database, QString& id);
bool BuiltInFindSubject(QWidget* parent, sql::Server& database, QString& id);
