// Report definition, rows and the layout of a report into pages.
#include "kovrabank/report.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>

#include "kovrabank/db.h"
#include "kovrabank/text.h"
#include "qt_font.h"

namespace kovra::report {

// --- rows ------------------------------------------------------------------------

void Row::Set(const QString& field, const QVariant& value, const QString& text)
{
    const QString key = field.toUpper();
    if (!values_.contains(key))
        order_ << field;
    values_.insert(key, value);
    texts_.insert(key, text);
}

void Row::Set(const QString& field, const QVariant& value)
{
    Set(field, value, TextOf(value));
}

QVariant Row::Value(const QString& field) const
{
    return values_.value(field.toUpper());
}

QString Row::Text(const QString& field) const
{
    return texts_.value(field.toUpper());
}

bool Row::Has(const QString& field) const
{
    return values_.contains(field.toUpper());
}

QString TextOf(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    default:
        return value.toString();
    }
}

std::vector<Row> RowsOf(db::Query& query)
{
    std::vector<Row> rows;
    if (!query.Active())
        return rows;
    const QStringList names = query.FieldNames();
    for (query.First(); !query.Eof(); query.Next()) {
        Row row;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const db::Field f = query.Fields(i);
            row.Set(i < names.size() ? names.at(i) : f.FieldName(), f.Value(), f.DisplayText());
        }
        rows.push_back(std::move(row));
    }
    query.First();
    return rows;
}

// --- elements and columns ------------------------------------------------------------

Element Element::MakeText(const QRectF& rect, const QString& text, const Font& font, Qt::Alignment align)
{
    Element e;
    e.kind = Kind::Text;
    e.rect = rect;
    e.text = text;
    e.font = font;
    e.align = align;
    return e;
}

Element Element::MakeField(const QRectF& rect, const QString& field, const Font& font, Qt::Alignment align)
{
    Element e;
    e.kind = Kind::Field;
    e.rect = rect;
    e.field = field;
    e.font = font;
    e.align = align;
    return e;
}

Element Element::MakeComputed(const QRectF& rect, std::function<QString(const Row&)> compute,
                              const Font& font, Qt::Alignment align)
{
    Element e;
    e.kind = Kind::Computed;
    e.rect = rect;
    e.compute = std::move(compute);
    e.font = font;
    e.align = align;
    return e;
}

Element Element::MakePageInfo(const QRectF& rect, const QString& format, const Font& font,
                              Qt::Alignment align)
{
    Element e;
    e.kind = Kind::PageInfo;
    e.rect = rect;
    e.text = format;
    e.font = font;
    e.align = align;
    return e;
}

Element Element::MakeLine(double x, double y, double width)
{
    Element e;
    e.kind = Kind::Line;
    e.rect = QRectF(x, y, width, 0);
    return e;
}

Element Element::MakeImage(const QRectF& rect, const QImage& image)
{
    Element e;
    e.kind = Kind::Image;
    e.rect = rect;
    e.image = image;
    return e;
}

namespace {
// Blank kept between two columns, and above the text of a detail cell; cells are
// top-aligned so a wrapped neighbour keeps the first lines level.
constexpr double kColumnGap = 3;
constexpr double kCellTop = 0.7;
}  // namespace

void Report::addColumn(const QString& title, const Element& detail, double width, Qt::Alignment align)
{
    const double x = nextColumnX_;
    nextColumnX_ += width;
    ColumnHeader.height = std::max(ColumnHeader.height, ColumnHeaderHeight);
    Detail.height = std::max(Detail.height, DetailHeight);
    ColumnHeader.Add(Element::MakeText(QRectF(x, 0, width - kColumnGap, ColumnHeaderHeight), title,
                                       ColumnHeaderFont, align | Qt::AlignVCenter));
    Detail.Add(detail);
}

void Report::AddColumn(const QString& title, const QString& field, double width, Qt::Alignment align,
                       bool wordWrap)
{
    Element e = Element::MakeField(QRectF(nextColumnX_, kCellTop, width - kColumnGap, DetailHeight - kCellTop),
                                   field, DetailFont, align | Qt::AlignTop);
    e.wordWrap = wordWrap;
    addColumn(title, e, width, align);
}

