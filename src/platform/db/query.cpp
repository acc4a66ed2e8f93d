// Query: buffered rows with Delphi dataset semantics (navigation, editing, cached
// updates) over a Database's connection.

#include "db_internal.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <cmath>
#include <sqlite3.h>

namespace kovra::db {

namespace {

// An invalid QVariant and a null one of any type both count as SQL NULL, so every test for NULL in
// this file goes through here.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Stored date forms: "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]", with ' ' or 'T'.
// Read on every date column of every row, so by hand rather than by expression.
std::optional<QDateTime> parseIsoDate(QStringView text)
{
    // Leading and trailing blanks are dropped first, so every position below counts from the first
    // digit of the year.
    text = text.trimmed();
    // Reads exactly count ASCII digits starting at from, as a base-10 number. It returns false if
    // the text is too short or any character is not a digit, and then leaves out untouched.
    const auto digits = [&](qsizetype from, qsizetype count, int* out) {
        if (from + count > text.size()) return false;
        int v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        *out = v;
        return true;
    };
    // The time fields default to zero, so a text that is only a date becomes midnight of that day.
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    // The length test comes before text[4] and text[7] are read. The date part must be exactly
    // "dddd-dd-dd", with no other separator and no shorter fields.
    if (!digits(0, 4, &y) || text.size() < 10 || text[4] != u'-' || !digits(5, 2, &mo) || text[7] != u'-' ||
        !digits(8, 2, &d))
        return std::nullopt;
    qsizetype pos = 10;
    // If anything follows the date, it must be ' ' or 'T', then "HH:mm". A lone separator or an
    // hour with no minutes rejects the whole text.
    if (pos < text.size()) {
        if ((text[pos] != u' ' && text[pos] != u'T') || !digits(pos + 1, 2, &h) || pos + 3 >= text.size() ||
            text[pos + 3] != u':' || !digits(pos + 4, 2, &mi))
            return std::nullopt;
        // Skips the separator, two hour digits, the colon and two minute digits (six characters),
        // so pos lands where ":ss" would start.
        pos += 6;
        if (pos < text.size()) {
            if (text[pos] != u':' || !digits(pos + 1, 2, &se)) return std::nullopt;
            pos += 3;
            if (pos < text.size()) {
                if (text[pos] != u'.') return std::nullopt;
                // The fraction is everything after the dot and must be 1 to 6 digits. Only its
                // first three digits make the milliseconds: ".5" pads to "500" and ".1234"
                // truncates to "123".
                const qsizetype frac = text.size() - pos - 1;
                int f = 0;
                if (frac < 1 || frac > 6 || !digits(pos + 1, frac, &f)) return std::nullopt;
                // milliseconds: the first three digits, padded
                ms = int(text.mid(pos + 1, 3).toString().leftJustified(3, u'0').toInt());
            }
        }
    }
    // QDate and QTime check the ranges. A month of 13 or an hour of 25 passed the digit checks but
    // is rejected here, and the result is nullopt rather than an invalid date-time.
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

// parseIsoDate for the values of a result: a batch's dates repeat (a few due
// dates across thousands of rows) and a local date-time costs a time-zone lookup
// to build, so each text is read once.
std::optional<QDateTime> storedDate(const QString& text)
{
    // The cache is per thread, so it needs no lock. It also caches nullopt, so a text that is not
    // a date is parsed only once too.
    thread_local QHash<QString, std::optional<QDateTime>> lidas;
    if (const auto it = lidas.constFind(text); it != lidas.constEnd()) return it.value();
    // When it reaches 4096 entries the cache is emptied all at once rather than trimmed, which
    // keeps memory bounded at the cost of re-parsing afterwards.
    if (lidas.size() >= 4096) lidas.clear();
    const std::optional<QDateTime> dt = parseIsoDate(text);
    lidas.insert(text, dt);
    return dt;
}

// A date as typed by a user: "dd/MM/yyyy[ hh:mm[:ss]]", or the stored forms.
std::optional<QDateTime> parseUserDate(const QString& text)
{
    // The stored forms are tried first, so a value read back from the database and then re-entered
    // as text parses the same way.
    if (auto iso = parseIsoDate(text)) return iso;
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // The day is the first capture and the month the second, so "5/3/yyyy" means the fifth day of
    // the third month. One- or two-digit day and month are accepted.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // If the time has no seconds, capture 6 is empty and toInt gives 0. If there is no time at
    // all, the result is midnight.
    const QTime t = m.capturedLength(4) > 0 ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt())
                                            : QTime(0, 0);
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return QDateTime(d, t);
}

// Column type from a declared SQLite type ("NUMERIC(15,2)", "DATE", "VARCHAR(60)").
FieldType typeFromDecl(const QString& declared)
{
    // The test is case-insensitive and the order of the tests matters. For example, "DATETIME" and
    // "TIMESTAMP" are caught by the first substring test before any numeric test runs.
    const QString d = declared.trimmed().toUpper();
    // A column with no declared type returns Unknown, which tells runStatements to infer the type
    // from the values instead.
    if (d.isEmpty()) return FieldType::Unknown;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) return FieldType::DateTime;
    if (d.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (d.startsWith(QLatin1String("NUMERIC")) || d.startsWith(QLatin1String("NUMBER")) ||
        d.startsWith(QLatin1String("DECIMAL"))) {
        // NUMBER(p) / NUMBER(p,0) hold whole numbers; NUMBER and NUMBER(p,s>0) do not.
        static const QRegularExpression args(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*(-?\d+)\s*)?\))"));
        const auto m = args.match(d);
        // "NUMERIC(15,2)" matches with scale 2 and becomes Float. "NUMBER(10)" has no scale and
        // "NUMBER(10,0)" has scale 0, so both become Integer. A bare "NUMBER" does not match and
        // becomes Float.
        if (m.hasMatch() && (m.capturedLength(2) == 0 || m.captured(2).toInt() == 0)) return FieldType::Integer;
        return FieldType::Float;
    }
    // The prefixes catch "REAL", "FLOAT" and "DOUBLE PRECISION" with a single substring test each.
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return FieldType::Float;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BYTEA")) || d.contains(QLatin1String("RAW")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("BOOL"))) return FieldType::Boolean;
    // Every other declaration, such as "VARCHAR(60)", "CHAR" or "TEXT", is treated as a string.
    return FieldType::String;
}

