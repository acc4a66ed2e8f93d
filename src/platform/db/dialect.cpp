// Oracle -> SQLite / PostgreSQL translation at token level. Only the constructs
// listed in docs/database.md are rewritten; every other token (literals, quoted
// identifiers, comments, :parameters) is copied as written.

#include "kovrabank/db.h"
#include "sql_lexer.h"

#include <QSet>

namespace kovra::db {

using lex::Kind;
using lex::Token;
using lex::Tokens;
using lex::nextSig;
using lex::prevSig;

namespace {

bool isWordIn(const Token& t, const QSet<QString>& upperWords)
{
    return t.kind == Kind::Word && upperWords.contains(t.text.toUpper());
}

// Keywords after which a dotted name followed by "(" is a table, not a call.
const QSet<QString>& tableKeywords()
{
    static const QSet<QString> k{"INTO", "UPDATE", "FROM", "JOIN", "TABLE", "ON",
                                 "REFERENCES", "INDEX", "VIEW", "USING"};
    return k;
}

// Words that open a statement; anything else leading a block statement is a call.
const QSet<QString>& statementKeywords()
{
    static const QSet<QString> k{"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE",  "CREATE",
                                "DROP",   "ALTER",  "TRUNCATE", "COMMIT", "ROLLBACK", "SAVEPOINT",
                                "NULL",   "WITH",   "SET",    "LOCK",   "GRANT",  "REVOKE",
                                "BEGIN",  "DECLARE", "EXECUTE", "CALL", "COMMENT"};
    return k;
}

// Clause words that end a WHERE condition list at the same nesting level.
const QSet<QString>& clauseEnders()
{
    static const QSet<QString> k{"ORDER", "GROUP", "HAVING", "UNION", "INTERSECT",
                                 "MINUS", "EXCEPT", "FOR", "CONNECT", "START"};
    return k;
}

void trimSpace(Tokens& t)
{
    while (!t.empty() && !t.back().significant() && t.back().kind == Kind::Space) t.pop_back();
    while (!t.empty() && t.front().kind == Kind::Space) t.erase(t.begin());
}

bool hasSignificant(const Tokens& t)
{
    for (const auto& tok : t)
        if (tok.significant()) return true;
    return false;
}

// Splits at ';' outside parentheses and outside BEGIN/CASE ... END bodies.
std::vector<Tokens> splitStatements(const Tokens& t)
{
    std::vector<Tokens> out(1);
    int parens = 0;
    int blocks = 0;
    for (const auto& tok : t) {
        if (tok.isPunct("(")) ++parens;
        else if (tok.isPunct(")")) parens = std::max(0, parens - 1);
        else if (tok.isWord("BEGIN") || tok.isWord("CASE")) ++blocks;
        else if (tok.isWord("END")) blocks = std::max(0, blocks - 1);
        if (tok.isPunct(";") && parens == 0 && blocks == 0) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(tok);
    }
    return out;
}

// The ROWNUM pass: "ROWNUM" in a select list becomes ROW_NUMBER() OVER (), and a
// top-level "ROWNUM <= n" / "< n" / "= 1" condition joined with AND becomes LIMIT.
QString rewriteRownum(const Tokens& t)
{
    bool any = false;
    for (const auto& tok : t)
        if (tok.isWord("ROWNUM")) any = true;
    if (!any) return lex::Join(t);

    std::vector<QString> text;
    text.reserve(t.size());
    for (const auto& tok : t) text.push_back(tok.text);
    auto dropRange = [&](int from, int to) {  // inclusive
        for (int k = from; k <= to; ++k) text[k].clear();
    };
    auto dropSpaceBefore = [&](int i) {
        for (int k = i - 1; k >= 0 && t[k].kind == Kind::Space; --k) text[k].clear();
    };

    const int n = int(t.size());
    for (int s = 0; s < n; ++s) {
        if (!t[s].isWord("SELECT")) continue;
        // Scope of this SELECT: up to the ')' that closes its level or the end.
        std::vector<int> level;  // tokens at this SELECT's own level
        int depth = 0;
        int end = n;
        for (int j = s + 1; j < n; ++j) {
            if (t[j].isPunct("(")) {
                ++depth;
                continue;
            }
            if (t[j].isPunct(")")) {
                if (depth == 0) {
                    end = j;
                    break;
                }
                --depth;
                continue;
            }
            if (depth == 0) {
                if (t[j].isWord("SELECT") || t[j].isWord("UNION")) {
                    end = j;
                    break;
                }
                if (t[j].significant()) level.push_back(j);
            }
        }
        // Select list: up to FROM on this level.
        int fromPos = end;
        for (int j : level)
            if (t[j].isWord("FROM")) {
                fromPos = j;
                break;
            }
        for (int idx = 0; idx < int(level.size()); ++idx) {
            const int j = level[idx];
            if (j >= fromPos) break;
            if (!t[j].isWord("ROWNUM")) continue;
            if (j > 0 && t[j - 1].isPunct(".")) continue;
            const int a = idx + 1 < int(level.size()) ? level[idx + 1] : -1;
            const bool aliased =
                a >= 0 && a < end &&
                (t[a].isWord("AS") || t[a].kind == Kind::Quoted ||
                 (t[a].kind == Kind::Word && !t[a].isWord("FROM")));
            text[j] = aliased ? QStringLiteral("ROW_NUMBER() OVER ()")
                              : QStringLiteral("ROW_NUMBER() OVER () AS rownum");
        }
        // WHERE conditions.
        int wherePos = -1;
        for (int idx = 0; idx < int(level.size()); ++idx)
            if (t[level[idx]].isWord("WHERE")) {
                wherePos = idx;
                break;
            }
        if (wherePos < 0) continue;
        int whereEnd = int(level.size());
        bool hasOr = false;
        for (int idx = wherePos + 1; idx < int(level.size()); ++idx) {
            if (isWordIn(t[level[idx]], clauseEnders())) {
                whereEnd = idx;
                break;
            }
            if (t[level[idx]].isWord("OR")) hasOr = true;
        }
        if (hasOr) continue;
        for (int idx = wherePos + 1; idx + 2 < whereEnd; ++idx) {
            const Token& r = t[level[idx]];
            if (!r.isWord("ROWNUM") || t[level[idx] - 1].isPunct(".")) continue;
            const Token& op = t[level[idx + 1]];
            const Token& val = t[level[idx + 2]];
            if (!(val.is(Kind::Number) || val.is(Kind::Param))) continue;
            QString limit;
            if (op.isPunct("<=")) {
                limit = val.text;
            } else if (op.isPunct("<")) {
                limit = val.is(Kind::Number) ? QString::number(val.text.toLongLong() - 1)
                                             : QStringLiteral("(%1 - 1)").arg(val.text);
            } else if (op.isPunct("=") && val.text == QLatin1String("1")) {
                limit = QStringLiteral("1");
            } else {
                continue;
            }
            const Token& before = t[level[idx - 1]];
            const int afterIdx = idx + 3;
            const bool afterIsAnd = afterIdx < whereEnd && t[level[afterIdx]].isWord("AND");
            const bool afterEnds = afterIdx >= whereEnd;
            if (!(afterIsAnd || afterEnds)) continue;
            if (before.isWord("WHERE") && afterIsAnd) {
                dropRange(level[idx], level[afterIdx]);
                for (int k = level[afterIdx] + 1; k < n && t[k].kind == Kind::Space; ++k) text[k].clear();
            } else if (before.isWord("AND") || before.isWord("WHERE")) {
                dropSpaceBefore(level[idx - 1]);
                dropRange(level[idx - 1], level[idx + 2]);
            } else {
                continue;
            }
            // LIMIT goes after the last significant token of this SELECT.
            int last = prevSig(t, end);
            text[last] += QStringLiteral(" LIMIT ") + limit;
            break;
        }
    }
    QString out;
    for (const auto& s : text) out += s;
    return out;
}

}  // namespace

Engine Dialect::EngineForDriver(const QString& qtDriverName)
{
    const QString d = qtDriverName.toUpper();
    if (d.startsWith(QLatin1String("QSQLITE"))) return Engine::SQLite;
    if (d.startsWith(QLatin1String("QPSQL"))) return Engine::PostgreSQL;
    return Engine::Oracle;  // QOCI, QODBC: the production database
}

QString Dialect::RoutineName(const QString& oracleName) const
{
    if (engine_ == Engine::Oracle) return oracleName;
    QStringList parts;
    for (const QString& p : oracleName.split(u'.')) parts << p.trimmed().toLower();
    if (engine_ == Engine::SQLite || parts.size() < 2 ||
        parts.front().startsWith(QLatin1String("pkg_")))
        return parts.join(u'_');
    // PostgreSQL: the schema stays a schema, the package becomes a name prefix.
    const QString schema = parts.takeFirst();
    return schema + u'.' + parts.join(u'_');
}

namespace {

class StatementTranslator {
public:
    StatementTranslator(const Dialect& d) : d_(d), sqlite_(d.engine() == Engine::SQLite) {}

