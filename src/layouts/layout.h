#pragma once
// Record layouts as data. A record is a table of fields in the bank manual's
// order: start and end position (1-based, inclusive) and how the text is made,
// written as a source piped through steps, left to right:
//
//     {73, 102, De(par, "razao_social_empresa") | Primeiros(30) | Maiusculas | S(30) | SemAcentos},
//
// Writing a record concatenates the field texts in table order. Z and S fill but
// never cut, so an over-long value makes the line longer and the final length
// check of the run rejects the file: a value is cut only where the manual says so.
// Cobertura() proves a table covers 1..N without gaps or overlaps.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra {
class ArquivoTexto;
namespace db {
class Query;
}
}  // namespace kovra

namespace kovra::layout {

// ---------------------------------------------------------------------------
// Rows a record reads from
// ---------------------------------------------------------------------------

// One row, read by field name (case-insensitive). Null reads as empty text, 0 and
// an invalid date, as the datasets do.
class Linha {
public:
    virtual ~Linha() = default;
    virtual bool Nulo(const QString& campo) const = 0;
    virtual QString Texto(const QString& campo) const = 0;
    virtual double Numero(const QString& campo) const = 0;
    virtual QDate Data(const QString& campo) const = 0;
};

// The current row of a query. A closed or empty query reads as all Null; a
// field the query lacks raises, as FieldByName does.
class LinhaQuery final : public Linha {
public:
    explicit LinhaQuery(db::Query& query) : q_(query) {}
    bool Nulo(const QString& campo) const override;
    QString Texto(const QString& campo) const override;
    double Numero(const QString& campo) const override;
    QDate Data(const QString& campo) const override;

private:
    bool semLinha() const;
    db::Query& q_;
};

// A row of given values (a missing name reads as Null). Texts of numbers and
// dates follow the datasets: regional decimals, dates as "dd/MM/yyyy"; date
// texts "yyyy-MM-dd" and numeric texts are read as dates and numbers.
class LinhaValores final : public Linha {
public:
    LinhaValores() = default;
    explicit LinhaValores(const QVariantMap& valores);
    void Define(const QString& campo, const QVariant& valor);
    bool Nulo(const QString& campo) const override;
    QString Texto(const QString& campo) const override;
    double Numero(const QString& campo) const override;
    QDate Data(const QString& campo) const override;

private:
    QVariant valor(const QString& campo) const;
    QVariantMap valores_;  // keys upper case
};

// ---------------------------------------------------------------------------
// Field values
// ---------------------------------------------------------------------------

// The text of a field, made when the record is written.
struct Valor {
    std::function<QString()> f;
    Valor() = default;
    template <class F>
        requires std::is_invocable_r_v<QString, F>
    Valor(F fn) : f(std::move(fn)) {}
    QString operator()() const { return f ? f() : QString(); }
};

// One step that turns a text into the next (fill, cut, case...).
struct Passo {
    std::function<QString(const QString&)> f;
    template <class F>
        requires std::is_invocable_r_v<QString, F, const QString&>
    Passo(F fn) : f(std::move(fn)) {}
    QString operator()(const QString& s) const { return f(s); }
};

// Source piped through a step: De(arq, "uf") | Maiusculas | S(2).
Valor operator|(Valor valor, Passo passo);

// A number read when the record is written (amounts, counters).
using Quantia = std::function<double()>;

// Sources.
Valor Fixo(const QString& texto);
Valor Brancos(int quantidade);
Valor Zeros(int quantidade);
Valor De(const Linha& linha, const QString& campo);   // the field's text
Quantia NumeroDe(const Linha& linha, const QString& campo);
// Whole number without decimals ("02" -> "2"), unfilled.
Valor Inteiro(Quantia quantia);
// Amount in cents, exact (Centavos), zero-filled to at least `digitos`; a
// negative amount keeps its sign in front ("-" + digits), so the line grows.
Valor EmCentavos(int digitos, Quantia quantia);
// The same text for a whole number of cents.
QString CentavosTexto(qint64 centavos, int digitos);
// A counter read when the record is written, zero-filled to `digitos`.
Valor Contador(int digitos, const int& contador);
// Date as DDMMYYYY; "00000000" when there is none.
Valor DataDDMMAAAA(std::function<QDate()> data);
Valor DataDe(const Linha& linha, const QString& campo);

// Steps.
Passo Z(int tamanho);                 // PreencheZerosEsquerda (never cuts)
Passo S(int tamanho);                 // PreencheEspacosDireita (never cuts)
Passo Primeiros(int quantidade);      // first n characters
Passo Trecho(int inicio, int quantidade);  // Copy(texto, inicio, quantidade)
extern const Passo Maiusculas;        // full upper case
extern const Passo SemAcentos;        // RemoveAcentos
extern const Passo Digitos;           // SomenteNumeros
extern const Passo Aparado;           // Trim

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// What a field holds, as the bank's manual describes it: numeric ("9", zero
// filled, `decimais` implied decimal places) or alphanumeric ("X", blank filled).
struct Picture {
    bool numerico = false;
    int decimais = 0;
};
inline constexpr Picture Num{true, 0};
inline constexpr Picture Num2{true, 2};  // amounts in cents
inline constexpr Picture Alfa{false, 0};

// A field: its positions, its name and picture (shared with the reader, the
// simulator and the diagnostics) and how the writer makes its text.
struct Campo {
    int inicio = 0;  // 1-based
    int fim = 0;     // inclusive
    QString nome;
    Picture picture;
    Valor valor;