// Column type from the values of an expression column (no declared type).
template <typename Rows>
FieldType typeFromValues(const Rows& rows, int col)
{
    // numeric stays true only while every non-null value is a number. allDates stays true only
    // while every text looks like a date. real records that at least one double was seen.
    bool any = false, real = false, integral = true, allDates = true, blob = false, numeric = true;
    for (const auto& row : rows) {
        const QVariant& v = row.values.at(col);
        // NULLs say nothing about the type, so a column that is NULL except for one integer
        // becomes Integer.
        if (isNullValue(v)) continue;
        any = true;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            allDates = false;
            break;
        case QMetaType::Double:
            real = true;
            allDates = false;
            break;
        case QMetaType::QByteArray:
            blob = true;
            break;
        // Any text or other non-numeric value makes the column non-numeric. It keeps allDates only
        // if it is "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss" and also parses as a real calendar date.
        default: {
            numeric = integral = false;
            const QString s = v.toString();
            static const QRegularExpression iso(
                QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}:\d{2})?$)"));
            if (!iso.match(s).hasMatch() || !parseIsoDate(s)) allDates = false;
        }
        }
    }
    // The priority is: no values gives String, any bytes gives Blob, all numbers gives Float if
    // any double was seen and Integer otherwise, all date texts gives DateTime, anything else
    // gives String.
    if (!any) return FieldType::String;
    if (blob) return FieldType::Blob;
    if (numeric) return real ? FieldType::Float : (integral ? FieldType::Integer : FieldType::Float);
    if (allDates) return FieldType::DateTime;
    return FieldType::String;
}

FieldType typeFromQt(const QSqlField& f)
{
    // For engines other than SQLite, the type comes from the driver's metatype for the column.
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        // NUMERIC(p,0) arrives as double with precision (the scale) 0.
        if (f.precision() == 0 && f.length() > 0) return FieldType::Integer;
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// A value read from the engine (or given to SetValue) in the field's own form.
// A value that does not fit is kept as it came rather than lost.
QVariant normalise(const QVariant& v, FieldType type)
{
    // Every NULL becomes an invalid QVariant, which is the only form of NULL the rows hold.
    if (isNullValue(v)) return QVariant();
    switch (type) {
    case FieldType::Integer: {
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            // For an Integer column, 3.0 becomes qint64 3, but 3.5 is kept as a double rather than
            // truncated.
            if (d == std::floor(d)) return qint64(d);
            return v;
        }
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        // A text that does not convert, such as "abc" in an Integer column, is kept as text rather
        // than turned into 0.
        return ok ? QVariant(i) : v;
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime) return v;
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        // Date texts go through the per-thread cache, since many rows of one column carry the same
        // date text.
        if (auto dt = storedDate(v.toString())) return *dt;
        return v;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate) return v;
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        if (auto dt = storedDate(v.toString())) return dt->date();
        return v;
    case FieldType::Blob:
        // Blob and Boolean always convert, with no fallback to the value as it came.
        return v.toByteArray();
    case FieldType::Boolean:
        return v.toBool();
    case FieldType::String:
        if (v.typeId() == QMetaType::QString) return v;
        // Doubles in a String column become text through FloatToStr, and dates through the same
        // display form used elsewhere, so the text matches what the user sees.
        if (v.typeId() == QMetaType::Double) return kovra::FloatToStr(v.toDouble());
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return DisplayTextOf(v, FieldType::DateTime);
        return v.toString();
    case FieldType::Unknown:
        return v;
    }
    return v;
}

// A value written by the caller into a field: texts are read as a user typed them.
QVariant fromCaller(const QVariant& v, FieldType type)
{
    // A value from the caller is read as user input only when it is a QString. Numbers, dates and
    // bytes go straight to normalise.
    if (isNullValue(v)) return QVariant();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        switch (type) {
        case FieldType::Integer:
            if (s.trimmed().isEmpty()) return QVariant();
            // Blank text means NULL. Other text is read by StrToInt or StrToFloat, which can
            // reject text that is not a number.
            return kovra::StrToInt(s);
        case FieldType::Float:
            if (s.trimmed().isEmpty()) return QVariant();
            return kovra::StrToFloat(s);
        case FieldType::Date:
        case FieldType::DateTime: {
            if (s.trimmed().isEmpty()) return QVariant();
            const auto dt = parseUserDate(s);
            // An unreadable date text is an error, whereas normalise would keep the text. A caller
            // therefore cannot store a bad date through SetValue.
            if (!dt) throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(s));
            return type == FieldType::Date ? QVariant(dt->date()) : QVariant(*dt);
        }
        default:
            break;
        }
    }
    // Text for String, Blob and Boolean columns, and all non-text values, take the same path as
    // values read from the engine.
    return normalise(v, type);
}

QString dateText(const QDateTime& dt)
{
    // A date-time at exactly midnight is shown as the date alone. Any other time is shown with
    // seconds.
    if (!dt.isValid()) return {};
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two NULLs are equal to each other, and a NULL is never equal to a value.
    if (isNullValue(a) || isNullValue(b)) return isNullValue(a) && isNullValue(b);
    const auto numeric = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double ||
               t == QMetaType::UInt || t == QMetaType::ULongLong;
    };
    // Integer and double compare by value, so int 3 equals double 3.0.
    if (numeric(a) && numeric(b)) return a.toDouble() == b.toDouble();
    const auto dateLike = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
    };
    // A QDate counts as midnight. A text on the other side is parsed as the user would type it,
    // and a text that cannot be parsed becomes an invalid QDateTime, which matches no real date.
    if (dateLike(a) || dateLike(b)) {
        const auto asDt = [](const QVariant& v) -> QDateTime {
            if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
            return parseUserDate(v.toString()).value_or(QDateTime());
        };
        return asDt(a) == asDt(b);
    }
    // If only one side is a number, the text side must convert too. For example, "3" equals 3.
    // Otherwise the comparison falls back to comparing the texts.
    if (numeric(a) || numeric(b)) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA), y = b.toDouble(&okB);
        if (okA && okB) return x == y;
    }
    return a.toString() == b.toString();
}

}  // namespace

QString DisplayTextOf(const QVariant& value, FieldType type)
{
    // The value's own type decides first. The column type matters only for values that are not
    // dates, doubles or booleans.
    if (isNullValue(value)) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
        return kovra::FloatToStr(value.toDouble());
    case QMetaType::Bool:
        // Booleans are shown as the words True and False, not as 1 and 0.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        break;
    }
    // In a Float column, a value still held as text or an integer is shown in the float format if
    // it converts.
    if (type == FieldType::Float) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok) return kovra::FloatToStr(d);
    }
    return value.toString();
}

// ---------------------------------------------------------------------------
// Row values
// ---------------------------------------------------------------------------

void Query::Values::resize(int columns)
{
    // Entries for columns past the new count are dropped. Growing adds nothing, because a column
    // with no entry already reads as NULL.
    columns_ = columns;
    kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [&](const auto& e) { return e.first >= columns; }),
                kept_.end());
}

