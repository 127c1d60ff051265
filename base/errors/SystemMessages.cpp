#include "base/errors/SystemMessages.h"

#include "base/errors/Exception.h"
#include "platform/ComError.h"

#include <new>

namespace {

// The table's text of number; a small Win32 code also finds the text of its
// HRESULT. Empty when the table has none.
QString TableText(std::uint32_t number) {
    QString text = SystemMessageText(static_cast<HRESULT>(number));
    if (text.isEmpty() && number > 0 && number <= 0xFFFFu)
        text = SystemMessageText(HRESULT_FROM_WIN32(static_cast<std::int32_t>(number)));
    return text;
}

QString WithInserts(const QString& text, const QStringList& inserts) {
    // One pass, so an insert that holds "%2" stays as it is.
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            const int index = text[i + 1].digitValue() - 1;
            if (index >= 0 && index < inserts.size())
                result += inserts[index];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

// The formatted text in out; 0, or the Win32 code of the failure.
std::int32_t Format(QString& out, std::uint32_t number, const QStringList* arguments) {
    QString text = TableText(number);
    if (text.isEmpty())
        return ERROR_MR_MID_NOT_FOUND;
    try {
        if (arguments)
            text = WithInserts(text, *arguments);
        out = WithoutTrailingLineBreaks(text);
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    }
    return 0;
}

} // namespace

bool FormatSystemMessageA(QByteArray& out, std::uint32_t number, const QStringList* arguments) {
    QString text;
    if (Format(text, number, arguments) == 0) {
        try {
            out = text.toUtf8();
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    out.clear();
    return false;
}

bool FormatSystemMessageW(QString& out, std::uint32_t number, const QStringList* arguments) {
    return Format(out, number, arguments) == 0;
}

void FormatSystemMessage(QString& out, std::uint32_t number, const QStringList& inserts) {
    const std::int32_t failure = Format(out, number, &inserts);
    if (failure != 0) {
        out.clear();
        throw CMyException(HRESULT_FROM_WIN32(failure), nullptr, __FILE__, __LINE__);
    }
}
