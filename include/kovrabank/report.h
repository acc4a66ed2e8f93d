#pragma once
// A small banded page-report engine: a report definition (title, page header and
// footer, column headers, optional groups, detail rows, summary) is laid out into
// a page model, which is rendered with QPainter to a PDF file, a printer or a
// print preview. Where a finished report goes is decided by a settable sink, as
// texts go through the interaction service: a preview dialog on a real display, a
// PDF file on a headless platform, a recording sink in tests.

#include <QImage>
#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace kovra::db {
class Query;
}

namespace kovra::report {

// --- data -----------------------------------------------------------------------

// One record of the report: values and display texts by field name
// (case-insensitive).
class Row {
public:
    void Set(const QString& field, const QVariant& value, const QString& text);
    void Set(const QString& field, const QVariant& value);  // text derived from the value
    QVariant Value(const QString& field) const;
    QString Text(const QString& field) const;  // "" for a missing or null field
    bool Has(const QString& field) const;
    QStringList Fields() const { return order_; }

private:
    QMap<QString, QVariant> values_;
    QMap<QString, QString> texts_;
    QStringList order_;
};

// Every row of an open query, from its first row (display texts as a grid shows
// them). The query is left on its first row.
std::vector<Row> RowsOf(db::Query& query);

// The display text of a value given without a query: dates "dd/MM/yyyy", numbers
// in the regional form, text as it is, null as "".
QString TextOf(const QVariant& value);

// --- definition -------------------------------------------------------------------

struct Document;

struct Font {
    Font(double size = 9, bool isBold = false, bool isItalic = false, QString fontFamily = {})
        : pointSize(size), bold(isBold), italic(isItalic), family(std::move(fontFamily))
    {
    }
    double pointSize;
    bool bold;
    bool italic;
    QString family;  // empty: the application's default family
};

// One thing printed in a band. Positions in millimetres from the band's top-left
// corner (the left margin of the page).
struct Element {
    enum class Kind {
        Text,      // `text` as it is
        Field,     // the display text of `field` in the current row
        Computed,  // `compute` of the current row
        PageInfo,  // `text` with %1 = page number and %2 = page count
        Line,      // a horizontal line along the top of `rect`
        Box,       // a frame around `rect`
        Image      // `image` inside `rect`, keeping its proportions (nothing when null)
    };
    Kind kind = Kind::Text;
    QRectF rect;  // mm
    QString text;
    QString field;
    std::function<QString(const Row&)> compute;
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;  // wrap inside the width; the band grows to fit
    QImage image;

