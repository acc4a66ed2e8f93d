// Record layouts as data: sources, steps, writing and the coverage check.
#include "layout.h"

#include "kovrabank/bankfile.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::layout {

namespace {

bool EhTexto(const QVariant& v)
{
    // Qt's metatype id decides the path: only QString and QByteArray count as text, so a number or
    // date stored natively skips text parsing in NumeroDoValor and DataDoValor.
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray;
}

// Numbers stored as text ("02") read as numbers; garbage raises, as AsFloat did.
double NumeroDoValor(const QVariant& v)
{
    // Null reads as 0, as the Linha contract promises for every reader.
    if (v.isNull())
        return 0;
    if (EhTexto(v)) {
        const QString t = Trim(v.toString());
        // A blank or all-space text reads as 0 instead of reaching StrToFloat; any other text goes
        // to StrToFloat, so "02" becomes 2.
        return t.isEmpty() ? 0 : StrToFloat(t);
    }
    return v.toDouble();
}

QDate DataDoValor(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Native date values are used as they are; a datetime keeps only its date part.
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default:
        break;
    }
    // Stored texts: "yyyy-MM-dd[ time]", "dd/MM/yyyy" or already DDMMYYYY.
    const QString t = Trim(v.toString());
    // Exactly eight digits are read only as ddMMyyyy; if that is not a real date, the result is an
    // invalid QDate and the other formats are not tried.
    if (t.size() == 8 && SomenteNumeros(t) == t)
        return QDate::fromString(t, QStringLiteral("ddMMyyyy"));
    for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy"}) {
        // Only the first ten characters are parsed, so a trailing time as in "yyyy-MM-dd hh:mm:ss"
        // is ignored; the ISO form is tried before dd/MM/yyyy.
        const QDate d = QDate::fromString(t.left(10), QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    // Any other text, empty included, gives an invalid date, which DataDDMMAAAA writes as
    // "00000000".
    return {};
}

}  // namespace

// --- LinhaQuery ------------------------------------------------------------------

bool LinhaQuery::semLinha() const
{
    // A closed query and an empty one both count as having no row; each reader checks this first,
    // so FieldByName is never called then and a missing field raises nothing.
    return !q_.Active() || q_.IsEmpty();
}

bool LinhaQuery::Nulo(const QString& campo) const
{
    return semLinha() || q_.FieldByName(campo).IsNull();
}

QString LinhaQuery::Texto(const QString& campo) const
{
    return semLinha() ? QString() : NormalizaTexto(q_.FieldByName(campo).AsString());
}

double LinhaQuery::Numero(const QString& campo) const
{
    // Query numbers follow the same rules as LinhaValores: stored text is parsed and Null is 0.
    return semLinha() ? 0 : NumeroDoValor(q_.FieldByName(campo).Value());
}

QDate LinhaQuery::Data(const QString& campo) const
{
    return semLinha() ? QDate() : DataDoValor(q_.FieldByName(campo).Value());
}

// --- LinhaValores ------------------------------------------------------------------

LinhaValores::LinhaValores(const QVariantMap& valores)
{
    // Each key goes through Define, so keys differing only in case collapse into one, and the one
    // later in the map's key order wins.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        Define(it.key(), it.value());
}

void LinhaValores::Define(const QString& campo, const QVariant& valor)
{
    // Upper-casing on both store and lookup makes names case-insensitive; defining an existing
    // name replaces its value.
    valores_.insert(campo.toUpper(), valor);
}

QVariant LinhaValores::valor(const QString& campo) const
{
    // A missing name yields an invalid QVariant, which isNull reports as Null.
    return valores_.value(campo.toUpper());
}

bool LinhaValores::Nulo(const QString& campo) const
{
    return valor(campo).isNull();
}

