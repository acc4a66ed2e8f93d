// The matrix-printer component: composes pages by row and column and delivers
// them when the report is closed.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "kovrabank/error.h"
#include "kovrabank/impressora.h"
#include "kovrabank/rdprint.h"
#include "kovrabank/report.h"

namespace kovra {

using matricial::Aviso;
using matricial::Celula;

TRDprint::TRDprint() = default;
TRDprint::~TRDprint() = default;

void TRDprint::Abrir()
{
    doc_ = matricial::Documento{};
    doc_.titulo = Titulo;
    doc_.fontePadrao = FonteTamanhoPadrao;
    doc_.lpp = TamanhoQteLPP;
    doc_.colunas = TamanhoQteColunas;
    doc_.linhas = TamanhoQteLinhas;
    if (doc_.colunas < 1 || doc_.linhas < 1)
        throw Error(QStringLiteral("Tamanho de página inválido para a impressora matricial: %1 colunas e %2 linhas.")
                        .arg(doc_.colunas)
                        .arg(doc_.linhas));
    doc_.paginas.emplace_back();
    // A page range belongs to the report it was chosen for; destination and
    // copies stay as the user left them.
    Opcoes.paginaInicial = 1;
    Opcoes.paginaFinal = 0;
    aberto_ = true;
    cancelado_ = false;
    avisosMostrados_ = false;
    arquivos_.clear();
    trabalho_.clear();
}

void TRDprint::Imp(int linha, int coluna, const QString& texto) { Coloca(linha, coluna, texto, {}); }

void TRDprint::ImpF(int linha, int coluna, const QString& texto, Fontes fontes)
{
    Coloca(linha, coluna, texto, fontes);
}

void TRDprint::Coloca(int linha, int coluna, const QString& texto, Fontes fontes)
{
    if (!aberto_)
        throw Error(QStringLiteral("Relatório da impressora matricial não foi aberto."));
    const int pagina = PaginaAtual();
    if (linha < 1 || linha > doc_.linhas || coluna < 1 || coluna > doc_.colunas)
        throw Error(QStringLiteral("O texto \"%1\" cai fora da página %2: linha %3, coluna %4 (a página tem %5 "
                                   "linhas de %6 colunas).")
                        .arg(texto)
                        .arg(pagina)
                        .arg(linha)
                        .arg(coluna)
                        .arg(doc_.linhas)
                        .arg(doc_.colunas));
    // Control characters in the data would reach the printer as commands.
    QString limpo = texto;
    for (QChar& ch : limpo) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || (ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            ch = QLatin1Char(' ');
    }
    double cpi = matricial::Cpi(doc_.fontePadrao);
    if (fontes.Tem(Fonte::comp20))
        cpi = 20;
    else if (fontes.Tem(Fonte::comp17))
        cpi = matricial::Cpi(TFonteTamanho::S17cpp);
    else if (fontes.Tem(Fonte::comp12))
        cpi = 12;
    const double largura = fontes.Tem(Fonte::expandido) ? 2.0 / cpi : 1.0 / cpi;
    // What fits between the column and the right edge of the form, in this pitch.
    const double livre = doc_.LarguraPolegadas() - (coluna - 1) / matricial::Cpi(doc_.fontePadrao);
    const int cabe = static_cast<int>(std::floor(livre / largura + 1e-9));
    if (limpo.size() > cabe) {
        const QString resto = limpo.mid(cabe);
        limpo.truncate(cabe);
        if (!resto.trimmed().isEmpty())
            doc_.avisos.push_back(Aviso{pagina, linha, coluna, texto, resto});
        while (limpo.endsWith(QLatin1Char(' ')))
            limpo.chop(1);
    }
    doc_.paginas.back().celulas.push_back(Celula{linha, coluna, limpo, fontes, cpi});
}

void TRDprint::Novapagina()
{
    if (!aberto_)
        throw Error(QStringLiteral("Relatório da impressora matricial não foi aberto."));
    doc_.paginas.emplace_back();
}

namespace {

QStringList TextosDosAvisos(const matricial::Documento& doc)
{
    QStringList out;
    for (const Aviso& a : doc.avisos)
        out << QStringLiteral("Página %1, linha %2, coluna %3: \"%4\" não coube no formulário (cortado: \"%5\").")
                   .arg(a.pagina)
                   .arg(a.linha)
                   .arg(a.coluna)
                   .arg(a.texto.trimmed(), a.cortado.trimmed());
    return out;
}

bool SemTexto(const matricial::Documento& doc)
{
    for (const matricial::Pagina& p : doc.paginas)
        for (const Celula& c : p.celulas)
            if (!c.texto.trimmed().isEmpty())
                return false;
    return true;
}

void GravaArquivo(const QString& caminho, const QByteArray& dados)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

// The pages on screen, one under the other, as the PDF draws them.
void MostraNaTela(const matricial::Documento& doc)
{
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Visualizar - %1").arg(doc.titulo));
    auto* layout = new QVBoxLayout(&dlg);
    auto* area = new QScrollArea(&dlg);
    auto* folha = new QWidget;
    auto* paginas = new QVBoxLayout(folha);
    constexpr double kDpi = 110;
    for (int p = 0; p < static_cast<int>(doc.paginas.size()); ++p) {
        const QSize tamanho(static_cast<int>((doc.LarguraPolegadas() + 0.7) * kDpi),
                            static_cast<int>((doc.AlturaPolegadas() + 0.6) * kDpi));
        QImage img(tamanho, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        matricial::DesenhaPagina(doc, p, painter, kDpi, true);
        painter.end();
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(img));
        label->setFrameShape(QFrame::Box);
        paginas->addWidget(label);
    }
    area->setWidget(folha);
    layout->addWidget(area);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close, &dlg);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(botoes);
    dlg.resize(static_cast<int>((doc.LarguraPolegadas() + 1.2) * kDpi), 700);
    ui::Current().ShowModal(&dlg);
}

}  // namespace

