/*
 * Cuts a script into statements in one pass over its bytes. At each position Split decides whether
 * a delimiter line, a comment, quoted text, the delimiter or an ordinary character begins there,
 * and moves m_pos past it. Text to keep gathers in m_current until Flush stores it, and m_hasText
 * tells whether a DELIMITER line may still be recognised.
 */
#include "base/sql/SqlScript.h"

namespace sql {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

class ScriptSplitter {
public:
    explicit ScriptSplitter(const QByteArray& script) : m_script(script) {}

    // Comments and quotes are tested before the delimiter, so a ";" inside them does not split.
    // Works once per object, since the result is moved out.
    std::vector<QByteArray> Split() {
        while (m_pos < m_script.size()) {
            if (!m_hasText && TakeDelimiterLine())
                continue;
            const char c = m_script.at(m_pos);
            if (IsLineComment())
                SkipToLineEnd();
            else if (c == '/' && PeekAt(1) == '*')
                SkipBlockComment();
            else if (c == '\'' || c == '"' || c == '`')
                CopyQuoted(c);
            else if (m_script.mid(m_pos, m_delimiter.size()) == m_delimiter) {
                Flush();
                m_pos += m_delimiter.size();
            } else {
                m_current.append(c);
                m_hasText = m_hasText || !IsBlank(c);
                ++m_pos;
            }
        }
        // The last statement needs no delimiter after it.
        Flush();
        return std::move(m_statements);
    }

private:
    char PeekAt(int offset) const {
        const int at = m_pos + offset;
        return at < m_script.size() ? m_script.at(at) : '\0';
    }

    bool IsLineComment() const {
        const char c = m_script.at(m_pos);
        if (c == '#')
            return true;
        // MySQL needs a blank (or the end) after "--" for a comment.
        return c == '-' && PeekAt(1) == '-' && (PeekAt(2) == '\0' || IsBlank(PeekAt(2)));
    }

    void SkipToLineEnd() {
        // The newline stays and is copied as a blank, which keeps the words around the comment
        // apart.
        while (m_pos < m_script.size() && m_script.at(m_pos) != '\n')
            ++m_pos;
    }

    void SkipBlockComment() {
        const int end = m_script.indexOf("*/", m_pos + 2);
        m_pos = end < 0 ? m_script.size() : end + 2;
        m_current.append(' ');
    }

    void CopyQuoted(char quote) {
        m_hasText = true;
        m_current.append(quote);
        ++m_pos;
        while (m_pos < m_script.size()) {
            const char c = m_script.at(m_pos++);
            m_current.append(c);
            // The character after a backslash is copied untested, so 'a\';b' stays whole; between
            // backticks a backslash is ordinary.
            if (c == '\\' && quote != '`' && m_pos < m_script.size()) {
                m_current.append(m_script.at(m_pos++));
            } else if (c == quote) {
                if (PeekAt(0) != quote)
                    return;
                m_current.append(m_script.at(m_pos++)); // a doubled quote
            }
        }
    }

    // "DELIMITER x" at the start of a statement: the rest of the line is the
    // new delimiter.
    bool TakeDelimiterLine() {
        int at = m_pos;
        while (at < m_script.size() && IsBlank(m_script.at(at)))
            ++at;
        static const QByteArray keyword = "DELIMITER";
        if (m_script.mid(at, keyword.size()).toUpper() != keyword)
            return false;
        at += keyword.size();
        if (at >= m_script.size() || (m_script.at(at) != ' ' && m_script.at(at) != '\t'))
            return false;
        int end = m_script.indexOf('\n', at);
        if (end < 0)
            end = m_script.size();
        // Trimming also drops the carriage return of a CRLF line end.
        const QByteArray delimiter = m_script.mid(at, end - at).trimmed();
        // An empty delimiter would match everywhere without advancing m_pos, and Split would loop
        // forever.
        if (delimiter.isEmpty())
            return false;
        m_delimiter = delimiter;
        m_current.clear();
        m_pos = end;
        return true;
    }

    void Flush() {
        const QByteArray statement = m_current.trimmed();
        if (!statement.isEmpty())
            m_statements.push_back(statement);
        m_current.clear();
        m_hasText = false;
    }

    const QByteArray& m_script;
    int m_pos = 0;
    QByteArray m_delimiter = ";";
    QByteArray m_current;
    bool m_hasText = false; // m_current holds more than blanks
    std::vector<QByteArray> m_statements;
};

} // namespace

std::vector<QByteArray> SplitSqlScript(const QByteArray& script) {
    return ScriptSplitter(script).Split();
}

} // namespace sql