QString LinhaValores::Texto(const QString& campo) const
{
    const QVariant v = valor(campo);
    if (v.isNull())
        return {};
    // A non-text value is shown as the datasets show it: doubles through FloatToStr, dates as
    // dd/MM/yyyy, datetimes with the time, anything else through QVariant::toString.
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

double LinhaValores::Numero(const QString& campo) const
{
    return NumeroDoValor(valor(campo));
}

QDate LinhaValores::Data(const QString& campo) const
{
    return DataDoValor(valor(campo));
}

// --- values --------------------------------------------------------------------------

Valor operator|(Valor valor, Passo passo)
{
    // Composition is lazy: the new Valor runs the source and then the step only when the record is
    // written, so a chain of | applies its steps left to right.
    return Valor([valor = std::move(valor), passo = std::move(passo)] { return passo(valor()); });
}

Valor Fixo(const QString& texto)
{
    return Valor([texto] { return texto; });
}

Valor Brancos(int quantidade)
{
    return Fixo(Espacos(quantidade));
}

Valor Zeros(int quantidade)
{
    return Fixo(Replica(u'0', quantidade));
}

Valor De(const Linha& linha, const QString& campo)
{
    // The row is captured by reference, so the Linha must outlive the record, and the text is read
    // at write time; for a LinhaQuery that is the query's current row when Monta or Grava runs.
    return Valor([&linha = linha, campo] { return linha.Texto(campo); });
}

Quantia NumeroDe(const Linha& linha, const QString& campo)
{
    // The same by-reference capture and lifetime rule as De.
    return [&linha = linha, campo] { return linha.Numero(campo); };
}

Valor Inteiro(Quantia quantia)
{
    return Valor([quantia = std::move(quantia)] { return QString::number(Escala(quantia(), 0)); });
}

Valor EmCentavos(int digitos, Quantia quantia)
{
    return Valor([digitos, quantia = std::move(quantia)] { return CentavosTexto(Centavos(quantia()), digitos); });
}

QString CentavosTexto(qint64 centavos, int digitos)
{
    // Example: -1234 cents with 5 digits pads the magnitude to "01234" and then prepends "-",
    // giving "-01234", six characters for a five-position field.
    const QString d = PreencheZerosEsquerda(QString::number(centavos < 0 ? -centavos : centavos), digitos);
    return centavos < 0 ? u'-' + d : d;
}

Valor Contador(int digitos, const int& contador)
{
    // The counter is captured by reference, so a table built once writes the counter's value at
    // each write; the int must outlive the record.
    return Valor([digitos, &contador = contador] { return PreencheZerosEsquerda(QString::number(contador), digitos); });
}

Valor DataDDMMAAAA(std::function<QDate()> data)
{
    return Valor([data = std::move(data)] {
        const QDate d = data();
        return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QStringLiteral("00000000");
    });
}

Valor DataDe(const Linha& linha, const QString& campo)
{
    return DataDDMMAAAA([&linha = linha, campo] { return linha.Data(campo); });
}

// --- steps ---------------------------------------------------------------------------

Passo Z(int tamanho)
{
    return Passo([tamanho](const QString& s) { return PreencheZerosEsquerda(s, tamanho); });
}

Passo S(int tamanho)
{
    return Passo([tamanho](const QString& s) { return PreencheEspacosDireita(s, tamanho); });
}

Passo Primeiros(int quantidade)
{
    // Copy takes a 1-based start, so Trecho(1, n) gives the same text as Primeiros(n).
    return Passo([quantidade](const QString& s) { return Copy(s, 1, quantidade); });
}

Passo Trecho(int inicio, int quantidade)
{
    return Passo([inicio, quantidade](const QString& s) { return Copy(s, inicio, quantidade); });
}

const Passo Maiusculas([](const QString& s) { return CaixaAlta(s); });
const Passo SemAcentos([](const QString& s) { return RemoveAcentos(s); });
const Passo Digitos([](const QString& s) { return SomenteNumeros(s); });
const Passo Aparado([](const QString& s) { return Trim(s); });

// --- records -------------------------------------------------------------------------

Registro operator+(Registro a, const Registro& b)
{
    // b's fields are appended after a's without checking positions; Cobertura is what finds gaps
    // or overlaps in the joined table.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QString Monta(const Registro& registro)
{
    QString linha;
    for (const Campo& c : registro)
        linha += c.valor();
    return linha;
}

void Grava(const Registro& registro, ArquivoTexto& arquivo)
{
    for (const Campo& c : registro)
        arquivo.Write(c.valor());
    arquivo.WriteLn();
}

void Troca(Registro& registro, int inicio, int fim, Valor valor)
{
    for (Campo& c : registro) {
        // Both start and end must match exactly; only the first such field is replaced.
        if (c.inicio == inicio && c.fim == fim) {
            c.valor = std::move(valor);
            return;
        }
    }
    throw Error(QStringLiteral("Campo %1-%2 não existe no registro.").arg(inicio).arg(fim));
}

void ConfereLarguras(const Tabelas& registros, const QString& quem, QStringList& mensagens)
{
    for (const auto& [nome, registro] : registros) {
        for (const Campo& c : registro) {
            QString texto;
            try {
                // Only kovra::Error is caught here; any other exception still reaches the caller.
                texto = c.valor();
            } catch (const Error&) {
                continue;
            }
            // Only wider texts are reported; a narrower text passes this check.
            if (texto.size() > c.Largura())
                mensagens << QStringLiteral("%1: o campo %2 do %3 ficaria com %4 posições, mas o leiaute tem %5 "
                                            "(posições %6 a %7): \"%8\". Corrija o cadastro!")
                                 .arg(quem, c.nome, nome)
                                 .arg(texto.size())
                                 .arg(c.Largura())
                                 .arg(c.inicio)
                                 .arg(c.fim)
                                 .arg(Trim(texto));
        }
    }
}

QString Cobertura(const Registro& registro, int tamanho)
{
    // proxima is the first position not yet covered. Example: fields 1-3 then 5-8 leave proxima at
    // 4 after the first, and the start 5 > 4 reports "lacuna 4-4 antes do campo 5-8".
    int proxima = 1;
    for (const Campo& c : registro) {
        const QString faixa = QStringLiteral("%1-%2").arg(c.inicio).arg(c.fim);
        if (c.fim < c.inicio)
            return QStringLiteral("campo %1 termina antes de começar").arg(faixa);
        if (c.inicio > proxima)
            return QStringLiteral("lacuna %1-%2 antes do campo %3").arg(proxima).arg(c.inicio - 1).arg(faixa);
        if (c.inicio < proxima)
            return QStringLiteral("campo %1 sobrepõe a posição %2").arg(faixa).arg(c.inicio);
        proxima = c.fim + 1;
    }
    if (proxima <= tamanho)
        return QStringLiteral("faltam as posições %1-%2").arg(proxima).arg(tamanho);
    // Example: with tamanho 240, a last field ending at 241 leaves proxima at 242 and reports
    // "passa da posição 240 até 241".
    if (proxima > tamanho + 1)
        return QStringLiteral("passa da posição %1 até %2").arg(tamanho).arg(proxima - 1);
    return {};
}

std::vector<Divergencia> LargurasDivergentes(const Registro& registro)
{
    std::vector<Divergencia> r;
    for (const Campo& c : registro) {
        // Unlike ConfereLarguras, an exception from a field is not caught here, and narrower texts
        // are reported as well as wider ones.
        const QString texto = c.valor();
        if (texto.size() != c.Largura())
            r.push_back({c.inicio, c.fim, texto});
    }
    return r;
}

// --- descriptions ----------------------------------------------------------------------

leiautes::DescricaoRegistro Descreve(const QString& nome, const Registro& registro)
{
    // Only positions, name and picture are copied; no Valor is evaluated, so sources with every
    // field Null are enough to describe a table.
    leiautes::DescricaoRegistro d{nome, {}};
    d.campos.reserve(registro.size());
    for (const Campo& c : registro)
        d.campos.push_back({c.inicio, c.fim, c.nome, c.picture.numerico, c.picture.decimais});
    return d;
}

std::vector<leiautes::DescricaoRegistro> Descreve(const Tabelas& tabelas)
{
    std::vector<leiautes::DescricaoRegistro> r;
    r.reserve(tabelas.size());
    for (const auto& [nome, registro] : tabelas)
        r.push_back(Descreve(nome, registro));
    return r;
}

leiautes::CampoLido Posicao(const std::vector<leiautes::DescricaoRegistro>& registros, const QString& registro,
                            const QString& campo)
{
    // The first record with the name decides: if it lacks the field, the error is raised without
    // looking at any later record of the same name.
    for (const leiautes::DescricaoRegistro& r : registros) {
        if (r.nome != registro)
            continue;
        for (const leiautes::DescricaoCampo& c : r.campos)
            if (c.nome == campo)
                return {registro, campo, c.inicio, c.fim - c.inicio + 1};
        throw Error(QStringLiteral("O registro \"%1\" não tem o campo \"%2\".").arg(registro, campo));
    }
    throw Error(QStringLiteral("O leiaute não tem o registro \"%1\".").arg(registro));
}

leiautes::CampoLido Parte(const leiautes::CampoLido& campo, int deslocamento, int quantidade)
{
    // Example: for a field at 18 with size 13, Parte(campo, 5, 4) passes because 5 + 4 - 1 = 8 ≤
    // 13, and it returns start 22 with size 4.
    if (deslocamento < 1 || deslocamento + quantidade - 1 > campo.tamanho)
        throw Error(QStringLiteral("Parte %1+%2 fora do campo \"%3\" do registro \"%4\".")
                        .arg(deslocamento)
                        .arg(quantidade)
                        .arg(campo.campo, campo.registro));
    return {campo.registro, campo.campo, campo.inicio + deslocamento - 1, quantidade};
}

QString Le(const leiautes::CampoLido& campo, const QString& linha)
{
    return Trim(Copy(linha, campo.inicio, campo.tamanho));
}

void Escreve(QString& linha, const leiautes::CampoLido& campo, const QString& valor)
{
    // A longer value is cut to the field; a shorter one overwrites only its own length and leaves
    // the rest unchanged, so "ABCDE" given "XY" becomes "XYCDE". The line's length never changes.
    linha.replace(campo.inicio - 1, std::min<qsizetype>(valor.size(), campo.tamanho), valor.left(campo.tamanho));
}

}  // namespace kovra::layout