    Campo(int inicio_, int fim_, Valor valor_) : inicio(inicio_), fim(fim_), valor(std::move(valor_)) {}
    Campo(int inicio_, int fim_, const char* nome_, Picture picture_, Valor valor_)
        : inicio(inicio_), fim(fim_), nome(QString::fromUtf8(nome_)), picture(picture_), valor(std::move(valor_))
    {
    }
    int Largura() const { return fim - inicio + 1; }
};

using Registro = std::vector<Campo>;
using Tabelas = std::vector<std::pair<QString, Registro>>;

// Joins pieces of a record shared by several tables (in order).
Registro operator+(Registro a, const Registro& b);

// The record's text: its fields' texts in table order.
QString Monta(const Registro& registro);
// Writes the record field by field and ends the line, so a failure halfway
// leaves in the file exactly what was made.
void Grava(const Registro& registro, ArquivoTexto& arquivo);
// Replaces the value of the field at [inicio, fim] (layouts that differ from a
// common one in a few fields). Raises kovra::Error when there is no such field.
void Troca(Registro& registro, int inicio, int fim, Valor valor);

// Every field of `registros` whose text, made now, is wider than its positions,
// as a message for the validation log: "<quem>: o campo <c> do <registro> ficaria
// com n posições, mas o leiaute tem w (posições i a f): "<texto>". Corrija o
// cadastro!". A value that cannot be made is skipped (its own check names it).
void ConfereLarguras(const Tabelas& registros, const QString& quem, QStringList& mensagens);

// Empty when the table covers 1..tamanho in order, without gaps or overlaps;
// otherwise a description of the first fault.
QString Cobertura(const Registro& registro, int tamanho);

// Fields whose text, made now, is not as wide as the field (for tests: a width
// in a step that disagrees with the positions).
struct Divergencia {
    int inicio;
    int fim;
    QString texto;
};
std::vector<Divergencia> LargurasDivergentes(const Registro& registro);

// ---------------------------------------------------------------------------
// The tables as descriptions (names, positions, pictures), for the registry
// ---------------------------------------------------------------------------

leiautes::DescricaoRegistro Descreve(const QString& nome, const Registro& registro);
std::vector<leiautes::DescricaoRegistro> Descreve(const Tabelas& tabelas);

// The field `campo` of record `registro`, whole; raises kovra::Error when the
// layout has no such field (a reader asking for a name the writer lacks).
leiautes::CampoLido Posicao(const std::vector<leiautes::DescricaoRegistro>& registros,
                            const QString& registro, const QString& campo);
// Part of a field: `quantidade` positions from its `deslocamento`-th (1-based).
leiautes::CampoLido Parte(const leiautes::CampoLido& campo, int deslocamento, int quantidade);
// The text at a field's positions in a line, trimmed (Copy never fails).
QString Le(const leiautes::CampoLido& campo, const QString& linha);
// Puts `valor` at the field's positions of a record of fixed width.
void Escreve(QString& linha, const leiautes::CampoLido& campo, const QString& valor);

}  // namespace kovra::layout