const QVariant& Query::Values::at(int column) const
{
    static const QVariant null;
    // kept_ holds only the non-null cells, sorted by column, so a lookup is a binary search. A
    // column with no entry returns a static null that lives as long as the program.
    const auto it = std::lower_bound(kept_.begin(), kept_.end(), column,
                                     [](const auto& e, int c) { return e.first < c; });
    return it != kept_.end() && it->first == column ? it->second : null;
}

void Query::Values::set(int column, QVariant v)
{
    // A column outside the current count is ignored rather than an error.
    if (column < 0 || column >= columns_) return;
    const auto it = std::lower_bound(kept_.begin(), kept_.end(), column,
                                     [](const auto& e, int c) { return e.first < c; });
    const bool there = it != kept_.end() && it->first == column;
    // Storing NULL removes the entry, so kept_ never holds a null and stays sorted by column.
    if (isNullValue(v)) {
        if (there) kept_.erase(it);
    } else if (there) {
        it->second = std::move(v);
    } else {
        kept_.emplace(it, column, std::move(v));
    }
}

// ---------------------------------------------------------------------------
// Field
// ---------------------------------------------------------------------------

QString Field::FieldName() const { return q_->fields_.at(index_).name; }
// Both the name and the type come from the query's current column list, so a Field read after the
// columns change sees the new column at its index.
FieldType Field::DataType() const { return q_->fields_.at(index_).type; }

QVariant Field::Value() const
{
    // With no current row, such as an empty result or a position before or after the rows, the
    // value is NULL rather than an error.
    if (q_->current_ < 0 || q_->current_ >= int(q_->rows_.size())) return QVariant();
    const QVariant& v = q_->rows_[q_->current_].values.at(index_);
    return isNullValue(v) ? QVariant() : v;
}

QVariant Field::OldValue() const
{
    if (q_->current_ < 0 || q_->current_ >= int(q_->rows_.size())) return QVariant();
    const Query::Row& row = q_->rows_[q_->current_];
    // An empty old means no value has changed since the row was read or last posted, so the
    // current values are also the old ones.
    const QVariant& v = (row.old.isEmpty() ? row.values : row.old).at(index_);
    return isNullValue(v) ? QVariant() : v;
}

bool Field::IsNull() const { return isNullValue(Value()); }

QString Field::AsString() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return {};
    // Bytes are decoded as UTF-8 text. Everything else takes the display form, without the query's
    // display formats.
    if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
    return DisplayTextOf(v, DataType());
}

double Field::AsFloat() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // Delphi TDateTime: days since 30/12/1899, time as the fraction.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        // Days count from the code's epoch date, and the time of day is the fraction of 86400000
        // ms. One day and six hours after the epoch gives 1 + 21600000/86400000 = 1.25.
        return double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    case QMetaType::QString:
        return kovra::StrToFloat(v.toString());
    default:
        return v.toDouble();
    }
}

qint64 Field::AsInteger() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
        // nearbyint uses the current rounding mode, so under the default 2.5 gives 2 and 3.5 gives
        // 4.
        return qint64(std::nearbyint(v.toDouble()));  // Delphi Round: half to even
    case QMetaType::QString:
        return kovra::StrToInt(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v.toLongLong();
    }
}

QDateTime Field::AsDateTime() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (auto dt = parseUserDate(v.toString())) return *dt;
    throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(v.toString()));
}

QDate Field::AsDate() const { return AsDateTime().date(); }

bool Field::AsBoolean() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return false;
        const QChar c = s[0].toUpper();
        // Only the first letter is read, in upper case: T, Y, S or 1 mean true, and F, N or 0 mean
        // false. Any other first letter is an error rather than false.
        if (c == u'T' || c == u'Y' || c == u'S' || c == u'1') return true;
        if (c == u'F' || c == u'N' || c == u'0') return false;
        throw ConversionError(QStringLiteral("'%1' não é um valor lógico válido").arg(s));
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0;
    return v.toBool();
}

QByteArray Field::AsBytes() const
{
    const QVariant v = Value();
    if (isNullValue(v)) return {};
    // Text is stored as its UTF-8 bytes, so AsString followed by AsBytes round-trips for a text
    // value.
    if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
    return v.toByteArray();
}

// Unlike AsString, this applies any display format set for the field.
QString Field::DisplayText() const { return q_->displayText(Value(), index_); }

void Query::SetDisplayFormat(const QString& fieldName, const QString& format)
{
    // Field names are kept in upper case, so a format or label set for "valor" also applies to
    // "VALOR". An empty format removes the entry.
    if (format.isEmpty())
        displayFormats_.remove(fieldName.toUpper());
    else
        displayFormats_.insert(fieldName.toUpper(), format);
    // The reset makes a grid redraw every cell with the new format.
    notifyModelReset();
}

QString Query::DisplayFormat(const QString& fieldName) const { return displayFormats_.value(fieldName.toUpper()); }

void Query::SetDisplayLabel(const QString& fieldName, const QString& label)
{
    if (label.isEmpty())
        displayLabels_.remove(fieldName.toUpper());
    else
        displayLabels_.insert(fieldName.toUpper(), label);
    notifyModelReset();
}

QString Query::DisplayLabel(const QString& fieldName) const
{
    // With no label set, the field name itself is the label, in the case the caller passed.
    return displayLabels_.value(fieldName.toUpper(), fieldName);
}

QString Query::displayText(const QVariant& v, int column) const
{
    // A format applies only to a non-null value that converts to a double. Dates, text that is not
    // a number, and NULL fall through to the plain display form.
    if (!displayFormats_.isEmpty() && column >= 0 && column < int(fields_.size()) && !isNullValue(v)) {
        const QString format = displayFormats_.value(fields_[column].name.toUpper());
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!format.isEmpty() && ok)
            return kovra::FormatFloat(format, d);
    }
    // A column index outside the current columns is displayed as a String.
    return DisplayTextOf(v, column >= 0 && column < int(fields_.size()) ? fields_[column].type : FieldType::String);
}

bool Field::Modified() const
{
    if (q_->current_ < 0 || q_->current_ >= int(q_->rows_.size())) return false;
    // The flag is set only by SetValue on Blob columns. A row whose flag vector is empty or short
    // reads as not modified.
    return q_->rows_[q_->current_].blobModified.value(index_, false);
}

