/*
 * Stands in for a real back-end and for real pages, so that tests can check the order of the
 * printing steps without any output. Each step of the back-end adds its line to a log owned by the
 * test and then answers true or false as the test arranged. The pages answer from public fields
 * that a test fills in beforehand. The log, the document and the list of image modes are plain
 * pointers, so they must outlive the objects that use them.
 */
#pragma once
// A back-end that records every step it is driven through, one line each,
// and pages of the tests' own.
#include "print/backends/PrintTo.h"
#include "print/PrintablePage.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace fixtures {

class TestPage : public PrintablePage {
public:
    explicit TestPage(QString caption, CTheDocument* document = nullptr)
        : caption(std::move(caption)), document(document) {}

    QString caption;
    CTheDocument* document;
    ObjectRef owner;
    bool versions = false;
    bool versionSelected = false;
    QString imageNumber, imageTag, title, corrections, typeText;
    QMap<QString, QString> fields; // the page's own fields
    bool throwOnPrepare = false;
    int prepared = 0;
    QList<int>* imageModes = nullptr; // where the scopes' modes are recorded

    CTheDocument* GetDocument() override { return document; }
    QString GetCaption() override { return caption; }
    ObjectRef GetOwner() override { return owner; }
    bool HasVersions() override { return versions; }
    bool IsVersionSelected() override { return versionSelected; }
    QString GetImageNumber() override { return imageNumber; }
    QString GetImageTag() override { return imageTag; }
    QString GetTitle() override { return title; }
    QString GetCorrections() override { return corrections; }
    QString GetTypeText() override { return typeText; }
    // Counts before it throws, so an attempt that fails is counted as well.
    void PrepareAll() override {
        ++prepared;
        if (throwOnPrepare)
            throw std::runtime_error("The page's template is damaged");
    }
    // Records that a mode was entered. The scope returned is empty, so the end of a mode leaves no
    // trace.
    std::shared_ptr<void> MakeFinalImageModeScope(int mode) override {
        if (imageModes)
            imageModes->append(mode);
        return nullptr;
    }
    // The key is the object's name, a colon and the field in lower case: object "Order" with field
    // "Name" looks up "Order:name", and without an object just "name". The object's case is kept,
    // so entries in fields must be written the same way. Kinds other than text are refused.
    bool GetValue(const QString* object, const QString& field, int, VARIANT& result, int kind) override {
        const QString key = (object ? *object + QLatin1Char(':') : QString()) + field.toLower();
        if (kind != FieldKindText || !fields.contains(key))
            return false;
        result = VARIANT::FromBstr(fields.value(key));
        return true;
    }
};

class RecordingPrintTo : public CPrintTo {
public:
    explicit RecordingPrintTo(CTheDocument* document, QStringList* log) : CPrintTo(document), m_log(log) {}

    // Steps that answer false ("OutputPage", "BeginJob" ...), and captions
    // whose output fails.
    QSet<QString> failing;
    QSet<QString> failingPages;
    // Runs after each output (a test presses Abort there).
    std::function<void(const QString&)> afterOutput;

    bool BeginOrder(CInfoSource*) override { return Step(QStringLiteral("BeginOrder")); }
    bool BeginItem(CInfoSource*) override { return Step(QStringLiteral("BeginItem")); }
    bool BeginJob(const QString& name) override { return Step(QStringLiteral("BeginJob ") + name); }
    bool OpenDocument(PrintProgress*) override { return Step(QStringLiteral("OpenDocument")); }
    // Two copies of page K1 at position 0 give "BeginPage K1 x2 @0". DriverFixture::Pages splits
    // this line at blanks, so captions used there should hold none.
    bool BeginPage(PrintProgress*, PrintablePage* page, int copies, int position) override {
        return Step(QStringLiteral("BeginPage %1 x%2 @%3").arg(page->GetCaption()).arg(copies).arg(position));
    }
    using CPrintTo::OutputPage;
    // The hook runs after the line is logged and before the outcome is decided, so it also runs
    // for a page that fails. A caption in failingPages sets an error with a text, whereas
    // "OutputPage" in failing makes the step answer false with no error set.
    bool OutputPage(PrintProgress*, PrintablePage* page, int*, bool, int, int) override {
        const bool ok = Step(QStringLiteral("OutputPage ") + page->GetCaption());
        if (afterOutput)
            afterOutput(page->GetCaption());
        if (failingPages.contains(page->GetCaption()))
            return SetError(E_FAIL, QStringLiteral("Cannot write ") + page->GetCaption(), false);
        return ok;
    }
    bool EndPage(PrintProgress*, bool ok) override { return Step(QStringLiteral("EndPage %1").arg(ok)); }
    bool CloseDocument(PrintProgress*, bool ok) override { return Step(QStringLiteral("CloseDocument %1").arg(ok)); }
    bool EndJob(bool ok) override { return Step(QStringLiteral("EndJob %1").arg(ok)); }

private:
    // Logs first, so a failing step still appears. Only the first word is looked up in failing:
    // "BeginJob" there fails "BeginJob Spring" and a job of any other name.
    bool Step(const QString& line) {
        m_log->append(line);
        const QString name = line.section(QLatin1Char(' '), 0, 0);
        return !failing.contains(name);
    }

    QStringList* m_log;
};

} // namespace fixtures