    // One Oracle statement (no trailing ';') -> engine text.
    QString translate(const Tokens& source) const
    {
        Tokens t = lex::Tokenise(rewriteRownum(source));
        const int first = nextSig(t, -1);
        if (first < 0) return lex::Join(t);
        const int second = nextSig(t, first);
        if (t[first].isWord("CREATE") && second >= 0 && t[second].isWord("SEQUENCE"))
            return createSequence(t, second);
        if (sqlite_ && t[first].isWord("CREATE")) moveIndexSchema(t, second);
        if (t[first].isWord("CREATE") && second >= 0 && t[second].isWord("GLOBAL")) temporaryTable(t, second);
        bool ddl = false;
        if (t[first].isWord("CREATE") || t[first].isWord("ALTER")) {
            for (int j = second; j >= 0; j = nextSig(t, j)) {
                if (t[j].isWord("TABLE")) ddl = true;
                if (t[j].isWord("TABLE") || t[j].isPunct("(")) break;
            }
        }
        if (t[first].isWord("DELETE") && second >= 0 && !t[second].isWord("FROM")) {
            t.insert(t.begin() + second, Token{Kind::Word, QStringLiteral("FROM ")});
        }
        if (t[first].isWord("UPDATE")) updateAlias(t, first);
        return rewrite(t, ddl);
    }

