#pragma once
// The text of a message number (a Win32 error code or an HRESULT) from the
// program's message table, without the line break it ends with, in the
// three forms callers use. A number without a text fails.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// Win32 error codes the formatters report.
constexpr std::int32_t ERROR_OUTOFMEMORY = 14;
constexpr std::int32_t ERROR_MR_MID_NOT_FOUND = 317; // no text for the number

// With arguments, "%1", "%2" ... take them in order (one missing gives an
// empty text); without (null), inserts stay as written.
// The 8-bit (UTF-8) text; false with out cleared when there is none.
bool FormatSystemMessageA(QByteArray& out, std::uint32_t number, const QStringList* arguments = nullptr);
// The text; false with out left as it was when there is none.
bool FormatSystemMessageW(QString& out, std::uint32_t number, const QStringList* arguments = nullptr);

// The text with the inserts filled in; throws CMyException (with the HRESULT
// of ERROR_MR_MID_NOT_FOUND) and clears out when there is none.
void FormatSystemMessage(QString& out, std::uint32_t number, const QStringList& inserts);
template <typename... Inserts>
void FormatSystemMessage(QString& out, std::uint32_t number, const Inserts&... inserts) {
    FormatSystemMessage(out, number, QStringList{QString(inserts)...});
}