void Report::AddColumn(const QString& title, std::function<QString(const Row&)> compute, double width,
                       Qt::Alignment align, bool wordWrap)
{
    Element e = Element::MakeComputed(QRectF(nextColumnX_, kCellTop, width - kColumnGap, DetailHeight - kCellTop),
                                      std::move(compute), DetailFont, align | Qt::AlignTop);
    e.wordWrap = wordWrap;
    addColumn(title, e, width, align);
}

// --- measuring -----------------------------------------------------------------------

namespace {

constexpr double kMeasureDpi = 1200.0;

}  // namespace

double WrappedHeight(const QString& text, const Font& font, double width)
{
    const double pt = font.pointSize > 0 ? font.pointSize : 9;
    const double lineMm = pt * 25.4 / 72.0 * 1.25;
    if (text.isEmpty())
        return lineMm;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // No font system without a GUI application: estimate from the text length.
        const double charMm = pt * 25.4 / 72.0 * 0.55;
        const int perLine = std::max(1, int(width / charMm));
        int lines = 0;
        for (const QString& part : text.split(QLatin1Char('\n')))
            lines += std::max(1, int((part.size() + perLine - 1) / perLine));
        return lines * lineMm;
    }
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = int(kMeasureDpi / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    const QFontMetricsF fm(QtFont(font), &device);
    const double widthPx = width * kMeasureDpi / 25.4;
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthPx, 1e7), Qt::TextWordWrap, text);
    return std::max(lineMm, r.height() * 25.4 / kMeasureDpi);
}

// --- layout --------------------------------------------------------------------------

namespace {

class Layout {
public:
    Layout(const Report& r, Document& doc) : r_(r), doc_(doc) {}

    void Run()
    {
        const std::vector<Row>& rows = r_.Rows;
        footerHeight_ = bandHeight(r_.PageFooter, nullptr);
        startPage(true, rows.empty() ? nullptr : &rows.front());
        std::vector<QString> keys(r_.Groups.size());
        const Row* previous = nullptr;
        for (const Row& row : rows) {
            // The outermost group whose key changed closes every inner group too.
            int changed = -1;
            for (size_t g = 0; g < r_.Groups.size(); ++g) {
                const QString k = r_.Groups[g].key ? r_.Groups[g].key(row) : QString();
                if (changed < 0 && (!previous || k != keys[g]))
                    changed = int(g);
                keys[g] = k;
            }
            if (changed >= 0) {
                if (previous)
                    for (int g = int(r_.Groups.size()) - 1; g >= changed; --g)
                        place(r_.Groups[size_t(g)].footer, previous);
                for (size_t g = size_t(changed); g < r_.Groups.size(); ++g)
                    place(r_.Groups[g].header, &row);
            }
            place(r_.Detail, &row);
            previous = &row;
        }
        if (previous)
            for (int g = int(r_.Groups.size()) - 1; g >= 0; --g)
                place(r_.Groups[size_t(g)].footer, previous);
        place(r_.Summary, previous);
        endPage(previous);
        resolvePageInfo();
    }

private:
    double bottomLimit() const
    {
        return r_.Page.size.height() - r_.Page.marginBottom - footerHeight_;
    }

    QString textOf(const Element& e, const Row* row) const
    {
        switch (e.kind) {
        case Element::Kind::Text:
        case Element::Kind::PageInfo:
            return e.text;
        case Element::Kind::Field:
            return row ? row->Text(e.field) : QString();
        case Element::Kind::Computed:
            return row && e.compute ? e.compute(*row) : QString();
        default:
            return {};
        }
    }

    double elementBottom(const Element& e, const Row* row) const
    {
        double h = e.rect.height();
        if (e.wordWrap)
            h = std::max(h, WrappedHeight(textOf(e, row), e.font, e.rect.width()));
        return e.rect.y() + h;
    }

    double bandHeight(const Band& band, const Row* row) const
    {
        double h = band.height;
        for (const Element& e : band.elements)
            if (e.wordWrap)
                h = std::max(h, elementBottom(e, row));
        return h;
    }