    // A procedure call standing as a block statement: name [ (args) ].
    std::optional<QString> bareCall(const Tokens& t) const
    {
        int i = nextSig(t, -1);
        if (i < 0 || t[i].kind != Kind::Word || isWordIn(t[i], statementKeywords()))
            return std::nullopt;
        QStringList comps{t[i].text};
        while (i + 2 < int(t.size()) && t[i + 1].isPunct(".") &&
               (t[i + 2].is(Kind::Word) || t[i + 2].is(Kind::Quoted))) {
            comps << t[i + 2].text;
            i += 2;
        }
        int j = nextSig(t, i);
        QString args = QStringLiteral("()");
        if (j >= 0 && t[j].isPunct("(")) {
            int depth = 0;
            int k = j;
            for (; k < int(t.size()); ++k) {
                if (t[k].isPunct("(")) ++depth;
                if (t[k].isPunct(")") && --depth == 0) break;
            }
            if (k >= int(t.size())) return std::nullopt;
            args = rewrite(Tokens(t.begin() + j, t.begin() + k + 1), false);
            j = nextSig(t, k);
        }
        if (j >= 0) return std::nullopt;  // more than a call: not ours
        return QStringLiteral("SELECT ") + d_.RoutineName(comps.join(u'.')) + args;
    }

private:
    // CREATE GLOBAL TEMPORARY TABLE t (...) ON COMMIT PRESERVE ROWS: a table whose
    // rows belong to the session. Both engines take CREATE TEMPORARY TABLE (the
    // table itself is the session's there, not only its rows); PostgreSQL keeps
    // the ON COMMIT clause, SQLite has none (its rows are always preserved).
    void temporaryTable(Tokens& t, int global) const
    {
        const int temporary = nextSig(t, global);
        if (temporary < 0 || !t[temporary].isWord("TEMPORARY")) return;
        t[global].text.clear();
        if (!sqlite_) return;
        for (int i = temporary; i >= 0; i = nextSig(t, i)) {
            const int a = nextSig(t, i), b = a < 0 ? -1 : nextSig(t, a), c = b < 0 ? -1 : nextSig(t, b);
            if (t[i].isWord("ON") && a >= 0 && t[a].isWord("COMMIT") && c >= 0 && t[c].isWord("ROWS")) {
                for (int k = i; k <= c; ++k) t[k].text.clear();
                break;
            }
        }
    }

