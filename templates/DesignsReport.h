#pragma once
// The template report of a catalogue: a row per folder of its last scan,
// followed by a row per template recorded there, with the templates whose
// identifiers (file names less extension) or Keys occur more than once
// within one kind marked; the filter the report dialog applies to the rows,
// and the export of the rows that pass it as comma-separated text.
#include "templates/DesignSets.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

enum DesignsReportIssue : int {
    IssueNone = 0,
    IssueDuplicateId = 1,
    IssueDuplicateKey = 2,
};

// Which rows are shown.
struct DesignsReportFilter {
    bool foldersOnly = false;
    bool issuesOnly = false;
    QString search; // matched without regard to case; empty shows every row
};

struct DesignsReportRow {
    bool isFolder = false;
    int number = 0;     // running number of a template row
    int folderRow = -1; // a template row's folder row
    QString path;       // the folder's or the template file's
    QString name;       // a folder's path; a file name with " (Description)"
    QString type;       // the kind's label
    QString key;
    int issues = IssueNone; // DesignsReportIssue bits of a template row
    bool hasIssue = false;  // a folder row: one of its templates has an issue

    QString IssueText() const;
};

class DesignsReport {
    Q_DECLARE_TR_FUNCTIONS(DesignsReport)

public:
    // checkDuplicateKeys: report equal Keys within a kind as well.
    DesignsReport(const CDesignSets& sets, bool checkDuplicateKeys);

    const QVector<DesignsReportRow>& Rows() const { return m_rows; }
    int FolderCount() const { return m_folders; }
    // Every template recorded, also those of kinds without a row.
    int TemplateCount() const { return m_templates; }
    int DuplicateIdGroups() const { return m_duplicateIds; }
    int DuplicateKeyGroups() const { return m_duplicateKeys; }
    // "Summary: %1 folders, %2 templates" and the duplicate parts.
    QString Summary() const;

    bool Passes(int row, const DesignsReportFilter& filter) const;

    // The rows that pass the filter as comma-separated text: UTF-8 with a
    // byte order mark, CR LF line ends; name, type and Key quoted (inner
    // quotes doubled), the issue bare. False with the reason in error when
    // the file cannot be written; an existing file is then left as it was.
    bool Export(const QString& path, const DesignsReportFilter& filter, QString& error) const;
    QByteArray ExportText(const DesignsReportFilter& filter) const;

    // The label of a kind; empty for kinds without a row (13, -1).
    static QString TypeLabel(std::int32_t kind);

private:
    QVector<DesignsReportRow> m_rows;
    bool m_checkKeys;
    int m_folders = 0;
    int m_templates = 0;
    int m_duplicateIds = 0;
    int m_duplicateKeys = 0;
};

// The folder the report's export dialog starts in: the option
// DesignsReportPath (GetOptions).
QString GetDesignsReportPath();
void SetDesignsReportPath(const QString& folder);
