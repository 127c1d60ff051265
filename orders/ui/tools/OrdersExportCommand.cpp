/*
 * Asks for a file name and a delimiter, then writes the orders of the engine to that file.
 * RunOrdersExport shows the dialog and hands its answers to ExportOrdersTo, which needs no dialog
 * and can be called with a ready path. Folder and delimiter travel through the program options:
 * they preset the dialog and are stored again before the file is written.
 */
#include "orders/ui/tools/OrdersExportCommand.h"

#include "base/errors/ErrorReport.h"
#include "base/FileUtils.h"
#include "base/options/Options.h"
#include "base/WaitCursor.h"
#include "base/ui/ModalDialog.h"
#include "orders/engine/Quenvar.h"
#include "orders/export/OrdersExportWriter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

namespace {

// The save dialog with the delimiter row under the file type row.
class OrdersExportFileDialog : public QFileDialog {
public:
    OrdersExportFileDialog(QWidget* parent, const QString& folder, bool semicolon)
        : QFileDialog(parent, QStringLiteral("Export Orders File"), folder) {
        // Qt's own dialog is needed because a native one has no Qt layout to which the delimiter
        // row could be added.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setNameFilters({QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*.*)")});
        auto* row = new QWidget(this);
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        m_comma = new QRadioButton(QStringLiteral("Comma"), row);
        m_semicolon = new QRadioButton(QStringLiteral("Semicolon"), row);
        auto* group = new QButtonGroup(row);
        group->addButton(m_comma);
        group->addButton(m_semicolon);
        box->addWidget(m_comma);
        box->addWidget(m_semicolon);
        box->addStretch();
        (semicolon ? m_semicolon : m_comma)->setChecked(true);
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            // The row number is read once, before adding, since the first addWidget raises
            // rowCount: with 4 rows, label and buttons both go to row 4.
            const int at = grid->rowCount();
            grid->addWidget(new QLabel(QStringLiteral("Delimiter:"), this), at, 0);
            grid->addWidget(row, at, 1);
        }
    }

    bool Semicolon() const { return m_semicolon->isChecked(); }

private:
    QRadioButton* m_comma = nullptr;
    QRadioButton* m_semicolon = nullptr;
};

} // namespace

void RunOrdersExport(CQuenvar& engine, QWidget* parent) {
    const COptions& options = GetOptions();
    OrdersExportFileDialog dialog(parent, options.OrdersExportPath, options.OrdersExportSemicolon);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Paints the area the dialog covered right away; an ordinary update would wait for the event
    // loop, which the export holds up.
    if (parent)
        parent->repaint();
    ExportOrdersTo(engine, dialog.selectedFiles().first(), dialog.Semicolon());
}

// Returns false both when RunReported stops the export and when the writer ends with a status
// other than Done; only the second shows its message here.
bool ExportOrdersTo(CQuenvar& engine, const QString& chosenPath, bool semicolon) {
    QString path = chosenPath;
    // "May" becomes "May.txt", while "May.csv" stays. Whatever follows the last dot counts as the
    // extension, so "orders.2026" stays too.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(".txt");
    const QString folder = QFileInfo(path).absolutePath();
    WaitCursor wait;
    CreateFolderPath(folder);
    COptions& options = GetOptions();
    // Stored before the export starts, so the choice is remembered even if writing fails.
    options.OrdersExportPath = folder;
    options.OrdersExportSemicolon = semicolon;
    OrdersExportResult result;
    if (!RunReported([&] { result = ExportOrders(engine, path, semicolon ? ';' : ','); }))
        return false;
    if (result.status == OrdersExportStatus::Done)
        return true;
    ShowMessage(result.message, ReportIcon::Error);
    return false;
}
