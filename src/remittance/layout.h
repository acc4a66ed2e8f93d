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

struct Campo {
    int inicio = 0;  // 1-based
    int fim = 0;     // inclusive
    Valor valor;
    int Largura() const { return fim - inicio + 1; }
};

using Registro = std::vector<Campo>;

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

}  // namespace kovra::layout
