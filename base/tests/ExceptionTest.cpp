/*
 * Follows a failure from the throw to the text the operator sees. The first tests fix how
 * CMyException and ComError compose their texts from a result code, a name and optional error
 * information. The box tests then throw one failure of each kind, call ShowCurrentException inside
 * the handler and read the report from a ScopedReportCapture. The rest cover reports from a worker
 * thread, nested captures, and CurrentException, which sorts the failure in flight and leaves
 * error information on the thread for a COM caller.
 */
#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "platform/ComError.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

constexpr HRESULT kItfBitmap = static_cast<HRESULT>(0x80040201u);   // interface-specific
constexpr HRESULT kItfLow = static_cast<HRESULT>(0x80040100u);      // FACILITY_ITF below 0x200
constexpr HRESULT kUnknownCode = static_cast<HRESULT>(0x80001234u); // no system text

struct MessageCase {
    HRESULT hr;
    const char* name;
    const char* file;
    int line;
    const char* expected;
};

TEST(MyExceptionTest, MainConstructorComposesTheMessage) {
    const MessageCase cases[] = {
            // A code with a system text: the text replaces the name.
            {E_INVALIDARG, "E_INVALIDARG", "/src/base/sql/mysql.cpp", 331,
             "The parameter is incorrect. mysql.cpp(331)"},
            {E_FAIL, "hr", "C:\\src\\mysql.cpp", 7, "Unspecified error mysql.cpp(7)"},
            // Interface-specific codes keep the thrower's name; no name gives "Error".
            {kItfBitmap, "E_CANNOT_CREATE_BITMAP", "render/bitmap.cpp", 12, "E_CANNOT_CREATE_BITMAP bitmap.cpp(12)"},
            {kItfBitmap, nullptr, "a.cpp", 1, "Error a.cpp(1)"},
            {kItfBitmap, "", "a.cpp", 2, "Error a.cpp(2)"},
            // No system text: the name stays.
            {kItfLow, "GetLastHRESULT()", "b.cpp", 3, "GetLastHRESULT() b.cpp(3)"},
            {kUnknownCode, nullptr, "b.cpp", 4, "Error b.cpp(4)"},
            // A path without any separator stands whole; no path at all is empty.
            {kItfBitmap, "N", "plainfile", 5, "N plainfile(5)"},
            {kItfBitmap, "N", nullptr, 6, "N (6)"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.expected);
        const CMyException e(c.hr, c.name, c.file, c.line);
        EXPECT_STREQ(e.what(), c.expected);
        // The code is kept as thrown, even where the text no longer shows it.
        EXPECT_EQ(e.GetHResult(), c.hr);
    }
}

TEST(MyExceptionTest, TextConstructorsAndSharing) {
    const QString accented = QStringLiteral("Caf\u00e9");
    // The text comes out as UTF-8, where the accented letter takes the two bytes C3 A9.
    EXPECT_EQ(QByteArray(CMyException(E_FAIL, accented).what()), QByteArray("Caf\xc3\xa9"));
    EXPECT_EQ(CMyException(E_FAIL, L"Caf\u00e9").GetText(), accented);
    EXPECT_STREQ(CMyException(E_FAIL, static_cast<const wchar_t*>(nullptr)).what(), "");
    // 8-bit bytes are kept as they are, even when they are not UTF-8.
    const QByteArray raw("\xff\x01z");
    // The byte FF never occurs in UTF-8, so a detour through QString would not bring it back.
    EXPECT_EQ(CMyException(E_ABORT, raw).GetMessageBytes(), raw);
    EXPECT_STREQ(CMyException(E_ABORT, "plain").what(), "plain");

    const CMyException original(E_ACCESSDENIED, QStringLiteral("shared"));
    const CMyException copy = original;
    EXPECT_EQ(copy.GetHResult(), E_ACCESSDENIED);
    // EXPECT_EQ on two char pointers compares the addresses, which is what is wanted here;
    // EXPECT_STREQ would pass for a copy too.
    EXPECT_EQ(copy.what(), original.what()); // same bytes, not a copy
}

TEST(MyExceptionTest, ThrowMacrosNameTheExpressionFileAndLine) {
    int line = 0;
    try {
        // Holds the number of the next line, so the macro must stay directly below.
        line = __LINE__ + 1;
        THROW_HR(kItfBitmap);
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), kItfBitmap);
        EXPECT_EQ(QByteArray(e.what()), "kItfBitmap ExceptionTest.cpp(" + QByteArray::number(line) + ")");
    }

    EXPECT_NO_THROW(CHECK_HR(S_OK));
    // S_FALSE is a success code that is not zero, so CHECK_HR has to test for failure and not
    // compare with S_OK.
    EXPECT_NO_THROW(CHECK_HR(S_FALSE));
    try {
        line = __LINE__ + 1;
        CHECK_HR(kItfBitmap);
        // Reached only if CHECK_HR lets a failure through; without it the test would pass with no
        // exception at all.
        ADD_FAILURE() << "no throw";
    } catch (const CMyException& e) {
        // CHECK_HR reports the fixed name "hr" and not the expression passed to it, unlike
        // THROW_HR above.
        EXPECT_EQ(QByteArray(e.what()), "hr ExceptionTest.cpp(" + QByteArray::number(line) + ")");
    }
}

