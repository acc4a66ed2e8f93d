#include "sql_lexer.h"

namespace kovra::db::lex {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// End (exclusive) of a literal opened by `quote` at `i`; a doubled quote is an
// escaped one. An unterminated literal runs to the end of the text.
qsizetype quotedEnd(const QString& s, qsizetype i, QChar quote)
{
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (s[j] == quote) {
            if (j + 1 < n && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

}  // namespace

Tokens Tokenise(const QString& s)
{
    Tokens out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](Kind k, qsizetype end) {
        out.push_back({k, s.mid(i, end - i)});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i + 1;
            while (j < n && s[j].isSpace()) ++j;
            push(Kind::Space, j);
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i + 2;
            while (j < n && s[j] != u'\n' && s[j] != u'\r') ++j;
            push(Kind::Comment, j);
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
            push(Kind::Comment, close < 0 ? n : close + 2);
        } else if (c == u'\'') {
            push(Kind::String, quotedEnd(s, i, c));
        } else if (c == u'"') {
            push(Kind::Quoted, quotedEnd(s, i, c));
        } else if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            push(Kind::Word, j);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit()) ++j;
                }
            }
            push(Kind::Number, j);
        } else if (c == u':' && (isWordChar(next) && next != u'$' && next != u'#')) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            push(Kind::Param, j);
        } else if (c == u'$' && (next == u'$' || isWordStart(next))) {
            // PostgreSQL dollar quoting ($$...$$, $tag$...$tag$): a body passes whole.
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
            if (j < n && s[j] == u'$') {
                const QString tag = s.mid(i, j - i + 1);
                const qsizetype close = s.indexOf(tag, j + 1);
                push(Kind::String, close < 0 ? n : close + tag.size());
            } else {
                push(Kind::Punct, i + 1);
            }
        } else {
            static const char* const two[] = {"<=", ">=", "<>", "!=", "||", "::", ":=", "=>"};
            qsizetype len = 1;
            for (const char* op : two) {
                if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                    len = 2;
                    break;
                }
            }
            push(Kind::Punct, i + len);
        }
    }
    return out;
}

QString Join(const Tokens& tokens, size_t from, size_t to)
{
    QString out;
    to = std::min(to, tokens.size());
    for (size_t i = from; i < to; ++i) out += tokens[i].text;
    return out;
}

int nextSig(const Tokens& t, int i)
{
    for (int j = i + 1; j < int(t.size()); ++j)
        if (t[j].significant()) return j;
    return -1;
}

int prevSig(const Tokens& t, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (t[j].significant()) return j;
    return -1;
}

}  // namespace kovra::db::lex
