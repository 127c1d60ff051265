#pragma once
// A print system of the tests: queues from a table, a device context that
// draws into a small bitmap and logs every step, and an escape that records
// each request byte for byte and answers as the maker's driver when asked.
#include "print/backends/DriverEscapes.h"
#include "print/backends/PrinterEscape.h"
#include "print/PrinterSettings.h"
#include "print/PrinterSystem.h"
#include "platform/WholeFile.h"

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStringList>
#include <QtEndian>

#include <memory>

namespace fixtures {

// Documents printed to a file, as the print system writes them: the nth
// (from 1) fails to end, the others are written whole at their end.
struct TableFiles {
    bool write = false;
    int failing = 0;
    int ended = 0;
};

class TableDC : public PrinterDC {
public:
    TableDC(PrinterCapabilities capabilities, QStringList* log, QList<QImage>* sheets, TableFiles* files = nullptr)
        : m_capabilities(std::move(capabilities)), m_log(log), m_sheets(sheets), m_files(files) {}

    SheetDevMode current;
    int dpi = 20;

    bool Reset(const SheetDevMode& settings) override {
        current = settings;
        m_log->append(QStringLiteral("Reset %1x%2").arg(PhysicalWidth()).arg(PhysicalHeight()));
        return true;
    }
    // The paper in tenths of a millimetre, turned by the orientation.
    QSize Paper() const {
        QSize size(2159, 2794);
        if (current.Has(kFieldPaperSize) && current.paperSize != 0) {
            const int index = m_capabilities.paperIds.indexOf(current.paperSize);
            if (index >= 0)
                size = m_capabilities.paperSizes[index];
        } else if (current.Has(kFieldPaperWidth) && current.paperWidth > 0) {
            size = QSize(current.paperWidth, current.paperLength);
        }
        return current.orientation == kLandscape ? size.transposed() : size;
    }
    int PhysicalWidth() override { return qRound(Paper().width() / 254.0 * dpi); }
    int PhysicalHeight() override { return qRound(Paper().height() / 254.0 * dpi); }
    int DpiX() override { return dpi; }
    int DpiY() override { return dpi; }
    bool StartDoc(const QString& name, const QString& file) override {
        m_log->append(QStringLiteral("StartDoc %1|%2").arg(name, file));
        m_file = file;
        return true;
    }
    bool StartPage() override {
        m_log->append(QStringLiteral("StartPage"));
        m_sheet = QImage(PhysicalWidth(), PhysicalHeight(), QImage::Format_RGB32);
        m_sheet.fill(Qt::white);
        m_painter.begin(&m_sheet);
        return true;
    }
    QPainter* Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }
    bool EndPage() override {
        m_painter.end();
        m_sheets->append(m_sheet);
        m_log->append(QStringLiteral("EndPage"));
        return true;
    }
    bool EndDoc() override {
        m_log->append(QStringLiteral("EndDoc"));
        if (!m_files || !m_files->write || m_file.isEmpty())
            return true;
        if (++m_files->ended == m_files->failing)
            return false;
        return WholeFile::Write(m_file, QByteArrayLiteral("%PDF-1.4 sheet\n"));
    }
    bool AbortDoc() override {
        m_log->append(QStringLiteral("AbortDoc"));
        return true;
    }

private:
    PrinterCapabilities m_capabilities;
    QStringList* m_log;
    QList<QImage>* m_sheets;
    QImage m_sheet;
    QPainter m_painter;
    TableFiles* m_files;
    QString m_file;
};

class TablePrinterSystem : public PrinterSystem {
public:
    explicit TablePrinterSystem(QStringList* log) : m_log(log) {}
    QMap<QString, PrinterCapabilities> queues;
    QList<QImage> sheets; // every ended sheet of every context
    TableFiles files;

    std::optional<PrinterCapabilities> GetCapabilities(const QString& printer) override {
        if (!queues.contains(printer))
            return std::nullopt;
        return queues.value(printer);
    }
    std::unique_ptr<PrinterDC> CreateDC(const QString& printer, const SheetDevMode& settings) override {
        if (!queues.contains(printer))
            return nullptr;
        auto dc = std::make_unique<TableDC>(queues.value(printer), m_log, &sheets, &files);
        dc->current = settings;
        return dc;
    }

private:
    QStringList* m_log;
};

// Papers in inches with their ids.
inline PrinterCapabilities Papers(std::initializer_list<std::tuple<double, double, int>> papers) {
    PrinterCapabilities capabilities;
    for (const auto& paper : papers) {
        capabilities.paperIds.append(std::get<2>(paper));
        capabilities.paperSizes.append(QSize(qRound(std::get<0>(paper) * 254), qRound(std::get<1>(paper) * 254)));
    }
    capabilities.minExtent = QSize(508, 508);
    capabilities.maxExtent = QSize(3048, 32766);
    return capabilities;
}

// The escape of a printer whose driver is, or is not, the maker's.
class RecordingEscape : public PrinterEscape {
public:
    bool makers = true;
    bool answerCuts = true;
    CutCapability cuts{8, 8};
    QList<QByteArray> requests; // every request's input

    int Send(const QString&, int function, const QByteArray& input, QByteArray& output) override {
        requests.append(input);
        if (function != kMakerEscape)
            return 0;
        const quint32 command = qFromLittleEndian<quint32>(input.constData());
        if (command == 0) {
            if (!makers)
                return 0;
            output = OwnDriverAnswer();
            return output.size();
        }
        if (command == kCommandCutCapability) {
            if (!answerCuts)
                return 0;
            output = QByteArray(16, '\0');
            qToLittleEndian<quint32>(static_cast<quint32>(cuts.alongWidth), output.data() + 8);
            qToLittleEndian<quint32>(static_cast<quint32>(cuts.alongHeight), output.data() + 12);
            return 16;
        }
        return 1;
    }
    // The commands received, in order.
    QList<quint32> Commands() const {
        QList<quint32> commands;
        for (const QByteArray& request : requests)
            commands.append(qFromLittleEndian<quint32>(request.constData()));
        return commands;
    }
};

inline quint32 WordAt(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace fixtures
