#pragma once
#include <QString>

// True when every part of the text, split at "," and ";" (empty parts kept,
// blanks not trimmed), is one plain e-mail address. An empty text is false.
bool ValidateEmailAddresses(const QString& text);
