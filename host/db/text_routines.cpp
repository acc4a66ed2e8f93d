// Text routines behind the embedded database's functions: Oracle date formats,
// the stored date form and the cleaning of raw error messages.
#include <QHash>
#include <QRegularExpression>

#include "hostdb.h"
#include "kovrabank/clock.h"

namespace kovra::hostdb {

namespace {

enum class Elem { Sep, Year, Month, Day, Hour, Minute, Second };

struct FormatElem {
    Elem elem;
    int width = 0;
};

// Oracle format -> elements. Nothing when an element is not supported.
std::optional<std::vector<FormatElem>> compileFormat(const QString& format)
{
    static const struct {
        const char* token;
        Elem elem;
        int width;
    } kTokens[] = {
        {"YYYY", Elem::Year, 4}, {"RRRR", Elem::Year, 4}, {"HH24", Elem::Hour, 2},
        {"MM", Elem::Month, 2},  {"DD", Elem::Day, 2},    {"MI", Elem::Minute, 2},
        {"SS", Elem::Second, 2},
    };
    std::vector<FormatElem> out;
    const QString f = format.toUpper();
    for (int i = 0; i < f.size();) {
        const QChar c = f.at(i);
        if (!c.isLetterOrNumber()) {
            out.push_back({Elem::Sep});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& t : kTokens) {
            const QLatin1String token(t.token);
            if (QStringView(f).mid(i).startsWith(token)) {
                out.push_back({t.elem, t.width});
                i += int(token.size());
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    }
    return out;
}

bool fail(QString* oraError, const char* text)
{
    if (oraError)
        *oraError = QString::fromLatin1(text);
    return false;
}

}  // namespace

std::optional<QDateTime> ParseOracleDate(const QString& text, const QString& format, QString* oraError)
{
    const QString in = text.trimmed();
    if (format.trimmed().isEmpty()) {
        if (auto stored = ParseStoredDate(in))
            return stored;
        return ParseOracleDate(in, QStringLiteral("DD/MM/YYYY HH24:MI:SS"), oraError);
    }
    const auto elems = compileFormat(format.trimmed());
    if (!elems) {
        fail(oraError, "ORA-01821: date format not recognized");
        return std::nullopt;
    }

    // Fields missing from the format default as Oracle's do: current year and
    // month, day 1, midnight.
    const QDate today = Clock::Today();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    bool seenYear = false, seenMonth = false, seenDay = false;
    bool formatHasYear = false, formatHasMonth = false, formatHasDay = false;
    for (const auto& e : *elems) {
        formatHasYear |= e.elem == Elem::Year;
        formatHasMonth |= e.elem == Elem::Month;
        formatHasDay |= e.elem == Elem::Day;
    }

    int pos = 0;
    const int n = int(in.size());
    bool endedEarly = false;
    for (const auto& e : *elems) {
        if (pos >= n) {
            endedEarly = true;
            break;
        }
        if (e.elem == Elem::Sep) {
            // Any separator matches any other; a missing one is tolerated.
            if (!in.at(pos).isLetterOrNumber())
                ++pos;
            continue;
        }
        while (pos < n && in.at(pos) == QLatin1Char(' '))
            ++pos;
        int digits = 0, value = 0;
        while (pos < n && digits < e.width && in.at(pos).isDigit()) {
            value = value * 10 + in.at(pos).digitValue();
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            fail(oraError, "ORA-01858: a non-numeric character was found where a numeric was expected");
            return std::nullopt;
        }
        switch (e.elem) {
        case Elem::Year: year = value; seenYear = true; break;
        case Elem::Month: month = value; seenMonth = true; break;
        case Elem::Day: day = value; seenDay = true; break;
        case Elem::Hour: hour = value; break;
        case Elem::Minute: minute = value; break;
        case Elem::Second: second = value; break;
        case Elem::Sep: break;
        }
    }
    if (endedEarly && ((formatHasYear && !seenYear) || (formatHasMonth && !seenMonth) ||
                       (formatHasDay && !seenDay))) {
        fail(oraError, "ORA-01840: input value not long enough for date format");
        return std::nullopt;
    }
    while (pos < n && in.at(pos).isSpace())
        ++pos;
    if (pos < n) {
        fail(oraError, "ORA-01830: date format picture ends before converting entire input string");
        return std::nullopt;
    }
    if (year == 0) {
        fail(oraError, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return std::nullopt;
    }
    if (month < 1 || month > 12) {
        fail(oraError, "ORA-01843: not a valid month");
        return std::nullopt;
    }
    if (day < 1 || day > 31) {
        fail(oraError, "ORA-01847: day of month must be between 1 and last day of month");
        return std::nullopt;
    }
    if (!QDate::isValid(year, month, day)) {
        fail(oraError, "ORA-01839: date not valid for month specified");
        return std::nullopt;
    }
    if (hour > 23) {
        fail(oraError, "ORA-01850: hour must be between 0 and 23");
        return std::nullopt;
    }
    if (minute > 59) {
        fail(oraError, "ORA-01851: minutes must be between 0 and 59");
        return std::nullopt;
    }
    if (second > 59) {
        fail(oraError, "ORA-01852: seconds must be between 0 and 59");
        return std::nullopt;
    }
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

namespace {

std::optional<QDateTime> parseStoredDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?(?:Z|[+-]\d{2}:?\d{2})?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

}  // namespace

// Each text read once: a query's TO_CHAR sees the same few dates on every row,
// and a local date-time costs a time-zone lookup to build.
std::optional<QDateTime> ParseStoredDate(const QString& text)
{
    thread_local QHash<QString, std::optional<QDateTime>> lidas;
    if (const auto it = lidas.constFind(text); it != lidas.constEnd())
        return it.value();
    if (lidas.size() >= 4096)
        lidas.clear();
    const std::optional<QDateTime> dt = parseStoredDate(text);
    lidas.insert(text, dt);
    return dt;
}

QString StoredDateText(const QDateTime& value)
{
    const QTime t = value.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CleanDatabaseMessage(const QString& raw)
{
    // Keep these rules in step with kovra.pkg_erro_mensagem_erro (schema_base.cpp).
    static const QRegularExpression dropLine(QStringLiteral(
        R"(^\s*(ORA-(06512|04088):|(CONTEXT|HINT|QUERY|DETAIL|WHERE|STATEMENT):|PL/pgSQL function|\([0-9A-Z]{5}\)\s*$))"));
    static const QRegularExpression vendorPrefix(QStringLiteral(R"(^\s*(\[[^\]]*\]\s*)+)"));
    static const QRegularExpression severityPrefix(QStringLiteral(R"(^\s*(ERROR|ERRO|FATAL):\s*)"));
    static const QRegularExpression oraPrefix(QStringLiteral(R"(^\s*(ORA-[0-9]{5}:\s*)+)"));
    static const QRegularExpression qtSuffix(QStringLiteral(R"(\s*(Q[A-Za-z0-9]+:\s*)?Unable to [A-Za-z ]+$)"));
    static const QRegularExpression stateSuffix(QStringLiteral(R"(\s*\([0-9A-Z]{5}\)$)"));
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));

    QStringList kept;
    for (QString line : raw.split(lineBreak)) {
        if (dropLine.match(line).hasMatch())
            continue;
        line.remove(vendorPrefix);
        line.remove(severityPrefix);
        line.remove(oraPrefix);
        line.remove(qtSuffix);
        line.remove(stateSuffix);
        line = line.trimmed();
        if (!line.isEmpty())
            kept << line;
    }
    return kept.isEmpty() ? raw.trimmed() : kept.join(QLatin1Char('\n'));
}

}  // namespace kovra::hostdb
