#pragma once
// Errors that tell the operator what happened and what to do in words of
// their own. The error boxes (ShowException) show OperatorText as a warning,
// and the error's what(), the technical text (codes, statements, paths),
// goes to the program's log instead.
#include <QString>

#include <exception>

class OperatorExplainedError {
public:
    virtual ~OperatorExplainedError() = default;
    virtual QString OperatorText() const = 0;
};

// What the operator is told of an error inside a message of the caller's:
// an explained error's own text (its technical text then goes to the log),
// else its what().
QString OperatorTextOf(const std::exception& e);
// The same for the exception a catch block is handling: the text of
// CurrentException for any but an explained error.
QString CurrentOperatorText();