    // UPDATE s.t tr SET tr.c = ... : neither engine takes a qualified column to
    // set, and SQLite wants "AS" before the alias.
    void updateAlias(Tokens& t, int update) const
    {
        int i = nextSig(t, update);
        if (i < 0 || t[i].kind != Kind::Word) return;
        while (i + 2 < int(t.size()) && t[i + 1].isPunct(".") && t[i + 2].kind == Kind::Word) i += 2;
        int alias = nextSig(t, i);
        if (alias < 0) return;
        const bool comAs = t[alias].isWord("AS");
        if (comAs) alias = nextSig(t, alias);
        if (alias < 0 || t[alias].kind != Kind::Word || t[alias].isWord("SET")) return;
        const int set = nextSig(t, alias);
        if (set < 0 || !t[set].isWord("SET")) return;
        const QString nome = t[alias].text;
        // Targets: right after SET and after each top-level comma, up to WHERE.
        int depth = 0;
        bool alvo = true;
        for (int j = nextSig(t, set); j >= 0 && j < int(t.size()); j = nextSig(t, j)) {
            if (t[j].isPunct("(")) ++depth;
            else if (t[j].isPunct(")")) --depth;
            if (depth == 0 && t[j].isWord("WHERE")) break;
            if (depth == 0 && t[j].isPunct(",")) {
                alvo = true;
                continue;
            }
            if (alvo && t[j].kind == Kind::Word && t[j].text.compare(nome, Qt::CaseInsensitive) == 0 &&
                j + 2 < int(t.size()) && t[j + 1].isPunct(".")) {
                t.erase(t.begin() + j, t.begin() + j + 2);
                j = j - 1;
            }
            alvo = false;
        }
        if (sqlite_ && !comAs) t.insert(t.begin() + alias, Token{Kind::Word, QStringLiteral("AS ")});
    }

    // CREATE [UNIQUE] INDEX i ON s.t (...): SQLite wants the schema on the index
    // name (CREATE INDEX s.i ON t (...)).
    static void moveIndexSchema(Tokens& t, int i)
    {
        if (i >= 0 && t[i].isWord("UNIQUE")) i = nextSig(t, i);
        if (i < 0 || !t[i].isWord("INDEX")) return;
        const int name = nextSig(t, i);
        const int on = name >= 0 ? nextSig(t, name) : -1;
        if (on < 0 || !t[name].is(Kind::Word) || (name + 1 < int(t.size()) && t[name + 1].isPunct(".")) ||
            !t[on].isWord("ON"))
            return;
        const int schema = nextSig(t, on);
        if (schema < 0 || schema + 2 >= int(t.size()) || !t[schema].is(Kind::Word) || !t[schema + 1].isPunct(".") ||
            !t[schema + 2].is(Kind::Word) || (schema + 3 < int(t.size()) && t[schema + 3].isPunct(".")))
            return;
        const QString s = t[schema].text;
        t.erase(t.begin() + schema, t.begin() + schema + 2);
        t[name].text = s + u'.' + t[name].text;
    }

    QString createSequence(const Tokens& t, int seqWord) const
    {
        int i = nextSig(t, seqWord);
        if (i < 0) return lex::Join(t);
        QString name = t[i].text;
        while (i + 2 < int(t.size()) && t[i + 1].isPunct(".") &&
               (t[i + 2].is(Kind::Word) || t[i + 2].is(Kind::Quoted))) {
            name += u'.' + t[i + 2].text;
            i += 2;
        }
        qint64 start = 1, increment = 1;
        std::optional<qint64> minValue;
        auto numberAfter = [&](int j, qint64& v) {
            bool neg = false;
            j = nextSig(t, j);
            if (j >= 0 && t[j].isPunct("-")) {
                neg = true;
                j = nextSig(t, j);
            }
            if (j >= 0 && t[j].is(Kind::Number)) v = neg ? -t[j].text.toLongLong() : t[j].text.toLongLong();
        };
        bool startGiven = false;
        for (int j = i; j >= 0; j = nextSig(t, j)) {
            if (t[j].isWord("START")) {
                const int w = nextSig(t, j);
                if (w >= 0 && t[w].isWord("WITH")) numberAfter(w, start), startGiven = true;
            } else if (t[j].isWord("INCREMENT")) {
                const int b = nextSig(t, j);
                if (b >= 0 && t[b].isWord("BY")) numberAfter(b, increment);
            } else if (t[j].isWord("MINVALUE")) {
                qint64 v = 0;
                numberAfter(j, v);
                minValue = v;
            }
        }
        if (!startGiven && minValue) start = *minValue;
        if (sqlite_) {
            return QStringLiteral("INSERT OR IGNORE INTO main.kovra_sequence(nome, valor) VALUES ('%1', %2)")
                .arg(name.toUpper())
                .arg(start - 1);  // the host's kovra_nextval adds 1
        }
        QString out = QStringLiteral("CREATE SEQUENCE IF NOT EXISTS %1").arg(name);
        if (minValue) out += QStringLiteral(" MINVALUE %1").arg(*minValue);
        out += QStringLiteral(" START WITH %1 INCREMENT BY %2").arg(start).arg(increment);
        return out;
    }

