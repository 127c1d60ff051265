// A printer plug-in for the tests and for trying the program by hand. It
// offers every interface, logs every call and every field it sees into
// "calls.log" of its folder, and is steered by environment variables:
//   QUENVAR_TEST_PRINTER_FOLDER  where files and the log go (default: the
//                                system's temporary folder, "quenvar-test-printer")
//   QUENVAR_TEST_PRINTER_NAME    the file name, "{base}" standing for the
//                                base name it is given (default "{base}.jpg")
//   QUENVAR_TEST_PRINTER_OUTPUT  "format,resolution,quality" (default 10,300,2)
//   QUENVAR_TEST_PRINTER_PAPER   "width,mode,A,B,flags,length" (default none)
//   QUENVAR_TEST_PRINTER_TEXT    a text with fields it registers
//   QUENVAR_TEST_PRINTER_FAIL    the operation that fails with E_FAIL
#include "print/plugins/PrinterPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTextStream>

namespace {

// The standard E_FAIL value; its top bit marks a failure.
constexpr HRESULT kFailure = static_cast<HRESULT>(0x80004005u);
constexpr int kLastField = 27;

// A variable set to an empty text counts as unset, so a default cannot be switched off that way.
QString Env(const char* name, const QString& fallback = QString()) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// Read afresh at each use, so a test can change the folder between runs without loading the
// plug-in again.
QString Folder() {
    return Env("QUENVAR_TEST_PRINTER_FOLDER", QDir(QDir::tempPath()).filePath(QStringLiteral("quenvar-test-printer")));
}

// Empty parts are dropped, so "6,,2" gives two numbers and the 2 moves up a place; write 0 for a
// value to be left out. A part that is not a number becomes 0.
QList<float> Numbers(const char* name) {
    QList<float> numbers;
    for (const QString& part : Env(name).split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers << part.trimmed().toFloat();
    return numbers;
}

} // namespace

// Nearly every operation fills its outputs first and then goes through Answer, which logs the call
// and decides the result. A call told to fail has therefore written its outputs already. QObject
// must stay the first base, as moc requires.
class TestPrinterPlugin : public QObject,
                          public PrinterPlugin,
                          public PrinterPluginPageStart,
                          public PrinterPluginSettings,
                          public PrinterPluginPaper,
                          public PrinterPluginPaperForSize,
                          public PrinterPluginFieldUser {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUENVAR_BMPDUMP_PLUGIN_IID FILE "TestPrinterPlugin.json")
    Q_INTERFACES(IBmpDumpPlugin PrinterPlugin PrinterPluginPageStart IBmpDumpPluginText PrinterPluginSettings
                         PrinterPluginPaper PrinterPluginPaperForSize PrinterPluginFieldUser)

public:
    ~TestPrinterPlugin() override { DropSource(); }

    HRESULT GetOutputValues(PluginOutputValues* values) override {
        // Each position has its own default, so a setting of "10,20" still gets quality 2.
        const QList<float> output = Numbers("QUENVAR_TEST_PRINTER_OUTPUT");
        values->format = std::int16_t(output.value(0, 10));
        values->resolution = std::int16_t(output.value(1, 300));
        values->quality = std::int16_t(output.value(2, 2));
        return Answer(QStringLiteral("GetOutputValues"), {});
    }
    HRESULT BeginJob(const QString& title, const QString& jobName) override {
        QDir().mkpath(Folder());
        return Answer(QStringLiteral("BeginJob"), {title, jobName});
    }
    HRESULT BeginPage(const QString& caption, int pieces) override {
        return Answer(QStringLiteral("BeginPage"), {caption, QString::number(pieces)}, true);
    }
    HRESULT BeginPageWithBackprint(const QString& caption, int pieces, const QString& backprint, int copies) override {
        return Answer(QStringLiteral("BeginPageWithBackprint"),
                      {caption, QString::number(pieces), backprint, QString::number(copies)}, true);
    }
    HRESULT GetFilePath(const QString& pageName, const QString& baseName, const QString& backprint, float width,
                        float height, int copies, QString* path) override {
        // Only "{base}" is replaced here; a "#copy#" in the name stays in the path for the program
        // to fill in.
        QString name = Env("QUENVAR_TEST_PRINTER_NAME", QStringLiteral("{base}.jpg"));
        *path = QDir(Folder()).filePath(name.replace(QStringLiteral("{base}"), baseName));
        return Answer(QStringLiteral("GetFilePath"),
                      {pageName, baseName, backprint, QString::number(width), QString::number(height),
                       QString::number(copies), *path},
                      true);
    }
    HRESULT FileDone(const QString& path, int ok) override {
        // The size now: the file must be complete when it is announced.
        return Answer(QStringLiteral("FileDone"), {path, QString::number(ok), QString::number(QFileInfo(path).size())});
    }
    HRESULT EndPage(int ok) override { return Answer(QStringLiteral("EndPage"), {QString::number(ok)}); }
    HRESULT EndJob(int ok) override { return Answer(QStringLiteral("EndJob"), {QString::number(ok)}, true); }
    // Holds the text of the last call that was told to fail; a later success does not clear it.
    QString GetErrorDescription() override { return m_error; }