void Field::SetValue(const QVariant& v) const
{
    // Writing outside Edit or Insert is refused. Any change therefore goes through Post or Cancel,
    // which know how to keep or undo it.
    if (q_->state_ != DataSetState::Edit && q_->state_ != DataSetState::Insert)
        throw Error(QStringLiteral("O conjunto de dados não está em modo de edição ou inserção"));
    // at() checks the index, so with no current row this throws before any value changes.
    Query::Row& row = q_->rows_.at(q_->current_);
    const QVariant novo = fromCaller(v, DataType());
    if (row.old.isEmpty()) row.old = row.values;  // the values as read, kept from the first change
    row.values.set(index_, novo);
    if (DataType() == FieldType::Blob) {
        // The flags grow to the row's column count on the first Blob write, for rows read from the
        // engine whose flag vector starts empty.
        row.blobModified.resize(row.values.size());
        row.blobModified[index_] = true;
    }
    // One cell changed: a grid repaints that cell instead of rescanning every row.
    if (q_->model_) q_->model_->CellChanged(q_->current_, index_);
}

// ---------------------------------------------------------------------------
// Query
// ---------------------------------------------------------------------------

Query::Query(const QString& databaseName) : DatabaseName(databaseName) {}

// The name is read from the database object when the Query is built. ResolveDatabase uses the name
// only after that object has gone.
Query::Query(Database* database) : DatabaseName(database ? database->DatabaseName() : QString()), db_(database) {}

Query::~Query()
{
    // Detach is called only while the database still exists. A Query that outlives its database
    // must not touch it.
    if (db_ && Database::IsAlive(db_)) db_->Detach(this);
}

Database* Query::ResolveDatabase() const
{
    // The database given at construction, if it still exists, takes precedence over a lookup by
    // name.
    if (db_ && Database::IsAlive(db_)) return db_;
    if (Database* d = Database::Find(DatabaseName)) return d;
    throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(DatabaseName));
}

void Query::SQLClear()
{
    // Changing the SQL closes the dataset and marks the parameters for re-parsing on the next use.
    Close();
    sql_.clear();
    paramsParsed_ = false;
}

void Query::SQLAdd(const QString& line)
{
    Close();
    sql_ << line;
    paramsParsed_ = false;
}

void Query::SetSQL(const QString& text)
{
    Close();
    // "\r\n" line ends are accepted as well as "\n".
    sql_ = text.split(u'\n');
    for (QString& l : sql_)
        if (l.endsWith(u'\r')) l.chop(1);
    // An empty text gives no lines at all rather than one empty line.
    if (text.isEmpty()) sql_.clear();
    paramsParsed_ = false;
}

void Query::SetSQL(const QStringList& lines)
{
    Close();
    sql_ = lines;
    paramsParsed_ = false;
}

QString Query::SQLText() const { return sql_.join(u'\n'); }

void Query::ensureParams()
{
    // The parameters are parsed lazily, on the first access after the SQL changes.
    if (paramsParsed_) return;
    // The names of a text, found once: the runs build the same few statements
    // again for every item.
    thread_local QHash<QString, QStringList> nomes;
    const QString texto = SQLText();
    auto achados = nomes.constFind(texto);
    if (achados == nomes.constEnd()) {
        // The name cache is per thread, keyed by the whole SQL text, and emptied all at once at
        // 512 texts.
        if (nomes.size() >= 512) nomes.clear();
        achados = nomes.insert(texto, ParseParameters(texto).occurrences);
    }
    std::vector<Param> fresh;
    for (const QString& name : achados.value()) {
        const auto same = [&](const Param& p) { return p.Name().compare(name, Qt::CaseInsensitive) == 0; };
        // A name that occurs more than once becomes one parameter. The comparison ignores case,
        // and the spelling of the first occurrence is kept.
        if (std::any_of(fresh.begin(), fresh.end(), same)) continue;
        Param p(name);
        // Names that remain keep their values.
        if (auto old = std::find_if(params_.begin(), params_.end(), same); old != params_.end())
            p.SetValue(old->Value());
        fresh.push_back(p);
    }
    // Parameters that are no longer in the text are dropped, along with their values.
    params_ = std::move(fresh);
    paramsParsed_ = true;
}

Param& Query::ParamByName(const QString& name)
{
    // Lookups ignore case, and an unknown name is an error rather than a new parameter.
    ensureParams();
    for (Param& p : params_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) return p;
    throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

int Query::ParamCount()
{
    ensureParams();
    return int(params_.size());
}

Param& Query::Params(int index)
{
    ensureParams();
    if (index < 0 || index >= int(params_.size()))
        throw Error(QStringLiteral("Índice de parâmetro fora dos limites: %1").arg(index));
    return params_[index];
}

void Query::AddFieldDef(const QString& name, FieldType type) { defs_.push_back(FieldDef{name, type}); }

void Query::ClearFieldDefs() { defs_.clear(); }

QVariant Query::paramValue(const QString& name, const Row* row) const
{
    if (row) {
        // When a row is being written, "OLD_X" binds field X as it was read. That is the current
        // value if the row has not changed, so a WHERE clause can find the stored row after its
        // key has been edited.
        if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            const int i = fieldIndex(name.mid(4));
            if (i >= 0) return (row->old.isEmpty() ? row->values : row->old).value(i);
        }
        const int i = fieldIndex(name);
        // A plain name that matches a field binds the row's current value. A field name therefore
        // shadows a parameter of the same name while a row is being applied.
        if (i >= 0) return row->values.value(i);
    }
    // Without a row, or when no field matches, a parameter is used. An unknown name binds NULL.
    for (const Param& p : params_)
        if (p.Name().compare(name, Qt::CaseInsensitive) == 0) return p.Value();
    return QVariant();
}