    void emitBand(const Band& band, const Row* row, double y)
    {
        Page& page = doc_.pages.back();
        const double x0 = r_.Page.marginLeft;
        for (const Element& e : band.elements) {
            Item it;
            it.font = e.font;
            it.align = e.align;
            it.wordWrap = e.wordWrap;
            QRectF rect = e.rect.translated(x0, y);
            switch (e.kind) {
            case Element::Kind::Line:
                it.kind = Item::Kind::Line;
                break;
            case Element::Kind::Box:
                it.kind = Item::Kind::Box;
                break;
            case Element::Kind::Image:
                it.kind = Item::Kind::Image;
                it.image = e.image;
                break;
            default:
                it.kind = Item::Kind::Text;
                it.text = textOf(e, row);
                if (e.wordWrap)
                    rect.setHeight(elementBottom(e, row) - e.rect.y());
                break;
            }
            it.rect = rect;
            if (e.kind == Element::Kind::PageInfo)
                pageInfo_.push_back({int(doc_.pages.size()) - 1, int(page.items.size())});
            page.items.push_back(it);
        }
    }

    void place(const Band& band, const Row* row)
    {
        if (band.Empty())
            return;
        const double h = bandHeight(band, row);
        // A band that does not fit goes to a new page, unless the page holds nothing
        // but its headers (a band taller than a page is then cut at the bottom).
        if (y_ + h > bottomLimit() && y_ > bodyTop_ + 1e-9) {
            endPage(row);
            startPage(false, row);
        }
        emitBand(band, row, y_);
        y_ += h;
    }

    void startPage(bool first, const Row* row)
    {
        doc_.pages.emplace_back();
        y_ = r_.Page.marginTop;
        auto header = [&](const Band& band) {
            if (band.Empty())
                return;
            emitBand(band, row, y_);
            y_ += bandHeight(band, row);
        };
        header(r_.PageHeader);
        if (first)
            header(r_.TitleBand);
        header(r_.ColumnHeader);
        bodyTop_ = y_;
    }

    void endPage(const Row* row)
    {
        if (r_.PageFooter.Empty())
            return;
        emitBand(r_.PageFooter, row, r_.Page.size.height() - r_.Page.marginBottom - footerHeight_);
    }

    void resolvePageInfo()
    {
        const int count = int(doc_.pages.size());
        for (const auto& [page, item] : pageInfo_) {
            Item& it = doc_.pages[size_t(page)].items[size_t(item)];
            // Either number may be left out of the format ("%1" alone is common).
            it.text = it.text.replace(QStringLiteral("%1"), QString::number(page + 1))
                          .replace(QStringLiteral("%2"), QString::number(count));
        }
    }

    const Report& r_;
    Document& doc_;
    double y_ = 0;
    double bodyTop_ = 0;
    double footerHeight_ = 0;
    std::vector<std::pair<int, int>> pageInfo_;
};

}  // namespace

Document Report::Build() const
{
    Document doc;
    doc.title = Title;
    doc.pageSize = Page.size;
    Layout(*this, doc).Run();
    return doc;
}

// --- page model text ---------------------------------------------------------------

QString Document::PageText(int page) const
{
    if (page < 0 || page >= int(pages.size()))
        return {};
    std::vector<const Item*> items;
    for (const Item& it : pages[size_t(page)].items)
        if (it.kind == Item::Kind::Text && !it.text.isEmpty())
            items.push_back(&it);
    std::stable_sort(items.begin(), items.end(), [](const Item* a, const Item* b) {
        if (std::abs(a->rect.y() - b->rect.y()) > 0.01)
            return a->rect.y() < b->rect.y();
        return a->rect.x() < b->rect.x();
    });
    QStringList lines;
    QStringList current;
    double y = -1;
    for (const Item* it : items) {
        if (!current.isEmpty() && std::abs(it->rect.y() - y) > 0.01) {
            lines << current.join(QStringLiteral(" | "));
            current.clear();
        }
        y = it->rect.y();
        current << it->text;
    }
    if (!current.isEmpty())
        lines << current.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n'));
}

QString Document::Text() const
{
    QStringList out;
    for (int i = 0; i < int(pages.size()); ++i)
        out << PageText(i);
    return out.join(QStringLiteral("\n\f\n"));
}

}  // namespace kovra::report