    // Settings.
    QString Text() const override { return m_text; }
    void SetText(const QString& text) override { m_text = text; }
    HRESULT ShowSettings(QObject*) override { return Answer(QStringLiteral("ShowSettings"), {}); }
    HRESULT GetLutValue(QByteArray* curves) override {
        curves->clear();
        return Answer(QStringLiteral("GetLutValue"), {});
    }
    HRESULT GetSharpening(PluginSharpening* sharpening) override {
        *sharpening = PluginSharpening();
        return Answer(QStringLiteral("GetSharpening"), {});
    }

    HRESULT GetPaper(PluginPaper* paper) override {
        *paper = ConfiguredPaper();
        return Answer(QStringLiteral("GetPaper"), {});
    }
    // The same paper is given for each size; the size asked for goes into the log and nowhere
    // else.
    HRESULT GetPaperForSize(float width, float height, PluginPaper* paper) override {
        *paper = ConfiguredPaper();
        return Answer(QStringLiteral("GetPaperForSize"), {QString::number(width), QString::number(height)});
    }

    HRESULT SetFieldSource(IBmpDumpInfoSource2* source) override {
        // The old source is let go first, so a null source simply ends the use of fields.
        DropSource();
        void* asked = nullptr;
        // A successful query adds a reference that belongs to the plug-in, and DropSource gives it
        // back. The source thus stays alive between calls even if the caller releases its own.
        if (source && source->QueryInterface(IBmpDumpInfoSource2::Id(), &asked) == 0)
            m_source = static_cast<IBmpDumpInfoSource2*>(asked);
        const QString text = Env("QUENVAR_TEST_PRINTER_TEXT");
        // The text has to be registered here, because GetField refuses one it does not know.
        // Answer later asks with the same variable, so the two must not differ within a run.
        if (m_source && !text.isEmpty())
            m_source->AddField(text);
        return Answer(QStringLiteral("SetFieldSource"), {});
    }

private:
    // Missing numbers become 0: "6,1" is width 6 and mode 1 with nothing else set, and with no
    // variable at all the width is 0, which leaves pages unturned at their own size.
    static PluginPaper ConfiguredPaper() {
        const QList<float> values = Numbers("QUENVAR_TEST_PRINTER_PAPER");
        PluginPaper paper;
        paper.width = values.value(0);
        paper.mode = std::int32_t(values.value(1));
        paper.orientationA = std::int16_t(values.value(2));
        paper.orientationB = std::int16_t(values.value(3));
        paper.flags = std::int32_t(values.value(4));
        paper.length = values.value(5);
        return paper;
    }

    void DropSource() {
        if (m_source)
            m_source->Release();
        // Cleared so that a second call, such as the destructor's after a null source, releases
        // nothing twice.
        m_source = nullptr;
    }

    // Logs the call (and with fields, every field that answers) and fails
    // when told to.
    HRESULT Answer(const QString& call, const QStringList& arguments, bool fields = false) {
        // Opened and closed within each call, so the lines are in the file as soon as the call
        // returns and a test can read them while the plug-in stays loaded.
        QFile log(QDir(Folder()).filePath(QStringLiteral("calls.log")));
        // Needed here as well as in BeginJob, because GetOutputValues and other calls are logged
        // before any job begins.
        QDir().mkpath(Folder());
        // If the log cannot be opened the lines are lost, but the call still gives its normal
        // answer.
        if (log.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream out(&log);
            out.setCodec("UTF-8");
            out << (QStringList(call) + arguments).join(QLatin1Char('|')) << '\n';
            if (fields && m_source) {
                // Asks 28 numbers, 0 to 27, and writes those that return 0, so a missing line
                // means the source had no answer for that field.
                for (int field = 0; field <= kLastField; ++field) {
                    QString value;
                    if (m_source->GetValue(field, &value) == 0)
                        out << "  field " << field << '=' << value << '\n';
                }
                const QString text = Env("QUENVAR_TEST_PRINTER_TEXT");
                QString value;
                if (!text.isEmpty() && m_source->GetField(text, &value) == 0)
                    out << "  text=" << value << '\n';
            }
        }
        // The whole name must match: "BeginPage" does not make BeginPageWithBackprint fail. The
        // test comes after the logging, so a refused call is still on record.
        if (Env("QUENVAR_TEST_PRINTER_FAIL") == call) {
            m_error = QStringLiteral("The test printer refuses %1.").arg(call);
            return kFailure;
        }
        return 0;
    }

    IBmpDumpInfoSource2* m_source = nullptr;
    QString m_text;
    QString m_error;
};

#include "TestPrinterPlugin.moc"