bool TRDprint::Setup()
{
    if (!aberto_)
        throw Error(QStringLiteral("Relatório da impressora matricial não foi aberto."));
    Opcoes.titulo = doc_.titulo;
    Opcoes.totalPaginas = SemTexto(doc_) ? 0 : PaginaAtual();
    Opcoes.avisos = TextosDosAvisos(doc_);
    avisosMostrados_ = true;
    cancelado_ = !ui::Current().ConfiguraImpressao(Opcoes);
    return !cancelado_;
}

void TRDprint::MostraAvisos()
{
    if (avisosMostrados_ || doc_.avisos.empty())
        return;
    avisosMostrados_ = true;
    ui::Current().Message(QStringLiteral("Textos que não couberam no formulário foram cortados:\n") +
                              TextosDosAvisos(doc_).join(QLatin1Char('\n')),
                          ui::Icon::Warning);
}

void TRDprint::Fechar()
{
    if (!aberto_)
        return;
    aberto_ = false;
    if (cancelado_ || SemTexto(doc_))
        return;
    MostraAvisos();
    if (AoFechar)
        AoFechar(doc_);

    const int total = PaginaAtual();
    const int primeira = Opcoes.paginaInicial;
    const int ultima = Opcoes.paginaFinal <= 0 ? total : Opcoes.paginaFinal;
    if (primeira < 1 || primeira > ultima || ultima > total || Opcoes.copias < 1)
        throw Error(QStringLiteral("Páginas %1 a %2 e %3 cópia(s) não servem para um relatório de %4 página(s).")
                        .arg(primeira)
                        .arg(ultima)
                        .arg(Opcoes.copias)
                        .arg(total));
    // The pages asked for, as a document of their own (for the preview).
    matricial::Documento escolhidas = doc_;
    escolhidas.paginas.assign(doc_.paginas.begin() + (primeira - 1), doc_.paginas.begin() + ultima);

    using Destino = ui::OpcoesImpressao::Destino;
    switch (Opcoes.destino) {
    case Destino::Impressora: {
        const QByteArray bytes = matricial::EscP(doc_, primeira, ultima, Opcoes.copias);
        trabalho_ = impressora::EnviaBruto(bytes, Opcoes.fila, doc_.titulo);
        break;
    }
    case Destino::Arquivo: {
        if (Opcoes.arquivo.trimmed().isEmpty())
            throw Error(QStringLiteral("Informe o arquivo em que o relatório \"%1\" deve ser gravado.").arg(doc_.titulo));
        QString base = Opcoes.arquivo;
        if (base.endsWith(QLatin1String(".prn"), Qt::CaseInsensitive))
            base.chop(4);
        const QFileInfo info(base);
        if (!info.absoluteDir().exists())
            throw Error(QStringLiteral("A pasta %1 não existe: o relatório \"%2\" não foi gravado.")
                            .arg(QDir::toNativeSeparators(info.absolutePath()), doc_.titulo));
        // An earlier report under the same name is never overwritten: the next
        // free name (base-2, base-3, ...) is taken, and ArquivosGerados tells it.
        QString livre = base;
        for (int n = 2; QFileInfo::exists(livre + QStringLiteral(".prn")) || QFileInfo::exists(livre + QStringLiteral(".pdf")) ||
                        QFileInfo::exists(livre + QStringLiteral(".txt"));
             ++n)
            livre = base + QStringLiteral("-%1").arg(n);
        const QString prn = livre + QStringLiteral(".prn");
        const QString pdf = livre + QStringLiteral(".pdf");
        const QString txt = livre + QStringLiteral(".txt");
        GravaArquivo(prn, matricial::EscP(doc_, primeira, ultima, Opcoes.copias));
        matricial::GravaPdf(escolhidas, pdf);
        GravaArquivo(txt, matricial::ImagemTextoCompleta(escolhidas).toUtf8());
        arquivos_ = {prn, pdf, txt};
        break;
    }
    case Destino::Visualizar: {
        if (report::DefaultSink::Headless()) {
            const QString pdf = report::NewPdfPath(report::DefaultSink::Folder(), doc_.titulo);
            matricial::GravaPdf(escolhidas, pdf);
            QString txt = pdf;
            txt.replace(txt.size() - 4, 4, QStringLiteral(".txt"));
            GravaArquivo(txt, matricial::ImagemTextoCompleta(escolhidas).toUtf8());
            arquivos_ = {pdf, txt};
        } else {
            MostraNaTela(escolhidas);
        }
        break;
    }
    }
}

}  // namespace kovra
