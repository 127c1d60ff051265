#pragma once
// Refusals of a template file that cannot be read, in the operator's words:
// the file's name and what is wrong with it ("t.oht is not a template file:
// its header is damaged", "t.oht has no @Attributes stream"). The technical
// text (codes, the archive's or imaging module's own text, source lines)
// is the error's what(), which the error box sends to the log.
#include "base/errors/Exception.h"
#include "base/errors/OperatorExplainedError.h"
#include "templates/DesignSource.h"

#include <exception>
#include <utility>

// What is wrong with a template, said of it without its name ("has no
// @Attributes stream"): thrown by the parts of the reader that know, named
// by the entry point that knows the file.
class TemplateDamage : public CMyException {
public:
    TemplateDamage(HRESULT hr, const QString& predicate) : CMyException(hr, predicate), m_predicate(predicate) {}
    const QString& Predicate() const { return m_predicate; }

private:
    QString m_predicate;
};

// A template source that could not be read, named.
class TemplateFileError : public CMyException, public OperatorExplainedError {
public:
    TemplateFileError(HRESULT hr, const QString& operatorText, const QString& technical);
    QString OperatorText() const override { return m_operatorText; }

private:
    QString m_operatorText;
};

// The name the operator knows a source by: a file's path, a stored
// template's key and table, a resource's path.
QString DesignSourceName(const DesignSource& source);

// The failure of a read of source (the exception in flight) as a
// TemplateFileError naming it: the file layer's codes, an archive record
// cut short, the imaging module's refusals, memory. A TemplateFileError
// passes unchanged.
[[noreturn]] void ThrowTemplateReadError(const DesignSource& source, std::exception_ptr failure);

// Runs a read of the template in source; whatever it throws reaches the
// caller as a TemplateFileError naming the source.
template <class Read>
auto ReadTemplateSource(const DesignSource& source, Read&& read) -> decltype(read()) {
    try {
        return std::forward<Read>(read)();
    } catch (...) {
        ThrowTemplateReadError(source, std::current_exception());
    }
}
