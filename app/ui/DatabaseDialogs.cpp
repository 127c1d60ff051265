#include "app/ui/DatabaseDialogs.h"

#include "app/ui/SqlConnectDlg.h"
#include "app/ui/SqlFindDialogs.h"
#include "app/ui/SqlJobSelectDlg.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/schema/JobDatabase.h"

void RegisterDatabaseDialogs() {
    sql::SetDefaultConnectDialog(RunSqlConnectDialog);
    SetDefaultJobSelectDialog(ShowJobSelectDialog);
    SetDefaultFindDialogs(ShowFindImageDialog, ShowFindSubjectDialog);
}
