#pragma once
// Tokeniser shared by the dialect translator and the parameter parser. It splits
// Oracle SQL into tokens whose texts, joined, give back the input exactly, so a
// translation only rewrites the tokens it understands.

#include <QString>
#include <vector>

namespace kovra::db::lex {

enum class Kind {
    Space,    // blanks and line breaks
    Comment,  // -- to end of line, /* ... */
    String,   // '...' with '' escapes (and $tag$...$tag$ bodies)
    Quoted,   // "quoted identifier"
    Word,     // identifier or keyword (letters, digits, _, $, #)
    Number,
    Param,    // :name (text includes the colon)
    Punct,    // operators and punctuation (<=, >=, <>, !=, ||, ::, :=, => or one char)
};

struct Token {
    Kind kind;
    QString text;

    bool is(Kind k) const { return kind == k; }
    bool isWord(const char* upper) const
    {
        return kind == Kind::Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(const char* p) const { return kind == Kind::Punct && text == QLatin1String(p); }
    bool significant() const { return kind != Kind::Space && kind != Kind::Comment; }
};

using Tokens = std::vector<Token>;

Tokens Tokenise(const QString& sql);
QString Join(const Tokens& tokens, size_t from = 0, size_t to = size_t(-1));
// Index of the next/previous significant token (not blank, not a comment), or -1.
int nextSig(const Tokens& t, int i);
int prevSig(const Tokens& t, int i);

}  // namespace kovra::db::lex
