#pragma once
// Boletos of outgoing invoices on pre-printed continuous forms. Every form is a
// table of items (row, column, font, content); one run serves them all: it
// composes one page per row of the host's dataset, gives each boleto the next
// number and marks its title issued, committed one by one.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "kovrabank/rdprint.h"

namespace kovra::db {
class Query;
}

namespace kovra::boletos {

// What an item's content is computed from: the dataset's current row, the
// running boleto number and, on the cooperative forms, the two note lines.
class Contexto {
public:
    Contexto(db::Query& dados, double numero, QStringList nota)
        : dados_(dados), numero_(numero), nota_(std::move(nota))
    {
    }
    QString Texto(const QString& campo) const;     // the field's text
    QString Exibicao(const QString& campo) const;  // its display text (dates dd/mm/yyyy)
    double Valor(const QString& campo) const;
    double Numero() const { return numero_; }
    QString Nota(int linha) const { return nota_.value(linha - 1); }

private:
    db::Query& dados_;
    double numero_;
    QStringList nota_;
};

// One item of a form. `ate` > 0: the text ends at that column (right aligned) and
// `coluna` is ignored. Content std::nullopt: nothing is printed for this row.
struct Item {
    int linha = 1;
    int coluna = 1;
    int ate = 0;
    Fontes fontes;  // empty: the default pitch (Imp)
    std::function<std::optional<QString>(const Contexto&)> conteudo;
};

struct Geometria {
    TFonteTamanho fonte = TFonteTamanho::S12cpp;
    int colunas = 82;
    int linhas = 24;
    std::optional<TLPP> lpp;  // left as it is when not given
};

struct Formulario {
    QString titulo;                      // the report's title
    std::optional<Geometria> geometria;  // none: the host's geometry is kept
    bool notaCooperativa = false;        // prints the invoice note lines
    std::vector<Item> itens;
};

// The five forms.
const Formulario& BancoDoBrasil();
const Formulario& Bradesco();
const Formulario& Pradelvia();
const Formulario& Real();
const Formulario& Ostrivo();

// Number forms of the regional settings.
QString FormatoValor(double v);     // 1.234,56
QString FormatoDinheiro(double v);  // R$ 1.234,56
QString FormatoNumero(double v);    // 12.345
QString FormatoTaxa(double v);      // ###,##0.00

// The column where a text ending at `ate` starts.
int ColunaAlinhadaDireita(int ate, const QString& texto);

// The invoice note of a title, cut into its two printed lines (55 and 111
// characters); empty when the configured cooperative code is not above 0 or the
// title has no observation.
QStringList NotaCooperativa(qint64 sequencialTituloReceber);

// The run: prints every row of `dados` on `impressora` in the form's layout and
// numbers and marks the titles. A title that cannot be marked stops the run with
// a message saying how many boletos were numbered before it.
void Imprime(db::Query& dados, TRDprint& impressora, const Formulario& formulario);

}  // namespace kovra::boletos