void Query::runStatements(const QString& oracleSql, const Row* row, bool wantRows)
{
    // The database and its connection are checked before anything runs, and the parameters are
    // parsed before the statements bind them.
    Database* db = ResolveDatabase();
    db->checkConnected();
    ensureParams();
    auto valueOf = [&](const QString& name) { return paramValue(name, row); };
    const bool sqlite = db->dialect().engine() == Engine::SQLite;
    bool gotRows = false;
    // A copy: a statement of the text may change what the cache holds.
    const std::vector<Statement> statements = db->translated(oracleSql);
    for (const Statement& st : statements) {
        if (st.commit) {
            // A commit marker in the translated text commits the connection at that point, between
            // the statements around it.
            db->Commit();
            continue;
        }
        detail::Cursor cursor(*db, st.sql, valueOf);
        QSqlQuery& q = cursor.query();
        // Each statement overwrites the count, so after a run it holds the rows affected by the
        // last statement that ran.
        rowsAffected_ = q.numRowsAffected();
        // Statements that return nothing leave rows_ alone. When more than one SELECT runs, the
        // last one's rows are the ones kept.
        if (!wantRows || !q.isSelect()) continue;

        // Column types: SQLite's declared types, else the driver's.
        const QSqlRecord rec = q.record();
        std::vector<FieldDef> fields;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite && q.result()) {
            const QVariant h = q.result()->handle();
            // Qt's SQLite driver returns the statement as a sqlite3_stmt* inside the handle
            // variant. This gives access to the declared types of the columns.
            if (h.isValid() && h.data()) stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
        }
        for (int c = 0; c < rec.count(); ++c) {
            FieldType t = FieldType::Unknown;
            if (sqlite) {
                const char* decl = stmt ? sqlite3_column_decltype(stmt, c) : nullptr;
                // An expression column has no declared type, so it comes out Unknown and is typed
                // later from its values.
                t = decl ? typeFromDecl(QString::fromUtf8(decl)) : FieldType::Unknown;
            } else {
                t = typeFromQt(rec.field(c));
            }
            fields.push_back(FieldDef{rec.fieldName(c), t});
        }
        // The rows as the engine gives them (only what is not NULL), then each
        // value in its column's form: one copy of the values at any time.
        // Texts that repeat down a column (codes, dates, the same payee) share one
        // copy; a column of mostly distinct texts stops being pooled.
        constexpr qsizetype kTextosPorColuna = 2048;
        // Each column has its own pool. QString is implicitly shared, so equal texts taken from
        // the pool share a single buffer.
        std::vector<QSet<QString>> textos(rec.count());
        std::vector<Row> read;
        while (q.next()) {
            Row r;
            r.values = Values(rec.count());
            for (int c = 0; c < rec.count(); ++c) {
                QVariant v = q.value(c);
                if (v.typeId() == QMetaType::QString && !v.isNull()) {
                    QSet<QString>& pool = textos[c];
                    const QString texto = v.toString();
                    // Once a column's pool holds 2048 texts, new texts are no longer added, but
                    // texts already pooled are still shared.
                    if (const auto it = pool.constFind(texto); it != pool.constEnd())
                        v = *it;
                    else if (pool.size() < kTextosPorColuna)
                        pool.insert(texto);
                }
                r.values.set(c, std::move(v));
            }
            read.push_back(std::move(r));
        }
        // Types are inferred from the raw values before normalisation, because that step needs a
        // known type.
        for (int c = 0; c < int(fields.size()); ++c)
            if (fields[c].type == FieldType::Unknown) fields[c].type = typeFromValues(read, c);
        // Defined columns the statement does not return.
        const int returned = int(fields.size());
        // Columns added by AddFieldDef that the statement does not return are added after the
        // returned ones, and read as NULL in every row.
        for (const FieldDef& d : defs_) {
            const bool present = std::any_of(fields.begin(), fields.end(), [&](const FieldDef& f) {
                return f.name.compare(d.name, Qt::CaseInsensitive) == 0;
            });
            if (!present) fields.push_back(d);
        }
        for (Row& r : read) {
            // Values are normalised only in returned columns. Added columns have no entries to
            // convert.
            r.values.resize(int(fields.size()));
            r.values.forEach([&](int c, QVariant& v) {
                if (c < returned) v = normalise(v, fields[c].type);
            });
            // old and blobModified stay empty (the values as read, nothing changed)
            // until a value changes.
        }
        // The old rows and columns are replaced only after the whole result has been read. A
        // failure while reading leaves them as they were.
        rows_ = std::move(read);
        fields_ = std::move(fields);
        // The name index is rebuilt on the next field lookup.
        indexedCount_ = -1;
        gotRows = true;
    }
    // A call that wanted rows but ran no SELECT is an error, even if every statement succeeded.
    if (wantRows && !gotRows)
        throw DatabaseError(QStringLiteral("A instrução não retornou um conjunto de registros"), oracleSql);
}

void Query::Open()
{
    // Calling Open on an open query does nothing. The query must be closed, or its SQL changed,
    // before it runs again.
    if (Active()) return;
    // Blank SQL with defined columns opens an empty in-memory dataset of those columns, which
    // Append and Insert can fill.
    if (sql_.join(QString()).trimmed().isEmpty() && !defs_.empty()) {
        fields_ = defs_;
        indexedCount_ = -1;
        rows_.clear();
    } else {
        runStatements(SQLText(), nullptr, true);
        // The query is attached to its database only after the statements succeed, and the
        // database it resolved is kept from then on.
        ResolveDatabase()->Attach(this);
        if (db_ == nullptr) db_ = ResolveDatabase();
    }
    committedRows_.clear();
    snapshotTaken_ = false;
    state_ = DataSetState::Browse;
    insertedAt_ = -1;
    // The cursor starts on the first visible row, with bof set. If there are no rows, eof is set
    // too.
    current_ = nextVisible(-1, +1);
    bof_ = true;
    eof_ = current_ < 0;
    notifyModelReset();
}

void Query::Close()
{
    if (state_ == DataSetState::Inactive) return;
    state_ = DataSetState::Inactive;
    // Closing also drops the filter, so reopening shows every row.
    filter_.clear();
    fields_.clear();
    indexedCount_ = -1;
    rows_.clear();
    committedRows_.clear();
    snapshotTaken_ = false;
    current_ = -1;
    eof_ = bof_ = true;
    insertedAt_ = -1;
    notifyModelReset();
}

void Query::ExecSQL()
{
    // Runs the statements without asking for rows. The rows already held, the state and the cursor
    // are left as they were.
    runStatements(SQLText(), nullptr, false);
}

// --- navigation --------------------------------------------------------------

int Query::nextVisible(int from, int step) const
{
    // The search starts one step past from, so from = -1 with step +1 starts at row 0, and from =
    // size with step -1 starts at the last row. It returns -1 when no visible row is found.
    for (int i = from + step; i >= 0 && i < int(rows_.size()); i += step)
        if (visible(i)) return i;
    return -1;
}

// RecNo is read once per row by loops over the whole buffer: the counts are
// kept until the rows change (every change of the rows notifies the model).
int Query::visibleIndex(int rowIndex) const
{
    // The counts are rebuilt when rowsVersion_ has moved or the buffer size differs.
    // visibleCounts_[i] is the number of visible rows up to and including i: for rows that are
    // visible, hidden, visible, the counts are 1, 1, 2.
    if (visibleCountsVersion_ != rowsVersion_ || visibleCounts_.size() != rows_.size()) {
        visibleCounts_.resize(rows_.size());
        int n = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (visible(int(i))) ++n;
            visibleCounts_[i] = n;
        }
        visibleCountsVersion_ = rowsVersion_;
    }
    if (rowIndex < 0 || visibleCounts_.empty()) return 0;
    // An index past the end is clamped to the last count.
    return visibleCounts_[std::min<std::size_t>(rowIndex, visibleCounts_.size() - 1)];
}

