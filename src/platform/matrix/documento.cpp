// The matrix page model and its two plain outputs: the printer's ESC/P bytes and
// a text picture of each page.
#include <QHash>
#include <algorithm>
#include <cmath>

#include "kovrabank/bankfile.h"
#include "kovrabank/rdprint.h"

namespace kovra::matricial {

double Cpi(TFonteTamanho pitch)
{
    switch (pitch) {
    case TFonteTamanho::S10cpp: return 10;
    case TFonteTamanho::S12cpp: return 12;
    case TFonteTamanho::S17cpp: return 120.0 / 7.0;
    case TFonteTamanho::S20cpp: return 20;
    }
    return 10;
}

double Lpi(TLPP lpp) { return lpp == TLPP::Oito ? 8 : 6; }

double Documento::LarguraPolegadas() const { return colunas / Cpi(fontePadrao); }
double Documento::AlturaPolegadas() const { return linhas / Lpi(lpp); }

namespace {

constexpr char ESC = 0x1B;

// The printer's state between texts, so that a command is sent only when a text
// needs a change.
struct Estado {
    int passo = 10;  // 10 or 12: the base pitch (pica/elite)
    bool condensado = false;
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool expandido = false;
};

// Base pitch and condensed mode that print `cpi`: 17 is condensed pica, 20
// condensed elite.
Estado EstadoDoPasso(double cpi)
{
    Estado e;
    if (std::abs(cpi - 12) < 0.01)
        e.passo = 12;
    else if (std::abs(cpi - 20) < 0.01) {
        e.passo = 12;
        e.condensado = true;
    } else if (cpi > 17 && cpi < 17.2) {
        e.passo = 10;
        e.condensado = true;
    }
    return e;
}

void Muda(QByteArray& out, Estado& atual, const Estado& novo)
{
    if (novo.passo != atual.passo) {
        out += ESC;
        out += novo.passo == 12 ? 'M' : 'P';
    }
    if (novo.condensado != atual.condensado)
        out += novo.condensado ? char(0x0F) : char(0x12);  // SI / DC2
    if (novo.negrito != atual.negrito) {
        out += ESC;
        out += novo.negrito ? 'E' : 'F';
    }
    if (novo.italico != atual.italico) {
        out += ESC;
        out += novo.italico ? '4' : '5';
    }
    if (novo.sublinhado != atual.sublinhado) {
        out += ESC;
        out += '-';
        out += novo.sublinhado ? char(1) : char(0);
    }
    if (novo.expandido != atual.expandido) {
        out += ESC;
        out += 'W';
        out += novo.expandido ? char(1) : char(0);
    }
    atual = novo;
}

// Horizontal position of a column in 1/60 inch from the left margin.
int Posicao60(const Documento& doc, int coluna)
{
    return static_cast<int>(std::lround((coluna - 1) * 60.0 / Cpi(doc.fontePadrao)));
}

void EscrevePagina(QByteArray& out, const Documento& doc, const matricial::Pagina& pagina)
{
    QHash<int, std::vector<const Celula*>> porLinha;
    int ultima = 0;
    for (const Celula& c : pagina.celulas) {
        porLinha[c.linha].push_back(&c);
        ultima = std::max(ultima, c.linha);
    }
    Estado atual = EstadoDoPasso(Cpi(doc.fontePadrao));
    for (int linha = 1; linha <= ultima; ++linha) {
        auto it = porLinha.find(linha);
        if (it != porLinha.end()) {
            std::vector<const Celula*>& celulas = *it;
            std::stable_sort(celulas.begin(), celulas.end(),
                             [](const Celula* a, const Celula* b) { return a->coluna < b->coluna; });
            for (const Celula* c : celulas) {
                const int pos = Posicao60(doc, c->coluna);
                out += ESC;
                out += '$';
                out += char(pos & 0xFF);
                out += char((pos >> 8) & 0xFF);
                Estado novo = EstadoDoPasso(c->cpi * (c->fontes.Tem(Fonte::expandido) ? 2 : 1));
                novo.negrito = c->fontes.Tem(Fonte::negrito);
                novo.italico = c->fontes.Tem(Fonte::italico);
                novo.sublinhado = c->fontes.Tem(Fonte::sublinhado);
                novo.expandido = c->fontes.Tem(Fonte::expandido);
                Muda(out, atual, novo);
                out += ParaCp1252(c->texto);
            }
        }
        out += "\r\n";
    }
    // Back to the page's own pitch, so the next page starts as this one did.
    Muda(out, atual, EstadoDoPasso(Cpi(doc.fontePadrao)));
    out += char(0x0C);  // form feed: the top of the next form
}

}  // namespace

QByteArray EscP(const Documento& doc, int primeira, int ultima, int copias)
{
    const int total = static_cast<int>(doc.paginas.size());
    if (ultima <= 0 || ultima > total)
        ultima = total;
    primeira = std::max(1, primeira);
    QByteArray out;
    for (int copia = 0; copia < std::max(1, copias); ++copia) {
        out += ESC;
        out += '@';  // reset: top of form, default pitch
        out += ESC;
        out += doc.lpp == TLPP::Oito ? '0' : '2';  // 1/8 or 1/6 inch per line
        if (doc.linhas >= 1 && doc.linhas <= 127) {
            out += ESC;
            out += 'C';
            out += char(doc.linhas);  // form length in lines
        }
        Estado inicial;
        Muda(out, inicial, EstadoDoPasso(Cpi(doc.fontePadrao)));
        for (int p = primeira; p <= ultima; ++p)
            EscrevePagina(out, doc, doc.paginas[p - 1]);
    }
    return out;
}

QStringList ImagemTexto(const Documento& doc, int pagina)
{
    QStringList linhas;
    for (int i = 0; i < doc.linhas; ++i)
        linhas << QString();
    if (pagina < 0 || pagina >= static_cast<int>(doc.paginas.size()))
        return linhas;
    for (const Celula& c : doc.paginas[pagina].celulas) {
        if (c.linha < 1 || c.linha > doc.linhas)
            continue;
        QString& l = linhas[c.linha - 1];
        const int fim = c.coluna - 1 + c.texto.size();
        if (l.size() < fim)
            l = l.leftJustified(fim, QLatin1Char(' '));
        l.replace(c.coluna - 1, c.texto.size(), c.texto);
    }
    for (QString& l : linhas) {
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    }
    return linhas;
}

QString ImagemTextoCompleta(const Documento& doc)
{
    const int total = static_cast<int>(doc.paginas.size());
    QString dezenas, unidades;
    for (int c = 1; c <= doc.colunas; ++c) {
        dezenas += c % 10 == 0 ? QString::number((c / 10) % 10) : QStringLiteral(" ");
        unidades += QString::number(c % 10);
    }
    QString out;
    for (int p = 0; p < total; ++p) {
        out += QStringLiteral("--- Página %1 de %2 ---\n").arg(p + 1).arg(total);
        out += QStringLiteral("    |") + dezenas + QLatin1Char('\n');
        out += QStringLiteral("    |") + unidades + QLatin1Char('\n');
        const QStringList linhas = ImagemTexto(doc, p);
        for (int i = 0; i < linhas.size(); ++i)
            out += QStringLiteral("%1 |").arg(i + 1, 3) + linhas[i] + QLatin1Char('\n');
    }
    return out;
}

}  // namespace kovra::matricial