// Builds an error that carries information. What is left out stays empty, and the GUID stays null.
ComError ComErrorWith(HRESULT hr, QString description, QString source = {}, GUID guid = GUID_NULL) {
    ErrorInfo info;
    info.description = std::move(description);
    info.source = std::move(source);
    info.guid = guid;
    return ComError(hr, info);
}

// A description beats the system text. Without one, a known code gives its system text and an
// interface-specific code gives "#{GUID}#code#", with a null GUID if no information came along.
// Other codes give "Unknown error" and the number; an interface code below 0x200, such as
// 80040100, counts among these. The caption is the source, or empty.
TEST(ComErrorTextTest, CaptionAndTextFollowTheErrorInformation) {
    GUID guid;
    ASSERT_TRUE(GUID::FromString(QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), &guid));
    struct Case {
        const char* label;
        ComError error;
        QString caption;
        QString text;
    } cases[] = {
            {"description wins", ComErrorWith(E_FAIL, "Disk on fire", "pmv.Image"), "pmv.Image", "Disk on fire"},
            {"system text", ComError(E_INVALIDARG), "", "The parameter is incorrect."},
            {"unknown code", ComError(kUnknownCode), "", "Unknown error 0x80001234"},
            {"interface code without info", ComError(kItfBitmap), "",
             "#{00000000-0000-0000-0000-000000000000}#80040201#"},
            {"interface code with info", ComErrorWith(kItfBitmap, "", "src", guid), "src",
             "#{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}#80040201#"},
            {"low interface code", ComError(kItfLow), "", "Unknown error 0x80040100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto [caption, text] = GetComErrorText(c.error);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, c.text);
    }
}

// The failure is kept as a function that throws it, since the type thrown is what is being tested.
struct BoxCase {
    const char* label;
    std::function<void()> thrower;
    QString caption;
    QString text;
};

// The ladder of ShowCurrentException, which every user-interface handler uses.
TEST(ErrorBoxTest, EveryKindOfFailureReachesTheReporter) {
    // The caption expected when the failure names no source of its own.
    const QString app = QStringLiteral("Quenvar");
    const QString unexpected = GetUnexpectedErrorText();
    EXPECT_EQ(unexpected, QStringLiteral("An unexpected error occurred"));
    const BoxCase cases[] = {
            {"CMyException", [] { throw CMyException(kItfBitmap, "NAME", "f.cpp", 9); }, app, "NAME f.cpp(9)"},
            {"std::exception", [] { throw std::runtime_error("boom \xc3\xa9"); }, app, QStringLiteral("boom \u00e9")},
            {"empty what", [] { throw std::runtime_error(""); }, app, unexpected},
            {"ComError without source", [] { throw ComError(E_INVALIDARG); }, app, "The parameter is incorrect."},
            {"ComError with source", [] { throw ComErrorWith(E_FAIL, "Bad frame", "pmv.Layout"); }, "pmv.Layout",
             "Bad frame"},
            {"anything else", [] { throw 42; }, app, unexpected},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case, so the count below starts from zero.
        ScopedReportCapture capture;
        try {
            c.thrower();
        } catch (...) {
            // Takes no argument: it looks up the exception being handled, so it works only inside
            // a catch block.
            ShowCurrentException();
        }
        ASSERT_EQ(capture.Count(), 1);
        const ErrorReport r = capture.Reports().front();
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.icon, ReportIcon::Error);
    }

    ScopedReportCapture capture;
    ShowUnexpectedError();
    ShowMessage(QStringLiteral("Database does not exist."));
    ASSERT_EQ(capture.Count(), 2);
    EXPECT_EQ(capture.Reports()[0].text, unexpected);
    EXPECT_EQ(capture.Reports()[1].caption, app);
    // A plain message has no icon unless the caller passes one, while failures carry the Error
    // icon.
    EXPECT_EQ(capture.Reports()[1].icon, ReportIcon::None);
}