    QString rewrite(const Tokens& t, bool ddl) const
    {
        QString out;
        const int n = int(t.size());
        for (int i = 0; i < n; ++i) {
            const Token& tok = t[i];
            if (tok.kind != Kind::Word || (i > 0 && t[i - 1].isPunct("."))) {
                out += tok.text;
                continue;
            }
            // A dotted name: schema.package.routine, schema.table, seq.NEXTVAL ...
            QStringList comps{tok.text};
            int last = i;
            while (last + 2 < n && t[last + 1].isPunct(".") &&
                   (t[last + 2].is(Kind::Word) || t[last + 2].is(Kind::Quoted))) {
                comps << t[last + 2].text;
                last += 2;
            }
            const int after = nextSig(t, last);
            const bool paren = after >= 0 && t[after].isPunct("(");
            if (comps.size() >= 2) {
                if (comps.back().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) == 0) {
                    comps.removeLast();
                    const QString seq = comps.join(u'.');
                    out += sqlite_ ? QStringLiteral("kovra_nextval('%1')").arg(seq.toUpper())
                                   : QStringLiteral("nextval('%1')").arg(seq.toLower());
                    i = last;
                    continue;
                }
                bool pkg = false;
                for (const QString& c : comps)
                    if (c.startsWith(QLatin1String("PKG_"), Qt::CaseInsensitive)) pkg = true;
                const int before = prevSig(t, i);
                const bool tableRef = before >= 0 && isWordIn(t[before], tableKeywords());
                if (pkg || (paren && !tableRef)) {
                    out += d_.RoutineName(comps.join(u'.'));
                    if (!paren) out += QStringLiteral("()");
                    i = last;
                    continue;
                }
                out += lex::Join(t, i, last + 1);
                i = last;
                continue;
            }
            const QString w = tok.text.toUpper();
            if (w == QLatin1String("FROM") && after >= 0 && t[after].isWord("DUAL") &&
                !(after + 1 < n && t[after + 1].isPunct("."))) {
                while (out.endsWith(u' ') || out.endsWith(u'\n') || out.endsWith(u'\t') ||
                       out.endsWith(u'\r'))
                    out.chop(1);
                i = after;
                continue;
            }
            if (w == QLatin1String("SYSDATE") && !paren) {
                const int before = prevSig(t, i);
                const bool isDefault = ddl && before >= 0 && t[before].isWord("DEFAULT");
                if (sqlite_)
                    out += isDefault ? QStringLiteral("(sysdate())") : QStringLiteral("sysdate()");
                else
                    out += QStringLiteral("LOCALTIMESTAMP(0)");
                continue;
            }
            if (w == QLatin1String("NVL") && paren) {
                out += sqlite_ ? QStringLiteral("ifnull") : QStringLiteral("coalesce");
                continue;
            }
            if (ddl) {
                if (const auto type = ddlType(t, i, w, paren)) {
                    out += type->first;
                    i = type->second;
                    continue;
                }
            }
            out += tok.text;
        }
        return out;
    }