std::vector<int> Query::visibleRows() const
{
    // These are buffer indices in ascending order. The model maps grid rows to them and relies on
    // that order for its binary search.
    std::vector<int> out;
    for (int i = 0; i < int(rows_.size()); ++i)
        if (visible(i)) out.push_back(i);
    return out;
}

void Query::moveTo(int rowIndex)
{
    // Moving onto a real row clears both end flags.
    current_ = rowIndex;
    bof_ = eof_ = false;
}

void Query::checkBrowseOrEdit(const char* op) const
{
    // Only a closed dataset is refused. Browse, Edit and Insert all pass.
    if (state_ == DataSetState::Inactive)
        throw Error(QStringLiteral("Operação não permitida em um conjunto de dados fechado (%1)").arg(QLatin1String(op)));
}

void Query::postIfEditing()
{
    // Navigation and filtering post a pending edit first, so leaving a row never silently loses
    // its changes.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
}

void Query::First()
{
    checkBrowseOrEdit("First");
    postIfEditing();
    current_ = nextVisible(-1, +1);
    // bof is set after First even when there are rows, so a Prior that follows does nothing.
    bof_ = true;
    eof_ = current_ < 0;
}

void Query::Last()
{
    checkBrowseOrEdit("Last");
    postIfEditing();
    current_ = nextVisible(int(rows_.size()), -1);
    // eof is set after Last, so a Next that follows does nothing.
    eof_ = true;
    bof_ = current_ < 0;
}

void Query::Next()
{
    checkBrowseOrEdit("Next");
    postIfEditing();
    // At the last visible row, Next sets eof without moving, so a "while not eof" loop visits
    // every row once.
    if (eof_) return;
    bof_ = false;
    const int n = nextVisible(current_, +1);
    if (n < 0)
        eof_ = true;  // stays on the last row
    else
        current_ = n;
}

void Query::Prior()
{
    checkBrowseOrEdit("Prior");
    postIfEditing();
    // At the first visible row, Prior sets bof without moving.
    if (bof_) return;
    eof_ = false;
    const int p = nextVisible(current_, -1);
    if (p < 0)
        bof_ = true;
    else
        current_ = p;
}

// Read on every field access of the layouts: stop at the first visible row
// rather than count them all.
bool Query::IsEmpty() const
{
    // Without a filter, any row not marked deleted means the dataset is not empty, with no need to
    // build the counts.
    if (!filter_.empty()) return RecordCount() == 0;
    for (const Row& r : rows_)
        if (r.status != UpdateStatus::Deleted) return false;
    return true;
}

int Query::RecordCount() const
{
    if (rows_.empty()) return 0;
    // The count of the last buffer row is the number of visible rows in the whole buffer.
    return visibleIndex(int(rows_.size()) - 1);
}

bool Query::visible(int i) const
{
    const Row& r = rows_[i];
    if (r.status == UpdateStatus::Deleted) return false;
    // Deleted rows are always hidden. Inserted rows are always shown, even if they do not match
    // the filter, so a new row stays on screen while it is edited.
    if (filter_.empty() || r.status == UpdateStatus::Inserted) return true;
    for (const auto& [col, value] : filter_) {
        const QVariant& v = r.values.at(col);
        // As SQL's "=": NULL equals nothing.
        if (isNullValue(v) || isNullValue(value)) return false;
        // Values of the same type use QVariant equality. Mixed types, such as int against double
        // or a date against text, use sameValue. A row must match every pair.
        if (v.typeId() == value.typeId() ? !(v == value) : !sameValue(v, value)) return false;
    }
    return true;
}

void Query::SetFilter(const std::vector<std::pair<QString, QVariant>>& equals)
{
    checkBrowseOrEdit("SetFilter");
    postIfEditing();
    // Each name is resolved to a column index now, so the filter follows the column position and
    // an unknown name throws.
    filter_.clear();
    for (const auto& [name, value] : equals) filter_.emplace_back(FieldByName(name).Index(), value);
    current_ = nextVisible(-1, +1);
    bof_ = true;
    eof_ = current_ < 0;
    notifyModelReset();
}

int Query::RecNo() const
{
    // This is the 1-based position among the visible rows, and 0 when there is no current row.
    if (current_ < 0 || IsEmpty()) return 0;
    return visibleIndex(current_);
}