    static Element MakeText(const QRectF& rect, const QString& text, const Font& font = {},
                            Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    static Element MakeField(const QRectF& rect, const QString& field, const Font& font = {},
                             Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    static Element MakeComputed(const QRectF& rect, std::function<QString(const Row&)> compute,
                                const Font& font = {},
                                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    static Element MakePageInfo(const QRectF& rect, const QString& format, const Font& font = {},
                                Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
    static Element MakeLine(double x, double y, double width);
    static Element MakeImage(const QRectF& rect, const QImage& image);
};

struct Band {
    double height = 0;  // mm; the least height (wrapped text may make it taller)
    std::vector<Element> elements;
    bool Empty() const { return height <= 0 && elements.empty(); }
    Band& Add(const Element& e)
    {
        elements.push_back(e);
        return *this;
    }
};

struct Group {
    std::function<QString(const Row&)> key;  // a new group starts when the key changes
    Band header;
    Band footer;  // sees the group's last row
};

struct PageSetup {
    QSizeF size{210, 297};  // mm (A4 portrait)
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    double Width() const { return size.width() - marginLeft - marginRight; }  // printable
};

class Report {
public:
    QString Title;  // document name: preview window, PDF metadata, file name
    PageSetup Page;
    Band PageHeader;    // top of every page
    Band TitleBand;     // once, below the page header of the first page
    Band ColumnHeader;  // every page, above the details
    std::vector<Group> Groups;
    Band Detail;        // once per row
    Band Summary;       // once, after the last row
    Band PageFooter;    // bottom of every page

    std::vector<Row> Rows;
    void SetRows(std::vector<Row> rows) { Rows = std::move(rows); }
    void LoadRows(db::Query& query) { Rows = RowsOf(query); }

    // A column of the detail table, placed to the right of the last one: its title
    // in the column header band and its field (or computed text) in the detail band.
    // Both bands get at least the heights given.
    void AddColumn(const QString& title, const QString& field, double width,
                   Qt::Alignment align = Qt::AlignLeft, bool wordWrap = false);
    void AddColumn(const QString& title, std::function<QString(const Row&)> compute, double width,
                   Qt::Alignment align = Qt::AlignLeft, bool wordWrap = false);
    double ColumnHeaderHeight = 6;
    double DetailHeight = 5;
    Font ColumnHeaderFont{8, true};
    Font DetailFont{8};

    // Lays the report out into pages.
    Document Build() const;

private:
    void addColumn(const QString& title, const Element& detail, double width, Qt::Alignment align);
    double nextColumnX_ = 0;
};

// --- page model -------------------------------------------------------------------

struct Item {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;  // mm from the page's top-left corner
    QString text;
    Font font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    QImage image;
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    QString title;
    QSizeF pageSize{210, 297};  // mm
    std::vector<Page> pages;

    int PageCount() const { return int(pages.size()); }
    // Texts of one page in reading order (top to bottom, left to right), one line
    // per row of items, items separated by " | ". For tests and text output.
    QString PageText(int page) const;
    QString Text() const;  // every page, separated by a form feed line
};

// Height in mm that `text` takes in `width` mm with `font` when wrapped.
double WrappedHeight(const QString& text, const Font& font, double width);

// --- rendering ---------------------------------------------------------------------

// Draws every page on a paged device (QPdfWriter, QPrinter). The device's page
// size is set from the document; its margins are set to zero.
void Render(const Document& doc, QPagedPaintDevice& device);
// Draws one page with an active painter whose device's top-left corner is the
// page's (millimetres from the device's resolution).
void DrawPage(const Document& doc, int page, QPainter& painter);
// One page as a picture at `dpi` dots per inch, on white.
QImage PageImage(const Document& doc, int page, int dpi = 96);
// Writes the document as a PDF file. Raises kovra::Error when it cannot.
void WritePdf(const Document& doc, const QString& path);

// --- output -----------------------------------------------------------------------

enum class Destination { Preview, Printer };

class Sink {
public:
    virtual ~Sink() = default;
    // Shows or prints a finished report; `parent` may be null.
    virtual void Deliver(const Document& doc, Destination destination, QWidget* parent) = 0;
};

// The built-in sink. On a real display: a print preview dialog (Preview) or the
// print dialog (Printer). On a headless platform ("offscreen", "minimal") or
// without a QApplication: a PDF file in the folder named by the environment
// variable KOVRA_RELATORIOS, else the temporary folder; OnFileWritten is told the
// path of every file written.
class DefaultSink : public Sink {
public:
    void Deliver(const Document& doc, Destination destination, QWidget* parent) override;
    std::function<void(const QString& path)> OnFileWritten;
    QString LastFile() const { return lastFile_; }
    static bool Headless();
    static QString Folder();

private:
    QString lastFile_;
};

// PDF files in a given folder (created when missing), one per report.
class PdfFolderSink : public Sink {
public:
    explicit PdfFolderSink(QString folder) : folder_(std::move(folder)) {}
    void Deliver(const Document& doc, Destination destination, QWidget* parent) override;
    std::function<void(const QString& path)> OnFileWritten;
    QStringList Files() const { return files_; }

private:
    QString folder_;
    QStringList files_;
};

// Keeps what was delivered (tests).
class RecordingSink : public Sink {
public:
    void Deliver(const Document& doc, Destination destination, QWidget* parent) override;
    std::vector<Document> documents;
    std::vector<Destination> destinations;
};

// A file name for a report in `folder` that does not exist yet:
// <title without accents and blanks>-<yyyyMMdd-HHmmss>[-n].pdf
QString NewPdfPath(const QString& folder, const QString& title);

DefaultSink& Default();
// The sink in use (never null; the default until another is set). The caller
// keeps ownership; nullptr restores the default.
Sink& CurrentSink();
void SetCurrentSink(Sink* sink);

class ScopedSink {
public:
    explicit ScopedSink(Sink* sink);
    ~ScopedSink();

private:
    Sink* previous_;
};

// Builds `report` and delivers it through the current sink.
void Preview(const Report& report, QWidget* parent = nullptr);
void Print(const Report& report, QWidget* parent = nullptr);

}  // namespace kovra::report
