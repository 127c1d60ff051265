#include "templates/TemplateFileErrors.h"

#include "base/archive/Archive.h"
#include "imaging/Error.h"
#include "platform/ComError.h"
#include "templates/DesignErrors.h"

#include <QDir>
#include <QRegularExpression>

#include <new>

namespace {

// The reason an archive gives, without its source line: "Archive Exception
// [End of file]\nArchive.cpp(92)" says "End of file".
QString archiveReason(const Archive::Exception& e) {
    const QString what = QString::fromUtf8(e.what());
    const int open = what.indexOf(QLatin1Char('['));
    const int close = what.lastIndexOf(QLatin1Char(']'));
    return open >= 0 && close > open ? what.mid(open + 1, close - open - 1) : what.section(QLatin1Char('\n'), 0, 0);
}

struct Refusal {
    HRESULT hr;
    QString predicate;
    QString technical;
};

Refusal refusalOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TemplateDamage& e) {
        return {e.GetHResult(), e.Predicate(), QString::fromUtf8(e.what())};
    } catch (const CMyException& e) {
        const QString technical = QString::fromUtf8(e.what());
        if (e.GetHResult() == STG_E_FILENOTFOUND)
            return {e.GetHResult(), QStringLiteral("could not be found"), technical};
        if (e.GetHResult() == E_FILE_INVALID)
            return {e.GetHResult(), QStringLiteral("is not a template file"), technical};
        // A text of our own says more than the code; one that ends in a
        // source line is the code's system text.
        static const QRegularExpression sourceLine(QStringLiteral("\\s\\S+\\.(cpp|h)\\(\\d+\\)$"));
        if (technical.contains(sourceLine))
            return {e.GetHResult(), QStringLiteral("cannot be read"), technical};
        return {e.GetHResult(), QStringLiteral("cannot be read: %1").arg(technical), technical};
    } catch (const Archive::EndOfFile& e) {
        return {E_FILE_INVALID, QStringLiteral("is damaged: a record in it ends before its data"),
                QString::fromUtf8(e.what())};
    } catch (const Archive::Exception& e) {
        return {E_FILE_INVALID, QStringLiteral("is damaged: %1").arg(archiveReason(e)), QString::fromUtf8(e.what())};
    } catch (const pmvImage::Error& e) {
        if (e.hr() == E_OUTOFMEMORY)
            return {E_OUTOFMEMORY, QStringLiteral("cannot be read: %1").arg(e.text()), QString::fromUtf8(e.what())};
        return {E_FILE_INVALID, QStringLiteral("is damaged: %1").arg(e.text()), QString::fromUtf8(e.what())};
    } catch (const std::bad_alloc&) {
        return {E_OUTOFMEMORY, QStringLiteral("cannot be read: there is not enough memory"),
                QStringLiteral("bad_alloc")};
    } catch (const ComError& e) {
        return {e.Error(), QStringLiteral("cannot be read"), QString::fromUtf8(e.what())};
    } catch (const std::exception& e) {
        return {E_FILE_INVALID, QStringLiteral("is damaged"), QString::fromUtf8(e.what())};
    } catch (...) {
        return {E_FAIL, QStringLiteral("cannot be read"), QStringLiteral("an unknown exception")};
    }
}

} // namespace

TemplateFileError::TemplateFileError(HRESULT hr, const QString& operatorText, const QString& technical)
    : CMyException(hr, QStringLiteral("%1 [%2]").arg(operatorText, technical)), m_operatorText(operatorText) {}

QString DesignSourceName(const DesignSource& source) {
    switch (source.kind) {
    case DesignSource::File:
        return QDir::toNativeSeparators(source.path);
    case DesignSource::Blob:
        return QStringLiteral("The template \"%1\" stored in %2").arg(source.key, source.table);
    case DesignSource::Resource:
        return source.resourcePath;
    case DesignSource::Memory:
        return QStringLiteral("The template data");
    default:
        return QStringLiteral("The template");
    }
}

void ThrowTemplateReadError(const DesignSource& source, std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const TemplateFileError&) {
        throw;
    } catch (...) {
    }
    const Refusal refusal = refusalOf(failure);
    throw TemplateFileError(refusal.hr, DesignSourceName(source) + QLatin1Char(' ') + refusal.predicate,
                            QStringLiteral("0x%1 %2")
                                    .arg(static_cast<quint32>(refusal.hr), 8, 16, QLatin1Char('0'))
                                    .arg(refusal.technical));
}