bool Query::Locate(const QString& fieldName, const QVariant& value)
{
    checkBrowseOrEdit("Locate");
    postIfEditing();
    const int col = FieldByName(fieldName).Index();
    // The scan starts from the first visible row, not from the current one. If nothing matches,
    // the cursor stays where it was and the result is false.
    for (int i = nextVisible(-1, +1); i >= 0; i = nextVisible(i, +1)) {
        if (sameValue(rows_[i].values.at(col), value)) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

// --- fields ------------------------------------------------------------------

// Looked up on every field read of a run (dozens per item), so by hash: names
// written as literals by their address, any other by its upper-case form. The
// first column of a name wins, as with a scan.
int Query::fieldIndex(const QString& name) const
{
    // The name index is rebuilt whenever the column count differs from the one it was built for.
    // Open and runStatements set that count to -1 to force a rebuild.
    if (indexedCount_ != qsizetype(fields_.size())) {
        byName_.clear();
        byLiteral_.clear();
        // The loop runs from the last column to the first, so a lower index overwrites a higher
        // one with the same name.
        for (int i = int(fields_.size()) - 1; i >= 0; --i) byName_.insert(fields_[i].name.toUpper(), i);
        indexedCount_ = qsizetype(fields_.size());
    }
    // A string whose data has no allocated header, as QStringLiteral strings have, keeps the same
    // address for its whole life. Its address and length can then key a cache that skips
    // upper-casing.
    const bool literal = const_cast<QString&>(name).data_ptr().d_ptr() == nullptr && !name.isEmpty();
    const auto key = std::make_pair(static_cast<const void*>(name.constData()), name.size());
    if (literal) {
        const auto it = byLiteral_.find(key);
        if (it != byLiteral_.end()) return it->second;
    }
    // Most names are written in upper case already: looked up as they are.
    bool comoEsta = !name.isEmpty() && name.front() != u' ' && name.back() != u' ';
    // A name of ASCII characters with no lower-case letters and no blanks at either end is looked
    // up as given. Any other name, such as "valor" or one with accented letters, is trimmed and
    // upper-cased first.
    for (qsizetype k = 0; comoEsta && k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        comoEsta = c < 128 && !(c >= u'a' && c <= u'z');
    }
    const int i = byName_.value(comoEsta ? name : name.trimmed().toUpper(), -1);
    // Misses are cached too, as -1. byLiteral_ is cleared together with byName_ when the columns
    // change.
    if (literal) byLiteral_.emplace(key, i);
    return i;
}

Field Query::Fields(int index)
{
    // A bad index throws, so a Field made here always refers to an existing column.
    if (index < 0 || index >= int(fields_.size()))
        throw Error(QStringLiteral("Índice de campo fora dos limites: %1").arg(index));
    return Field(this, index);
}

Field Query::FieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return Field(this, i);
}

std::optional<Field> Query::FindField(const QString& name)
{
    // Like FieldByName, but a missing name gives nullopt instead of throwing.
    const int i = fieldIndex(name);
    if (i < 0) return std::nullopt;
    return Field(this, i);
}

QStringList Query::FieldNames() const
{
    QStringList out;
    for (const auto& f : fields_) out << f.name;
    return out;
}

// --- editing -----------------------------------------------------------------

void Query::Edit()
{
    checkBrowseOrEdit("Edit");
    // A second Edit, or Edit during Insert, does nothing, so editBackup_ still holds the row from
    // before the first change.
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
    if (IsEmpty() || current_ < 0) {
        Insert();  // as Delphi does on an empty dataset
        return;
    }
    // The full row, including its status and old values, is saved so that Cancel and takeSnapshot
    // can put it back exactly.
    editBackup_ = rows_[current_];
    state_ = DataSetState::Edit;
}

void Query::Insert()
{
    checkBrowseOrEdit("Insert");
    postIfEditing();
    Row r;
    r.values = Values(int(fields_.size()));
    r.blobModified = QVector<bool>(int(fields_.size()), false);
    r.status = UpdateStatus::Inserted;
    // The new row goes in at the current row's index, pushing the current row down. With no
    // current row it goes at the end.
    const int at = current_ >= 0 ? current_ : int(rows_.size());
    rows_.insert(rows_.begin() + at, r);
    insertedAt_ = at;
    moveTo(at);
    state_ = DataSetState::Insert;
    notifyModelReset();
}

void Query::Append()
{
    checkBrowseOrEdit("Append");
    postIfEditing();
    Row r;
    r.values = Values(int(fields_.size()));
    r.blobModified = QVector<bool>(int(fields_.size()), false);
    r.status = UpdateStatus::Inserted;
    // The row always goes at the end, whatever the cursor position.
    rows_.push_back(r);
    insertedAt_ = int(rows_.size()) - 1;
    moveTo(insertedAt_);
    state_ = DataSetState::Insert;
    notifyModelReset();
}

// CancelUpdates returns to the buffer as it was before the first pending change;
// `before` is the current row as it was before the change being posted.
void Query::takeSnapshot(const Row* before)
{
    // Only the first change after an apply or a cancel takes a snapshot. Later changes pile up on
    // top of it.
    if (snapshotTaken_) return;
    // The buffer already holds the change being posted, so the snapshot removes the row being
    // inserted, or puts back the edited row as it was before the edit.
    committedRows_ = rows_;
    if (state_ == DataSetState::Insert && insertedAt_ >= 0)
        committedRows_.erase(committedRows_.begin() + insertedAt_);
    else if (before && current_ >= 0)
        committedRows_[current_] = *before;
    snapshotTaken_ = true;
}

void Query::Post()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
    // at() checks the index, so a state of Edit or Insert with no valid current row throws here.
    Row& row = rows_.at(current_);
    if (state_ == DataSetState::Edit) {
        if (CachedUpdates) {
            takeSnapshot(&editBackup_);
            // A row that was already Modified or Inserted keeps its status. An edit to an
            // unapplied insert is applied later as an insert.
            if (row.status == UpdateStatus::Unmodified) row.status = UpdateStatus::Modified;
        } else {
            if (!ModifySQL.isEmpty()) applyRow(ModifySQL, row);  // raises: stays in Edit
            // Without cached updates the row has just been written, so its old values are cleared
            // and the next OLD_ parameters bind the values now stored.
            row.old = Values();
            row.status = UpdateStatus::Unmodified;
        }
    } else {
        if (CachedUpdates) {
            // With cached updates, old is left as it is, so ApplyUpdates can still bind the values
            // as they were first read.
            takeSnapshot(nullptr);
            row.status = UpdateStatus::Inserted;
        } else {
            if (!InsertSQL.isEmpty()) applyRow(InsertSQL, row);  // raises: stays in Insert
            row.old = Values();
            row.status = UpdateStatus::Unmodified;
        }
    }
    state_ = DataSetState::Browse;
    insertedAt_ = -1;
    notifyModelReset();
}

void Query::Cancel()
{
    if (state_ == DataSetState::Edit) {
        // Restoring the backup also restores the row's old values and status.
        rows_.at(current_) = editBackup_;
    } else if (state_ == DataSetState::Insert) {
        rows_.erase(rows_.begin() + insertedAt_);
        int at = insertedAt_;
        // The cursor moves to the row that took the removed row's place, or to the next visible
        // row. If there is none, it moves to the last visible row. It has no position when the
        // buffer has no visible rows.
        if (at >= int(rows_.size()) || rows_[at].status == UpdateStatus::Deleted) at = nextVisible(at, +1);
        if (at < 0) at = nextVisible(int(rows_.size()), -1);
        current_ = at;
        eof_ = bof_ = current_ < 0;
    } else {
        return;
    }
    state_ = DataSetState::Browse;
    insertedAt_ = -1;
    notifyModelReset();
}

void Query::Delete()
{
    checkBrowseOrEdit("Delete");
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (state_ == DataSetState::Edit) {
        rows_.at(current_) = editBackup_;  // Delphi deletes the row as it was
        state_ = DataSetState::Browse;
    }
    // Deleting needs a current row. On an empty dataset it throws rather than doing nothing.
    if (IsEmpty() || current_ < 0)
        throw Error(QStringLiteral("Não é possível executar esta operação em um conjunto de dados vazio"));
    const int at = current_;
    if (CachedUpdates) {
        takeSnapshot(nullptr);
        // An inserted row that was never applied is removed at once, since there is nothing to
        // delete in the database. Other rows stay, marked Deleted, until they are applied.
        if (rows_[at].status == UpdateStatus::Inserted)
            rows_.erase(rows_.begin() + at);
        else
            rows_[at].status = UpdateStatus::Deleted;
    } else {
        if (!DeleteSQL.isEmpty()) applyRow(DeleteSQL, rows_[at]);
        rows_.erase(rows_.begin() + at);
    }
    // The cursor goes to the row that followed, or to the new last row.
    const int size = int(rows_.size());
    int next = -1;
    // Deleting row 1 of three leaves row 2 at index 1, which becomes current. Deleting the last
    // row leaves at == size, so the cursor moves back to the new last visible row.
    if (at < size) next = rows_[at].status != UpdateStatus::Deleted ? at : nextVisible(at, +1);
    if (next < 0) next = nextVisible(std::min(at, size), -1);
    current_ = next;
    bof_ = eof_ = current_ < 0;
    notifyModelReset();
}

