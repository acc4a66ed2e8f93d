#pragma once
// The matrix-printer component: pages composed by row and column on a fixed grid
// (the pre-printed continuous forms of dot-matrix printers), kept in memory until
// the report is closed, and then printed as an ESC/P byte stream (a file or a raw
// printer queue) or shown as a preview (a text image and a PDF that draws every
// character where the printer puts it).
//
// The host owns the component and passes it by reference to the printing exports;
// the exports set the page geometry, call Abrir, Imp/ImpF per item, Novapagina
// between documents, then Setup and Fechar. Rows and columns are 1-based; columns
// are counted in the default pitch (FonteTamanhoPadrao), whatever pitch a text is
// printed in.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <vector>

#include "kovrabank/ui.h"

class QPainter;

namespace kovra {

// Default pitch of a page, in characters per inch.
enum class TFonteTamanho { S10cpp, S12cpp, S17cpp, S20cpp };
// Line spacing, in lines per inch.
enum class TLPP { Seis, Oito };

// What ImpF may set for one text. comp12/comp17/comp20 print it in 12, 17 or 20
// characters per inch; expandido in double width; negrito in bold.
enum class Fonte { negrito, italico, sublinhado, expandido, comp12, comp17, comp20 };

class Fontes {
public:
    Fontes() = default;
    Fontes(Fonte f) : bits_(Bit(f)) {}
    Fontes(std::initializer_list<Fonte> fs)
    {
        for (Fonte f : fs)
            bits_ |= Bit(f);
    }
    bool Tem(Fonte f) const { return (bits_ & Bit(f)) != 0; }
    bool Vazio() const { return bits_ == 0; }
    unsigned Bits() const { return bits_; }
    bool operator==(const Fontes&) const = default;

private:
    static unsigned Bit(Fonte f) { return 1u << static_cast<unsigned>(f); }
    unsigned bits_ = 0;
};

namespace matricial {

// Characters per inch of a pitch. Condensed 17 cpi is the printers' 120/7.
double Cpi(TFonteTamanho pitch);
double Lpi(TLPP lpp);

// One text as it was placed on a page.
struct Celula {
    int linha = 1;
    int coluna = 1;
    QString texto;
    Fontes fontes;
    double cpi = 10;  // the pitch it prints in
};

struct Pagina {
    std::vector<Celula> celulas;  // in the order they were placed
};

// A text that did not fit the page: what was cut off, and where.
struct Aviso {
    int pagina = 0;
    int linha = 0;
    int coluna = 0;
    QString texto;    // the text as given
    QString cortado;  // the part left off the page
};

struct Documento {
    QString titulo;
    TFonteTamanho fontePadrao = TFonteTamanho::S10cpp;
    TLPP lpp = TLPP::Seis;
    int colunas = 80;
    int linhas = 66;
    std::vector<Pagina> paginas;
    std::vector<Aviso> avisos;

    double LarguraPolegadas() const;  // colunas in the default pitch
    double AlturaPolegadas() const;   // linhas at the line spacing
};

// The printer's bytes: Windows-1252 text with ESC/P commands (reset, line
// spacing, form length, pitch, condensed, bold, absolute horizontal position),
// one form feed after each page. Pages `primeira`..`ultima` (1-based; 0 = last),
// the whole run repeated `copias` times.
QByteArray EscP(const Documento& doc, int primeira = 1, int ultima = 0, int copias = 1);

// A plain-text picture of one page (0-based index): `linhas` lines, each text
// from its column, one character per column whatever its pitch.
QStringList ImagemTexto(const Documento& doc, int pagina);
// Every page, each under a line "--- Página N de M ---", with a ruler of columns.
QString ImagemTextoCompleta(const Documento& doc);

// Draws one page (0-based) at the painter's origin, every character in the cell
// the printer gives it; the painter's device is `dpi` dots per inch. With
// `regua` a light ruler of rows and columns is drawn in the margin.
void DesenhaPagina(const Documento& doc, int pagina, QPainter& painter, double dpi, bool regua);
// The whole document as a PDF, one page per form (form size plus a margin for the
// ruler). Raises kovra::Error when the file cannot be written.
void GravaPdf(const Documento& doc, const QString& caminho);

}  // namespace matricial

// The component. Geometry properties and operations keep the names hosts know.
class TRDprint {
public:
    TRDprint();
    ~TRDprint();
    TRDprint(const TRDprint&) = delete;
    TRDprint& operator=(const TRDprint&) = delete;

    // Page geometry, read by Abrir.
    TFonteTamanho FonteTamanhoPadrao = TFonteTamanho::S10cpp;
    int TamanhoQteColunas = 80;
    int TamanhoQteLinhas = 66;
    TLPP TamanhoQteLPP = TLPP::Seis;
    QString Titulo = QStringLiteral("Relatório");

    // Where Fechar sends the report; the host sets it, Setup lets the user change
    // it. Destino Arquivo writes <arquivo>.prn (the printer's bytes), .pdf and .txt
    // (the preview), under the next free name (<arquivo>-2, -3, ...) when a report
    // already has that one; Impressora sends the bytes to the raw queue `fila` (empty:
    // the printer port's default queue); Visualizar shows the pages (a PDF and a
    // text image in the reports folder when there is no display).
    ui::OpcoesImpressao Opcoes;

    // Starts a new report (discarding one left open) on page 1; the page range of
    // Opcoes goes back to the whole report.
    void Abrir();
    // Places `texto` with its first character at row `linha`, column `coluna` of
    // the current page, in the default pitch (Imp) or the fonts given (ImpF).
    // A text that runs past the right edge of the form is cut there and the cut
    // is kept as an Aviso (shown by Setup and Fechar); a row or column outside
    // the page raises kovra::Error naming the page, row, column and text, since
    // printing it would move every following form on continuous paper.
    void Imp(int linha, int coluna, const QString& texto);
    void ImpF(int linha, int coluna, const QString& texto, Fontes fontes);
    // Ends the current page and starts the next one.
    void Novapagina();
    // The print dialog through the interaction service (destination, pages,
    // copies). Returns false when the user cancels: Fechar then prints nothing.
    bool Setup();
    // Closes the report and delivers it as Opcoes say (nothing for a report with
    // no text at all, or one whose Setup was cancelled). Raises kovra::Error when
    // the output cannot be written or the queue refuses the job.
    void Fechar();

    bool Aberto() const { return aberto_; }
    int PaginaAtual() const { return static_cast<int>(doc_.paginas.size()); }
    const matricial::Documento& Documento() const { return doc_; }
    // The files written and the job sent by the last Fechar.
    QStringList ArquivosGerados() const { return arquivos_; }
    QString TrabalhoEnviado() const { return trabalho_; }

    // Called by Fechar with the finished document before it is delivered (hosts
    // that keep their own copy; tests).
    std::function<void(const matricial::Documento&)> AoFechar;

private:
    void Coloca(int linha, int coluna, const QString& texto, Fontes fontes);
    void MostraAvisos();

    matricial::Documento doc_;
    bool aberto_ = false;
    bool cancelado_ = false;
    bool avisosMostrados_ = false;
    QStringList arquivos_;
    QString trabalho_;
};

}  // namespace kovra