    // Oracle column type at t[i] -> engine type text and the last token consumed.
    std::optional<std::pair<QString, int>> ddlType(const Tokens& t, int i, const QString& w,
                                                   bool paren) const
    {
        // Skips "(n BYTE)" / "(n CHAR)" length semantics, which neither engine has.
        auto sizeArgs = [&](int from) -> std::pair<QString, int> {
            int open = nextSig(t, from);
            if (open < 0 || !t[open].isPunct("(")) return {QString(), from};
            QString args;
            int k = open;
            for (; k < int(t.size()); ++k) {
                if (t[k].isWord("BYTE") || t[k].isWord("CHAR")) continue;
                if (t[k].kind == Kind::Space) continue;
                args += t[k].text;
                if (t[k].isPunct(")")) break;
            }
            return {args, std::min(k, int(t.size()) - 1)};
        };
        const bool pg = !sqlite_;
        if (w == QLatin1String("NUMBER")) return std::pair{QStringLiteral("NUMERIC"), i};
        if (w == QLatin1String("VARCHAR2") || w == QLatin1String("NVARCHAR2")) {
            auto [args, end] = sizeArgs(i);
            return std::pair{QStringLiteral("VARCHAR") + args, end};
        }
        if ((w == QLatin1String("CHAR") || w == QLatin1String("NCHAR")) && paren) {
            auto [args, end] = sizeArgs(i);
            return std::pair{QStringLiteral("CHAR") + args, end};
        }
        if (w == QLatin1String("DATE") && !paren)
            return std::pair{pg ? QStringLiteral("TIMESTAMP(0)") : QStringLiteral("DATE"), i};
        if (w == QLatin1String("BLOB"))
            return std::pair{pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"), i};
        if (w == QLatin1String("RAW")) {
            auto [args, end] = sizeArgs(i);
            return std::pair{pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"), end};
        }
        if (w == QLatin1String("CLOB") || w == QLatin1String("NCLOB") || w == QLatin1String("LONG"))
            return std::pair{QStringLiteral("TEXT"), i};
        return std::nullopt;
    }

    const Dialect& d_;
    bool sqlite_;
};

}  // namespace

std::vector<Statement> Dialect::Translate(const QString& oracleSql) const
{
    if (engine_ == Engine::Oracle) return {Statement{oracleSql, false}};
    const Tokens tokens = lex::Tokenise(oracleSql);
    const StatementTranslator tr(*this);
    std::vector<Statement> out;

    const int first = nextSig(tokens, -1);
    if (first >= 0 && tokens[first].isWord("BEGIN")) {
        // Anonymous block: BEGIN s1; s2; ... END; -- run statement by statement.
        Tokens body(tokens.begin() + first + 1, tokens.end());
        int last = prevSig(body, int(body.size()));
        if (last >= 0 && body[last].isPunct(";")) last = prevSig(body, last);
        if (last >= 0 && !body[last].isWord("END")) {
            const int p = prevSig(body, last);  // "END label;"
            if (p >= 0 && body[p].isWord("END")) last = p;
        }
        if (last >= 0 && body[last].isWord("END")) body.erase(body.begin() + last, body.end());
        for (Tokens stmt : splitStatements(body)) {
            trimSpace(stmt);
            if (!hasSignificant(stmt)) continue;
            const int f = nextSig(stmt, -1);
            const int s = nextSig(stmt, f);
            if (stmt[f].isWord("NULL") && s < 0) continue;
            if (stmt[f].isWord("COMMIT") && (s < 0 || (stmt[s].isWord("WORK") && nextSig(stmt, s) < 0))) {
                out.push_back(Statement{QString(), true});
                continue;
            }
            if (auto call = tr.bareCall(stmt)) {
                out.push_back(Statement{*call, false});
                continue;
            }
            out.push_back(Statement{tr.translate(stmt), false});
        }
        return out;
    }

    for (Tokens stmt : splitStatements(tokens)) {
        trimSpace(stmt);
        if (!hasSignificant(stmt)) continue;
        // "commit" on its own commits the transaction the connection has open,
        // if any: with none open every statement has already committed.
        const int f = nextSig(stmt, -1);
        const int s = nextSig(stmt, f);
        if (stmt[f].isWord("COMMIT") && (s < 0 || (stmt[s].isWord("WORK") && nextSig(stmt, s) < 0))) {
            out.push_back(Statement{QString(), true});
            continue;
        }
        out.push_back(Statement{tr.translate(stmt), false});
    }
    return out;
}

// ---------------------------------------------------------------------------

ParsedSql ParseParameters(const QString& sql)
{
    ParsedSql out;
    for (const Token& t : lex::Tokenise(sql)) {
        if (t.kind == Kind::Param) {
            out.sql += u'?';
            out.occurrences << t.text.mid(1);
        } else {
            out.sql += t.text;
        }
    }
    return out;
}

}  // namespace kovra::db