// --- cached updates ----------------------------------------------------------

void Query::applyRow(const QStringList& sql, const Row& row)
{
    // The row is passed along, so field names and OLD_ names in the statements bind that row's
    // values.
    runStatements(sql.join(u'\n'), &row, false);
}

void Query::ApplyUpdates()
{
    checkBrowseOrEdit("ApplyUpdates");
    if (!CachedUpdates)
        throw Error(QStringLiteral("Atualizações em cache não estão habilitadas"));
    postIfEditing();
    // Any pending edit is posted first, so it is included. If nothing is pending, no transaction
    // or savepoint is opened.
    if (!UpdatesPending()) return;
    Database* db = ResolveDatabase();
    db->checkConnected();
    // Our own transaction when none is open; inside someone else's, a savepoint,
    // so a failure undoes only what this call wrote.
    const bool own = !db->InTransaction();
    static const QString savepoint = QStringLiteral("kovra_apply_updates");
    if (own)
        db->StartTransaction();
    else
        db->Execute(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        // Rows are applied in buffer order. Their statuses are not cleared here: CommitUpdates
        // does that once the caller is satisfied.
        for (const Row& r : rows_) {
            const QStringList* sql = nullptr;
            switch (r.status) {
            case UpdateStatus::Unmodified:
                continue;
            case UpdateStatus::Modified:
                sql = &ModifySQL;
                break;
            case UpdateStatus::Inserted:
                sql = &InsertSQL;
                break;
            case UpdateStatus::Deleted:
                sql = &DeleteSQL;
                break;
            }
            // A pending row with no SQL for its kind of change fails the whole apply. Because this
            // is inside the try, what was already written is undone.
            if (sql->join(QString()).trimmed().isEmpty())
                throw DatabaseError(QStringLiteral("Não há instrução SQL para aplicar as alterações do registro"));
            applyRow(*sql, r);
        }
    } catch (const Error& e) {
        try {
            if (own)
                db->Rollback();
            else
                db->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        } catch (const Error&) {
            // the original failure is the one to report
        }
        // Every failure reaches the caller as a DatabaseError. Other errors are rewrapped with
        // their message and detail.
        if (dynamic_cast<const DatabaseError*>(&e)) throw;
        throw DatabaseError(e.Message(), e.Detail());
    }
    // The commit or release happens only after every row has been applied.
    if (own)
        db->Commit();
    else
        db->Execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
}

void Query::CommitUpdates()
{
    postIfEditing();
    // Deleted rows leave the buffer for good. All remaining rows become unchanged, and the
    // snapshot is dropped, so CancelUpdates can no longer return to it.
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [](const Row& r) { return r.status == UpdateStatus::Deleted; }),
                rows_.end());
    for (Row& r : rows_) {
        r.status = UpdateStatus::Unmodified;
        r.old = Values();
        std::fill(r.blobModified.begin(), r.blobModified.end(), false);
    }
    committedRows_.clear();
    snapshotTaken_ = false;
    // If removed rows leave the cursor past the end, it moves to the last row. With no rows left
    // it has no position and eof is set.
    if (current_ >= int(rows_.size())) current_ = int(rows_.size()) - 1;
    eof_ = eof_ || current_ < 0;
    notifyModelReset();
}

void Query::CancelUpdates()
{
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Cancel();
    // Without a snapshot there are no cached changes to undo. Only the pending edit was cancelled.
    if (!snapshotTaken_) return;
    rows_ = committedRows_;
    committedRows_.clear();
    snapshotTaken_ = false;
    current_ = nextVisible(-1, +1);
    bof_ = true;
    eof_ = current_ < 0;
    notifyModelReset();
}

bool Query::UpdatesPending() const
{
    // A row being inserted is not pending until it is posted.
    for (int i = 0; i < int(rows_.size()); ++i) {
        // The row being inserted is skipped because its status is already Inserted before any
        // Post.
        if (state_ == DataSetState::Insert && i == insertedAt_) continue;
        if (rows_[i].status != UpdateStatus::Unmodified) return true;
    }
    return false;
}

UpdateStatus Query::RowStatus() const
{
    // With no current row the status is reported as Unmodified.
    if (current_ < 0 || current_ >= int(rows_.size())) return UpdateStatus::Unmodified;
    return rows_[current_].status;
}

// --- model -------------------------------------------------------------------

QAbstractTableModel* Query::Model()
{
    // The model is created on first use and owned by the query. Until then, changes notify no one.
    if (!model_) {
        model_ = std::make_unique<QueryModel>(this);
        model_->Reset();
    }
    return model_.get();
}

void Query::notifyModelReset()
{
    // Bumping the version makes visibleIndex rebuild its counts on the next read.
    ++rowsVersion_;
    if (model_) model_->Reset();
}

void QueryModel::CellChanged(int bufferRow, int column)
{
    // rows_ holds the buffer indices in ascending order, so a binary search finds the grid row. A
    // row not shown, or an unknown column, falls back to a full reset.
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), bufferRow);
    if (it == rows_.end() || *it != bufferRow || column >= columnCount()) {
        Reset();
        return;
    }
    const QModelIndex cell = index(int(it - rows_.begin()), column);
    emit dataChanged(cell, cell);
}

void QueryModel::Reset()
{
    beginResetModel();
    // The model keeps its own list of visible rows, taken at each reset. Between resets the grid
    // shows rows by the indices from the last reset.
    rows_ = q_->Active() ? q_->visibleRows() : std::vector<int>();
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !q_->Active() ? 0 : q_->FieldCount();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    // Indices past the list or past the columns give an empty value rather than an error.
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= q_->FieldCount()) return {};
    const int r = rows_[index.row()];
    if (r >= int(q_->rows_.size())) return {};
    const QVariant& v = q_->rows_[r].values.value(index.column());
    // The display role applies the field's display format. The edit role gives the raw value, with
    // NULL as an invalid QVariant.
    if (role == Qt::DisplayRole) return q_->displayText(v, index.column());
    if (role == Qt::EditRole) return isNullValue(v) ? QVariant() : v;
    return {};
}

QVariant QueryModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal)
        return section < q_->FieldCount() ? q_->DisplayLabel(q_->fields_[section].name) : QVariant();
    // Rows are numbered from 1 in the vertical header. The horizontal header shows each field's
    // label, or its name when no label is set.
    return section + 1;
}

}  // namespace kovra::db
