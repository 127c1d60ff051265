#include "templates/DesignsReport.h"

#include "base/options/Options.h"
#include "base/PathUtils.h"
#include "platform/WholeFile.h"

#include <map>
#include <utility>

namespace {

// A template's identity within its kind: (kind, text), the text compared
// without regard to case.
struct KindTextLess {
    bool operator()(const std::pair<std::int32_t, QString>& a, const std::pair<std::int32_t, QString>& b) const {
        if (a.first != b.first)
            return a.first < b.first;
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    }
};
using RowsByIdentity = std::map<std::pair<std::int32_t, QString>, QVector<int>, KindTextLess>;

QByteArray Quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + doubled.toUtf8() + '"';
}

} // namespace

QString DesignsReportRow::IssueText() const {
    if (isFolder || issues == IssueNone)
        return QString();
    QString text = QStringLiteral("dup");
    if (issues & IssueDuplicateId)
        text += QLatin1String("/id");
    if (issues & IssueDuplicateKey)
        text += QLatin1String("/key");
    return text;
}

QString DesignsReport::TypeLabel(std::int32_t kind) {
    switch (kind) {
    case DesignKindPackLayout:
        return tr("P/layout");
    case DesignKindPackPlate:
    case DesignKindPackPlateSized:
        return tr("P/item");
    case 3:
        return tr("dummy");
    case DesignKindGroup:
        return tr("G/page");
    case DesignKindCompositePage:
        return tr("C/Page");
    case DesignKindCompositeBlock:
        return tr("C/block");
    case DesignKindCompositeBoard:
        return tr("C/board");
    case DesignKindSubjectStrip:
        return tr("S/strip");
    case DesignKindFolderHeader:
        return tr("F/header");
    case DesignKindSheetLayout:
        return tr("S/layout");
    case DesignKindOrderItemStrip:
        return tr("O/item");
    case DesignKindOrderHeader:
        return tr("O/header");
    default:
        return QString();
    }
}

DesignsReport::DesignsReport(const CDesignSets& sets, bool checkDuplicateKeys) : m_checkKeys(checkDuplicateKeys) {
    RowsByIdentity byId;
    RowsByIdentity byKey;
    const QStringList folders = sets.GetSetNames();
    m_folders = folders.size();
    for (int folder = 0; folder < folders.size(); ++folder) {
        const int folderRow = m_rows.size();
        DesignsReportRow row;
        row.isFolder = true;
        row.path = folders[folder];
        row.name = folders[folder];
        m_rows.append(row);
        for (int item = 0; item < sets.GetSetSize(folder); ++item) {
            ++m_templates;
            const DesignHeader header = sets.GetSetItemHeader(folder, item);
            const QString type = TypeLabel(header.kind);
            if (type.isEmpty())
                continue;
            DesignsReportRow entry;
            entry.folderRow = folderRow;
            entry.path = sets.GetSetItemPath(folder, item);
            entry.name = GetFileName(entry.path);
            if (!header.Description.isEmpty())
                entry.name += QStringLiteral(" (") + header.Description + QLatin1Char(')');
            entry.type = type;
            entry.key = header.Key;
            byId[{header.kind, GetFileBaseName(entry.path)}].append(m_rows.size());
            if (m_checkKeys && !header.Key.isEmpty())
                byKey[{header.kind, header.Key}].append(m_rows.size());
            m_rows.append(entry);
        }
    }
    int number = 0;
    for (DesignsReportRow& row : m_rows) {
        if (!row.isFolder)
            row.number = ++number;
    }
    const auto mark = [this](const RowsByIdentity& groups, int issue, int& count) {
        for (const auto& group : groups) {
            if (group.second.size() < 2)
                continue;
            ++count;
            for (int row : group.second) {
                m_rows[row].issues |= issue;
                m_rows[row].hasIssue = true;
                m_rows[m_rows[row].folderRow].hasIssue = true;
            }
        }
    };
    mark(byId, IssueDuplicateId, m_duplicateIds);
    mark(byKey, IssueDuplicateKey, m_duplicateKeys);
}

QString DesignsReport::Summary() const {
    QString text = tr("Summary: %1 folders, %2 templates").arg(m_folders).arg(m_templates);
    if (m_duplicateIds > 0)
        text += tr(", %1 duplicate ids").arg(m_duplicateIds);
    if (m_duplicateKeys > 0)
        text += tr(", %1 duplicate keys").arg(m_duplicateKeys);
    return text;
}

bool DesignsReport::Passes(int index, const DesignsReportFilter& filter) const {
    const DesignsReportRow& row = m_rows.at(index);
    if (filter.foldersOnly && !row.isFolder)
        return false;
    if (filter.issuesOnly && !row.hasIssue)
        return false;
    if (!filter.search.isEmpty() && !row.isFolder) {
        for (const QString& cell : {row.name, row.type, row.key, row.IssueText()}) {
            if (cell.contains(filter.search, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    return true;
}

QByteArray DesignsReport::ExportText(const DesignsReportFilter& filter) const {
    QByteArray text = "\xEF\xBB\xBF";
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!Passes(i, filter))
            continue;
        const DesignsReportRow& row = m_rows[i];
        text += Quoted(row.name) + ',' + Quoted(row.isFolder ? QString() : row.type) + ',' +
                Quoted(row.isFolder ? QString() : row.key) + ',' + row.IssueText().toUtf8() + "\r\n";
    }
    return text;
}

bool DesignsReport::Export(const QString& path, const DesignsReportFilter& filter, QString& error) const {
    WholeFile file(path);
    const QByteArray text = ExportText(filter);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.Commit()) {
        error = tr("The report could not be written to %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString GetDesignsReportPath() {
    return GetOptions().DesignsReportPath;
}

void SetDesignsReportPath(const QString& folder) {
    GetOptions().DesignsReportPath = folder;
}