TEST(ErrorReporterTest, WorkerReportsAreQueuedToTheGuiThreadWithoutBlocking) {
    ScopedReportCapture capture;
    QThread* deliveredOn = nullptr;
    // Takes the capture's handler out so that the next call can wrap it: the wrapper notes the
    // thread and passes the report on to be counted.
    ErrorReporter::Handler recording = ErrorReporter::SetHandler(nullptr);
    ErrorReporter::SetHandler([&](const ErrorReport& r) {
        deliveredOn = QThread::currentThread();
        recording(r);
    });

    // The GUI thread waits in join() without running events: a worker that
    // waited for the box would never finish.
    std::thread worker([] { ShowMessage(QStringLiteral("from worker"), ReportIcon::Warning); });
    worker.join();
    // The report is still waiting in this thread's event queue, as no events have run since the
    // worker posted it.
    EXPECT_EQ(capture.Count(), 0);

    // Lets events run until one report has arrived; the wrapper is then called on this thread.
    ASSERT_TRUE(capture.WaitFor(1));
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(capture.Reports().front().text, QStringLiteral("from worker"));
    EXPECT_EQ(capture.Reports().front().icon, ReportIcon::Warning);
    // The wrapper refers to locals of this test, so it must be replaced before they go. The
    // capture was declared first and is destroyed after them.
    ErrorReporter::SetHandler(std::move(recording));
}

TEST(ErrorReporterTest, CapturesNestAndTheDefaultNeverBlocksOffscreen) {
    {
        ScopedReportCapture outer;
        {
            ScopedReportCapture inner;
            ShowUnexpectedError();
            EXPECT_EQ(inner.Count(), 1);
        }
        ShowUnexpectedError();
        // One and not two: the inner capture kept its report to itself, and its end put the outer
        // one back in charge.
        EXPECT_EQ(outer.Count(), 1);
    }
    // With no capture the default handler runs; offscreen it only logs.
    ShowMessage(QStringLiteral("logged, not shown"));
    SUCCEED();
}

// The code that goes with the text and the code handed back to a caller are separate fields
// because they differ for bad_alloc: E_FAIL with the text, E_OUTOFMEMORY returned.
struct CurrentCase {
    const char* label;
    std::function<void()> thrower;
    CurrentException::Kind kind;
    HRESULT textHr;     // GetMessage
    HRESULT returnedHr; // SetErrorInfo
    // False where nothing may be left on the thread: for bad_alloc, a ComError without information
    // and a thrown type that is not known.
    bool leavesInfo;
    QString infoText;
};

TEST(CurrentExceptionTest, ClassifiesAndSetsTheThreadErrorInfo) {
    using K = CurrentException::Kind;
    const QString unexpected = GetUnexpectedErrorText();
    const CurrentCase cases[] = {
            {"CMyException", [] { throw CMyException(E_ACCESSDENIED, QStringLiteral("no way")); }, K::MyException,
             E_ACCESSDENIED, E_ACCESSDENIED, true, "no way"},
            {"std::exception", [] { throw std::logic_error("bad logic"); }, K::StdException, E_FAIL, E_FAIL, true,
             "bad logic"},
            {"bad_alloc", [] { throw std::bad_alloc(); }, K::StdException, E_FAIL, E_OUTOFMEMORY, false, {}},
            {"ComError", [] { throw ComErrorWith(kItfBitmap, "desc", "src"); }, K::ComError, kItfBitmap, kItfBitmap,
             true, "desc"},
            {"ComError without info", [] { throw ComError(E_POINTER); }, K::ComError, E_POINTER, E_POINTER, false, {}},
            {"other", [] { throw 3.5; }, K::Other, E_FAIL, E_FAIL, false, {}},
    };
    for (const CurrentCase& c : cases) {
        SCOPED_TRACE(c.label);
        SetComErrorInfo(S_OK, QStringLiteral("stale")); // must be replaced or cleared
        try {
            c.thrower();
        } catch (...) {
            // Built inside the catch block, while there is an exception in flight to classify.
            const CurrentException current;
            EXPECT_EQ(current.GetKind(), c.kind);
            QString text;
            EXPECT_EQ(current.GetMessage(text), c.textHr);
            EXPECT_EQ(text, current.ToQString());
            if (c.kind == K::Other) {
                EXPECT_EQ(text, unexpected);
            }
            // Also replaces or clears the stale information set above, which the checks after the
            // handler rely on.
            EXPECT_EQ(current.SetErrorInfo(), c.returnedHr);
        }
        const std::optional<ErrorInfo> info = TakeThreadErrorInfo();
        // Stops the test on a mismatch.
        ASSERT_EQ(info.has_value(), c.leavesInfo);
        if (info) {
            EXPECT_EQ(info->description, c.infoText);
        }
        EXPECT_FALSE(TakeThreadErrorInfo().has_value()); // taking clears it
    }
}

} // namespace
