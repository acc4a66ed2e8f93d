// Drawing the page model with QPainter, and where finished reports go.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/report.h"
#include "kovrabank/text.h"
#include "qt_font.h"

namespace kovra::report {

namespace {

QPageLayout pageLayoutOf(const Document& doc)
{
    const QSizeF size = doc.pageSize;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void DrawPage(const Document& doc, int page, QPainter& p)
{
    if (page < 0 || page >= doc.PageCount() || !p.device())
        return;
    QPaintDevice& device = *p.device();
    const double sx = device.logicalDpiX() / 25.4;
    const double sy = device.logicalDpiY() / 25.4;
    auto px = [&](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * sx);  // 0.2 mm
    for (const Item& it : doc.pages[size_t(page)].items) {
        const QRectF r = px(it.rect);
        switch (it.kind) {
        case Item::Kind::Line:
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.topRight());
            break;
        case Item::Kind::Box:
            p.setPen(pen);
            p.drawRect(r);
            break;
        case Item::Kind::Image: {
            if (it.image.isNull())
                break;
            // Scaled into its place, proportions kept, at the top left of it.
            QSizeF tamanho = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(r.topLeft(), tamanho), it.image);
            break;
        }
        case Item::Kind::Text: {
            if (it.text.isEmpty())
                break;
            p.setPen(Qt::black);
            p.setFont(QtFont(it.font));
            if (it.wordWrap) {
                p.drawText(r, int(it.align) | Qt::TextWordWrap, it.text);
            } else {
                // One line: what does not fit is cut with an ellipsis, never drawn
                // over the next column.
                const QFontMetricsF fm(p.font(), &device);
                const QString shown = fm.elidedText(it.text, Qt::ElideRight, r.width() + 1);
                p.drawText(r, int(it.align) | Qt::TextSingleLine, shown);
            }
            break;
        }
        }
    }
}

void Render(const Document& doc, QPagedPaintDevice& device)
{
    if (auto* printer = dynamic_cast<QPrinter*>(&device))
        printer->setFullPage(true);
    device.setPageLayout(pageLayoutOf(doc));
    QPainter p;
    if (!p.begin(&device))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão do relatório."), doc.title);
    for (int i = 0; i < doc.PageCount(); ++i) {
        if (i > 0)
            device.newPage();
        DrawPage(doc, i, p);
    }
    p.end();
}

QImage PageImage(const Document& doc, int page, int dpi)
{
    const QSize size(qRound(doc.pageSize.width() / 25.4 * dpi), qRound(doc.pageSize.height() / 25.4 * dpi));
    QImage img(size, QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawPage(doc, page, p);
    p.end();
    return img;
}

void WritePdf(const Document& doc, const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw Error(QStringLiteral("Não foi possível criar a pasta ") + info.absolutePath() +
                    QStringLiteral(" para gravar o relatório."));
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("kovrabank"));
        Render(doc, writer);
    }
    if (QFileInfo(path).size() <= 0)
        throw Error(QStringLiteral("Não foi possível gravar o relatório em ") + path + QLatin1Char('.'));
}

QString NewPdfPath(const QString& folder, const QString& title)
{
    QString base = RemoveAcentos(title.isEmpty() ? QStringLiteral("Relatorio") : title);
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    base.remove(QRegularExpression(QStringLiteral("^_+|_+$")));
    if (base.isEmpty())
        base = QStringLiteral("Relatorio");
    base += QLatin1Char('-') + Clock::Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QStringLiteral("-%1.pdf").arg(n));
    return path;
}

// --- sinks --------------------------------------------------------------------------

bool DefaultSink::Headless()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

QString DefaultSink::Folder()
{
    const QString env = qEnvironmentVariable("KOVRA_RELATORIOS");
    return env.isEmpty() ? QDir::tempPath() : env;
}

void DefaultSink::Deliver(const Document& doc, Destination destination, QWidget* parent)
{
    if (Headless()) {
        const QString path = NewPdfPath(Folder(), doc.title);
        WritePdf(doc, path);
        lastFile_ = path;
        if (OnFileWritten)
            OnFileWritten(path);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.title);
    printer.setPageLayout(pageLayoutOf(doc));
    if (destination == Destination::Preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(doc.title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&doc](QPrinter* p) { Render(doc, *p); });
        dialog.exec();
    } else {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted)
            Render(doc, printer);
    }
}

void PdfFolderSink::Deliver(const Document& doc, Destination, QWidget*)
{
    const QString path = NewPdfPath(folder_, doc.title);
    WritePdf(doc, path);
    files_ << path;
    if (OnFileWritten)
        OnFileWritten(path);
}

void RecordingSink::Deliver(const Document& doc, Destination destination, QWidget*)
{
    documents.push_back(doc);
    destinations.push_back(destination);
}

namespace {

Sink*& installed()
{
    static Sink* sink = nullptr;
    return sink;
}

}  // namespace

DefaultSink& Default()
{
    static DefaultSink sink;
    return sink;
}

Sink& CurrentSink()
{
    Sink* s = installed();
    return s ? *s : Default();
}

void SetCurrentSink(Sink* sink)
{
    installed() = sink;
}

ScopedSink::ScopedSink(Sink* sink) : previous_(installed())
{
    installed() = sink;
}

ScopedSink::~ScopedSink()
{
    installed() = previous_;
}

void Preview(const Report& report, QWidget* parent)
{
    CurrentSink().Deliver(report.Build(), Destination::Preview, parent);
}

void Print(const Report& report, QWidget* parent)
{
    CurrentSink().Deliver(report.Build(), Destination::Printer, parent);
}

}  // namespace kovra::report
