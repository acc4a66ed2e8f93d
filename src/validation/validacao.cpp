// Reads a bank file against the registry's record tables: which layout it is,
// which record table each line belongs to, every field checked by its picture,
// and the structure (header, lots, trailers, counts and sums) by the family.
#include "kovrabank/validacao.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "kovrabank/layouts.h"
#include "layouts/unibanco/reader.h"

namespace kovra::validacao {

namespace {

using leiautes::DescricaoCampo;
using leiautes::DescricaoRegistro;
using leiautes::Familia;
using leiautes::Leiaute;

// One line of the file as read: its bytes (without the line end), its text and
// how it ended.
struct LinhaLida {
    QByteArray bytes;
    QString texto;
    bool crlf = false;
    bool ultimaSemFim = false;
};

std::vector<LinhaLida> LeLinhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(caminho));
    QByteArray dados = f.readAll();
    // A single trailing SUB (Ctrl-Z) byte is dropped before splitting, so it never becomes a last
    // line of one byte that would then fail the length check.
    if (dados.endsWith('\x1a'))
        dados.chop(1);
    // Lines split at CR, at LF or at the pair CR LF. For example "A\r\nB\nC" gives "A" (crlf), "B"
    // (ended by LF alone, crlf false) and "C" (ultimaSemFim). An empty file gives no lines, and a
    // file ending in CR LF gets no empty last line.
    std::vector<LinhaLida> r;
    qsizetype i = 0;
    while (i < dados.size()) {
        qsizetype j = i;
        // Scans to the next CR or LF, or to the end of the data. The line's bytes exclude the
        // terminator.
        while (j < dados.size() && dados[j] != '\r' && dados[j] != '\n')
            ++j;
        LinhaLida l;
        l.bytes = dados.mid(i, j - i);
        // The text is decoded from the same bytes, so later checks can use text positions and byte
        // positions alike only while each byte gives one character.
        l.texto = DeCp1252(l.bytes);
        if (j >= dados.size()) {
            l.ultimaSemFim = true;
            i = j;
        } else if (dados[j] == '\r' && j + 1 < dados.size() && dados[j + 1] == '\n') {
            l.crlf = true;
            i = j + 2;
        } else {
            i = j + 1;
        }
        r.push_back(std::move(l));
    }
    return r;
}

// The first UTF-8 multi-byte sequence of `bytes` (a lead byte C2..F4 followed by
// its continuation bytes): its 0-based offset, or -1. Windows-1252 text almost
// never holds such a pair ("Ã©" and the like are what UTF-8 looks like there).
qsizetype SequenciaUtf8(const QByteArray& bytes)
{
    // The loop stops one byte short of the end because a lead byte with no byte after it cannot
    // start a sequence.
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int seguintes = 0;
        // C0, C1 and F5..FF are excluded because no well-formed UTF-8 sequence starts with them.
        // Bytes below C2 are skipped as plain or continuation bytes.
        if (c >= 0xC2 && c <= 0xDF)
            seguintes = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            seguintes = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            seguintes = 3;
        else
            continue;
        // A lead byte whose continuation bytes would run past the end of the line is ignored, and
        // the scan goes on.
        if (i + seguintes >= bytes.size())
            continue;
        bool ok = true;
        for (int k = 1; k <= seguintes; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            ok = ok && d >= 0x80 && d <= 0xBF;
        }
        // For example the bytes "AB\xC3\xA9" return 2. The result is 0-based, and Le adds 1 to
        // report a position.
        if (ok)
            return i;
    }
    return -1;
}

QString Trecho(const QString& linha, int inicio, int fim)
{
    // Converts the layouts' 1-based inclusive positions to QString::mid. For example positions 5
    // to 7 give mid(4, 3). A line shorter than the field gives a shorter or empty piece, not an
    // error.
    return linha.mid(inicio - 1, fim - inicio + 1);
}

QString Trecho(const QString& linha, const DescricaoCampo& c)
{
    return Trecho(linha, c.inicio, c.fim);
}

const DescricaoCampo* Campo(const DescricaoRegistro& r, const QString& nome)
{
    // Returns the first field with exactly that name, or null. The pointer points into r.campos
    // and is only valid while r lives.
    for (const DescricaoCampo& c : r.campos)
        if (c.nome == nome)
            return &c;
    return nullptr;
}

bool SoDigitos(const QString& s)
{
    // Empty text is not numeric, so a field of width 0 never passes as digits.
    if (s.isEmpty())
        return false;
    // Only ASCII 0-9 are accepted. QChar::isDigit would also let through digits of other scripts,
    // which toLongLong could not read.
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool EhData(const DescricaoCampo& c)
{
    // A field counts as a date only by its shape and name: numeric, 6 or 8 wide, and named
    // "data...", "..._data..." or "...date...". Any other numeric field is never read as a date.
    const int n = c.fim - c.inicio + 1;
    return c.numerico && (n == 6 || n == 8) &&
           (c.nome.startsWith(QStringLiteral("data")) || c.nome.contains(QStringLiteral("_data")) ||
            c.nome.contains(QStringLiteral("date")));
}

// The date formats of a layout's 8-digit dates, in order of preference: PagFor
// writes year first, every other registered layout day first.
QStringList FormatosData(const Leiaute& l, int digitos)
{
    // Six digits are always day, month and two-digit year, whatever the layout.
    if (digitos == 6)
        return {QStringLiteral("ddMMyy")};
    // A one-record-per-item layout with 500-position records is taken as the year-first one. Any
    // other 8-digit date is read day first.
    if (l.familia == Familia::RegistroUnico && l.tamanhoRegistro == 500)
        return {QStringLiteral("yyyyMMdd")};
    return {QStringLiteral("ddMMyyyy")};
}

QString FormatoLegivel(const QString& f)
{
    // Turns a Qt format into the Portuguese notation shown to the user: "ddMMyyyy" becomes
    // "DDMMYYYY" and then "DDMMAAAA".
    QString r = f.toUpper();
    r.replace(QStringLiteral("YYYY"), QStringLiteral("AAAA")).replace(QStringLiteral("YY"), QStringLiteral("AA"));
    return r;
}

QDate LeData(const Leiaute& l, const QString& texto)
{
    // The text length chooses the formats. Lengths other than 6 or 8 get "ddMMyyyy", which cannot
    // parse them, so the date is invalid.
    for (const QString& f : FormatosData(l, int(texto.size()))) {
        QDate d = QDate::fromString(texto, f);
        // QDate reads "yy" as 19yy, so two-digit years below 50 are moved a century on. This gives
        // the window 1950 to 2049, and for example "010125" becomes 2025-01-01.
        if (d.isValid() && f == QStringLiteral("ddMMyy") && d.year() < 1950)
            d = d.addYears(100);
        if (d.isValid())
            return d;
    }
    return {};
}

// Check digit of a boleto's 44-digit barcode (position 5): modulo 11 over the other
// 43 digits, weights 2..9 from the right; 0, 10 and 11 give 1.
bool DigitoCodigoBarrasOk(const QString& codigo, QString& esperado)
{
    // Barcodes that are not 44 digits, start with 8 or are all zeros pass without a check. In
    // those cases esperado is left untouched, so callers use it only after a false return.
    if (codigo.size() != 44 || !SoDigitos(codigo) || codigo[0] == QLatin1Char('8') ||
        codigo == QString(44, QLatin1Char('0')))
        return true;  // collection slips (8...) have their own rules; an empty barcode is not checked here
    // The check digit at position 5 (index 4) is removed before weighing. The other 43 digits keep
    // their order.
    const QString semDigito = codigo.left(4) + codigo.mid(5);
    int soma = 0;
    int peso = 2;
    // Weights run 2, 3, ..., 9, 2, 3, ... starting from the rightmost digit.
    for (qsizetype i = semDigito.size() - 1; i >= 0; --i) {
        soma += semDigito[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    // For example a sum of 146 gives 146 % 11 = 3 and dv = 8. A remainder of 0 or 1 gives 11 or
    // 10, which become 1.
    int dv = 11 - soma % 11;
    if (dv == 0 || dv == 10 || dv == 11)
        dv = 1;
    esperado = QString::number(dv);
    return codigo[4].digitValue() == dv;
}

// The occurrence codes a layout's returns may carry, with their descriptions: its
// own list, then the list of the bank its codes belong to (Bradesco CNAB 240
// answers with FEBRABAN's codes).
QHash<QString, QString> Descricoes(const Leiaute& l)
{
    QHash<QString, QString> d;
    // The layout's own codes go in first, so on a duplicate its own description wins over a shared
    // list.
    for (const leiautes::Ocorrencia& o : l.ocorrencias)
        d.insert(QString::fromUtf8(o.codigo), QString::fromUtf8(o.descricao));
    if (l.bancoOcorrencias >= 0)
        for (const Leiaute& outro : leiautes::Todos())
            if (&outro != &l && outro.bancoOcorrencias == l.bancoOcorrencias)
                for (const leiautes::Ocorrencia& o : outro.ocorrencias)
                    if (!d.contains(QString::fromUtf8(o.codigo)))
                        d.insert(QString::fromUtf8(o.codigo), QString::fromUtf8(o.descricao));
    return d;
}

// The codes of an occurrence field: two characters each, Safra's second and
// further codes three; blanks skipped.
QStringList CodigosDoCampo(const DescricaoCampo& c, const QString& valor)
{
    // The width depends on the field name alone. For example "0214  " in a 2-wide field gives "02"
    // and "14", and the blank pair is dropped. A last piece shorter than the width is kept if it
    // is not blank.
    const int tamanho = c.nome == QStringLiteral("ocorrencia_2") || c.nome == QStringLiteral("ocorrencias_adicionais") ? 3 : 2;
    QStringList r;
    for (qsizetype k = 0; k < valor.size(); k += tamanho)
        if (const QString codigo = valor.mid(k, tamanho).trimmed(); !codigo.isEmpty())
            r << codigo;
    return r;
}

bool CampoDeOcorrencias(const DescricaoCampo& c)
{
    // A prefix match, so "ocorrencia_2" and "ocorrencias_adicionais" count as occurrence fields
    // too. Verificador::Campos leaves those two out of its code check, while Explica lists their
    // codes.
    return c.nome.startsWith(QStringLiteral("ocorrencia"));
}

// Unibanco answers in 500 positions with tables of its own (the reader's
// positions): a header, the detail kinds, a trailer.
bool RetornoUnibanco(const Leiaute& l, const std::vector<LinhaLida>& linhas)
{
    // Decided by the layout suffix and by the first line's byte length alone. The other lines are
    // not looked at.
    return l.sufixo == QStringLiteral("unibanco") && !linhas.empty() &&
           linhas.front().bytes.size() == retorno::unibanco::kTamanhoRetorno;
}

std::vector<DescricaoRegistro> TabelasRetornoUnibanco()
{
    std::vector<DescricaoRegistro> r;
    const retorno::unibanco::Campos& p = retorno::unibanco::Posicoes();
    // The header table is built by hand. It holds the record type at position 1 and the literal
    // and bank code at the reader's positions, with fim derived as inicio + tamanho - 1.
    r.push_back({QStringLiteral("header"),
                 {{1, 1, QStringLiteral("tipo_registro"), true, 0},
                  {p.literal.inicio, p.literal.inicio + p.literal.tamanho - 1, QStringLiteral("literal_retorno"), false, 0},
                  {p.banco.inicio, p.banco.inicio + p.banco.tamanho - 1, QStringLiteral("codigo_banco"), true, 0}}});
    // Every field the reader knows is grouped into a table named after its registro, with tables
    // created in the order first met.
    for (const leiautes::CampoLido& c : retorno::unibanco::Todos()) {
        // The literal and bank fields are skipped where their record is one of the header's
        // records, because the header table above already holds them.
        if (c.registro == p.literal.registro || c.registro == p.banco.registro || c.registro == p.tipoPagamento.registro)
            if (c.campo == p.literal.campo || c.campo == p.banco.campo)
                continue;
        auto it = std::find_if(r.begin(), r.end(), [&](const DescricaoRegistro& d) { return d.nome == c.registro; });
        if (it == r.end()) {
            r.push_back({c.registro, {}});
            it = r.end() - 1;
        }
        // The numeric flag is derived from the name. Fields named valor... get 2 decimals and
        // data... 0 decimals, and any other field is checked as free text.
        const bool numero = c.campo.startsWith(QStringLiteral("valor")) || c.campo.startsWith(QStringLiteral("data"));
        it->campos.push_back({c.inicio, c.inicio + c.tamanho - 1, c.campo, numero, c.campo.startsWith(QStringLiteral("valor")) ? 2 : 0});
    }
    // Fields are sorted by start because Verificador::Campos stops at the first field running past
    // the line's end, and that needs fields in position order.
    for (DescricaoRegistro& d : r)
        std::sort(d.campos.begin(), d.campos.end(), [](const DescricaoCampo& a, const DescricaoCampo& b) { return a.inicio < b.inicio; });
    // The trailer table checks only the record type.
    r.push_back({QStringLiteral("trailer"), {{1, 1, QStringLiteral("tipo_registro"), true, 0}}});
    return r;
}

QString TabelaUnibanco(const QString& linha)
{
    using retorno::unibanco::Tipo;
    const retorno::unibanco::Campos& p = retorno::unibanco::Posicoes();
    // The line kind chooses the table by the registro name of that kind's payment amount field, so
    // it names the same table TabelasRetornoUnibanco built from those fields.
    switch (retorno::unibanco::TipoDaLinha(linha)) {
    case Tipo::TituloDoBanco: return p.titulo.valorPagamento.registro;
    case Tipo::Conta: return p.conta.valorPagamento.registro;
    case Tipo::CodigoBarras: return p.barras.valorPagamento.registro;
    case Tipo::Tributo:
    // Tax and other payments share one table.
    case Tipo::Outro: return p.tributo.valorPagamento.registro;
    case Tipo::Nenhum: break;
    }
    // A line of no known kind gives an empty name. Candidatos then offers the empty-named table,
    // if one exists.
    return {};
}

// Checks lines against the tables of one reading. The layout and tables are held by reference, so
// both must outlive it. The occurrence descriptions are built once here. Candidatos keeps the
// current CNAB 240 lot's segment between calls, so lines must be passed in file order, once each.
class Verificador {
public:
    Verificador(const Leiaute& l, const std::vector<DescricaoRegistro>& registros, bool retorno, bool unibanco)
        : l_(l), registros_(registros), retorno_(retorno), unibanco_(unibanco), descricoes_(Descricoes(l))
    {
    }

    // The faults of one field table on a line, without keeping them.
    std::vector<Problema> Campos(int numero, const QString& linha, const DescricaoRegistro& r) const
    {
        std::vector<Problema> p;
        for (const DescricaoCampo& c : r.campos) {
            // This relies on fields being in position order: every field after the first one that
            // does not fit is skipped too.
            if (c.fim > linha.size())
                break;  // the length fault says it
            const QString v = Trecho(linha, c);
            // Builds one fault for the field being looked at, with its positions, the text found
            // and the text expected. It uses the same message shape as DoCampo.
            const auto falta = [&](const QString& esperado, const QString& motivo) {
                Problema x;
                x.linha = numero;
                x.registro = r.nome;
                x.campo = c.nome;
                x.inicio = c.inicio;
                x.fim = c.fim;
                x.encontrado = v;
                x.esperado = esperado;
                x.mensagem = QStringLiteral("Linha %1 (%2), campo %3 (posições %4 a %5): %6 \"%7\"; esperado %8.")
                                 .arg(numero)
                                 .arg(r.nome, c.nome)
                                 .arg(c.inicio)
                                 .arg(c.fim)
                                 .arg(motivo, v, esperado);
                p.push_back(std::move(x));
            };
            // A numeric field left wholly blank is what the layouts write for an
            // optional number (a PIX by key has no bank or account); any other
            // non-digit is a fault.
            if (c.numerico && !SoDigitos(v) && !v.trimmed().isEmpty()) {
                // The expected text gives the field width. For example positions 10 to 14 give "5
                // dígitos".
                falta(QStringLiteral("%1 dígitos").arg(c.fim - c.inicio + 1), QStringLiteral("valor não numérico"));
                // Each check ends with continue, so a field gets at most one of the number or date
                // faults.
                continue;
            }
            // An all-zero date is written for "no date" and is not checked. A date such as
            // "31022025" read day first fails and is reported with the readable format, here
            // "DDMMAAAA".
            if (EhData(c) && v != QString(v.size(), QLatin1Char('0')) && !LeData(l_, v).isValid()) {
                falta(QStringLiteral("uma data válida (%1)").arg(FormatoLegivel(FormatosData(l_, int(v.size())).first())),
                      QStringLiteral("data inexistente"));
                continue;
            }
            // Occurrence codes are judged only in returns and only when the layout has a code
            // list. The 3-character fields are left out.
            if (retorno_ && CampoDeOcorrencias(c) && !descricoes_.isEmpty() && c.nome != QStringLiteral("ocorrencia_2") &&
                c.nome != QStringLiteral("ocorrencias_adicionais")) {
                QStringList fora;
                // Every unknown code of the field goes into one fault, joined with commas, rather
                // than one fault per code.
                for (const QString& codigo : CodigosDoCampo(c, v))
                    if (!descricoes_.contains(codigo))
                        fora << codigo;
                if (!fora.isEmpty())
                    falta(QStringLiteral("códigos da lista de ocorrências do leiaute"),
                          QStringLiteral("código de ocorrência desconhecido (%1) em").arg(fora.join(QStringLiteral(", "))));
            }
            if (c.nome == QStringLiteral("codigo_barras")) {
                QString dv;
                if (!DigitoCodigoBarrasOk(v, dv)) {
                    falta(QStringLiteral("dígito verificador %1 na posição 5 do código de barras").arg(dv),
                          QStringLiteral("dígito verificador errado no código de barras"));
                    // A wrong barcode check digit is only a warning. It still counts as a fault
                    // when Escolhe compares tables.
                    p.back().aviso = true;
                }
            }
        }
        return p;
    }

    // The record tables a line may be, by the family's identification fields.
    std::vector<const DescricaoRegistro*> Candidatos(const QString& linha, bool primeira, bool ultima) const
    {
        std::vector<const DescricaoRegistro*> r;
        // Adds each table whose name passes the predicate, in the order the layout lists them.
        // That order settles ties in Escolhe.
        const auto com = [&](auto pred) {
            for (const DescricaoRegistro& d : registros_)
                if (pred(d.nome))
                    r.push_back(&d);
        };
        switch (l_.familia) {
        case Familia::Cnab240: {
            // In CNAB 240 the record type is position 8 and the segment letter is position 14. An
            // unknown type gives no candidates, and the line is reported as unrecognised.
            const QString tipo = linha.mid(7, 1);
            if (tipo == QStringLiteral("0"))
                com([](const QString& n) { return n == QStringLiteral("header de arquivo"); });
            else if (tipo == QStringLiteral("1")) {
                // Each lot header forgets the previous lot's segment, so the first detail of this
                // lot sets it again.
                segmentoDoLote_.clear();
                com([](const QString& n) { return n.startsWith(QStringLiteral("header de lote")); });
            }
            else if (tipo == QStringLiteral("5")) {
                // A lot of tax or utility payments may have a trailer of its own.
                const QString proprio = QStringLiteral("trailer de lote (%1)").arg(segmentoDoLote_);
                // For example, a lot whose first detail is segment O first looks for "trailer de
                // lote (O)" and falls back to the plain lot trailer only when the layout has no
                // such table.
                com([&](const QString& n) { return n == proprio; });
                if (r.empty())
                    com([](const QString& n) { return n == QStringLiteral("trailer de lote"); });
            }
            else if (tipo == QStringLiteral("9"))
                com([](const QString& n) { return n == QStringLiteral("trailer de arquivo"); });
            else if (tipo == QStringLiteral("3")) {
                // Only the lot's first detail sets the segment. Later details of other segments
                // leave it unchanged.
                if (segmentoDoLote_.isEmpty())
                    segmentoDoLote_ = linha.mid(13, 1);
                const QString seg = QStringLiteral("segmento ") + linha.mid(13, 1);
                // Names equal to the segment, or followed by a space or a hyphen, match. So
                // "segmento J" also offers "segmento J-52", but "segmento A" never offers a table
                // of another letter such as "segmento AB".
                com([&](const QString& n) {
                    return n == seg || n.startsWith(seg + QLatin1Char(' ')) || n.startsWith(seg + QLatin1Char('-'));
                });
            }
            break;
        }
        case Familia::RegistroUnico:
            // The first line can only be the header. The last line can be the trailer only if it
            // starts with 9; otherwise it is tried as a detail.
            if (primeira)
                com([](const QString& n) { return n == QStringLiteral("header"); });
            else if (ultima && linha.startsWith(QLatin1Char('9')))
                com([](const QString& n) { return n == QStringLiteral("trailer"); });
            else if (unibanco_)
                com([&](const QString& n) { return n == TabelaUnibanco(linha); });
            else {
                // A return is read with the layout's return tables where it has them.
                if (retorno_)
                    com([](const QString& n) { return n.startsWith(QStringLiteral("retorno")); });
                // Details are tried against every table except the header, the trailer and the
                // return tables. A return without return tables therefore falls back to the detail
                // tables.
                if (r.empty())
                    com([](const QString& n) { return n != QStringLiteral("header") && n != QStringLiteral("trailer") &&
                                                      !n.startsWith(QStringLiteral("retorno")); });
            }
            break;
        case Familia::PayTrl:
            // PAY/TRL tables are named by the first three characters of the record, so "PAY..." is
            // read only with the "PAY" table.
            com([&](const QString& n) { return n == linha.left(3); });
            break;
        }
        return r;
    }

    // The table a line is read with: among the candidates, the one it fits best
    // (fewest faults; the first on a tie). Null when none.
    const DescricaoRegistro* Escolhe(const QString& linha, int numero, bool primeira, bool ultima,
                                     std::vector<Problema>& problemas) const
    {
        const DescricaoRegistro* melhor = nullptr;
        std::vector<Problema> menos;
        // Every candidate is checked in full, and its faults are kept only while it is the best so
        // far.
        for (const DescricaoRegistro* d : Candidatos(linha, primeira, ultima)) {
            std::vector<Problema> p = Campos(numero, linha, *d);
            // The strict < keeps the earlier table on a tie. For example tables with 2, 0 and 0
            // faults choose the second.
            if (!melhor || p.size() < menos.size()) {
                melhor = d;
                menos = std::move(p);
            }
        }
        // With no candidates, the faults come back empty and the result is null.
        problemas = std::move(menos);
        return melhor;
    }

private:
    const Leiaute& l_;
    const std::vector<DescricaoRegistro>& registros_;
    bool retorno_ = false;
    bool unibanco_ = false;
    QHash<QString, QString> descricoes_;
    // Mutable because Candidatos, though const, must carry the lot's first segment from line to
    // line.
    mutable QString segmentoDoLote_;  // the segment of the lot's first detail
};

Problema DaLinha(int numero, const QString& registro, const QString& mensagem, const QString& encontrado = {},
                 const QString& esperado = {})
{
    Problema p;
    p.linha = numero;
    p.registro = registro;
    p.encontrado = encontrado;
    p.esperado = esperado;
    p.mensagem = mensagem;
    return p;
}

// A fault of one field, with the same message shape as the ones Verificador::Campos writes.
Problema DoCampo(int numero, const DescricaoRegistro& r, const DescricaoCampo& c, const QString& encontrado,
                 const QString& esperado, const QString& motivo)
{
    Problema p;
    p.linha = numero;
    p.registro = r.nome;
    p.campo = c.nome;
    p.inicio = c.inicio;
    p.fim = c.fim;
    p.encontrado = encontrado;
    p.esperado = esperado;
    p.mensagem = QStringLiteral("Linha %1 (%2), campo %3 (posições %4 a %5): %6 \"%7\"; esperado %8.")
                     .arg(numero)
                     .arg(r.nome, c.nome)
                     .arg(c.inicio)
                     .arg(c.fim)
                     .arg(motivo, encontrado, esperado);
    return p;
}

// A numeric field read as a whole number (0 when not numeric).
qint64 Numero(const QString& linha, const DescricaoCampo& c)
{
    // Blank or non-digit text gives 0. Callers check SoDigitos first wherever a 0 would be taken
    // for a real value.
    bool ok = false;
    const qint64 n = Trecho(linha, c).toLongLong(&ok);
    return ok ? n : 0;
}

// The amount a detail record carries, in cents: its payment amount, else its
// total, else its document amount.
std::optional<qint64> ValorDoDetalhe(const QString& linha, const DescricaoRegistro& r)
{
    // The first of these names present in the table decides. If its text does not fit the line or
    // is not all digits, the result is empty, and later names are not tried.
    for (const char* nome : {"valor_pagamento", "valor_arrecadado", "valor_credito", "valor_total", "valor_documento", "valor_titulo"}) {
        const DescricaoCampo* c = Campo(r, QString::fromLatin1(nome));
        if (!c)
            continue;
        // The record's amount field unreadable: no amount (its own fault says why).
        if (c->fim > linha.size() || !SoDigitos(Trecho(linha, *c)))
            return std::nullopt;
        // The amount is scaled to cents by the field's decimals. For example "0000012345" with 2
        // decimals gives 12345, and "123" with 0 decimals gives 12300.
        return Numero(linha, *c) * qint64(std::pow(10, 2 - c->decimais));
    }
    // A table with none of these fields has no amount, so it is not an item for Explica and adds
    // nothing to the PAY/TRL sum.
    return std::nullopt;
}

// What the registry says a file of this layout looks like, recognised from the
// file: the bank code in the header, the record length, the identifications.
const Leiaute* Reconhece(const std::vector<LinhaLida>& linhas)
{
    // An empty file has no layout.
    if (linhas.empty())
        return nullptr;
    const QString header = linhas.front().texto;
    // The length is the first line's byte count, not its character count. This is the same measure
    // the length fault uses.
    const int tamanho = int(linhas.front().bytes.size());
    // All line texts are gathered for the layouts' own recognisers.
    QStringList textos;
    for (const LinhaLida& l : linhas)
        textos << l.texto;
    // A one-record-per-item return names its bank in the header (Safra at 77-79,
    // Unibanco at 67-69), whatever its record length.
    if (header.mid(2, 7) == QStringLiteral("RETORNO"))
        for (const Leiaute& l : leiautes::Todos())
            if (l.registros && l.familia == Familia::RegistroUnico)
                for (const leiautes::Identificacao& id : l.identificacoes)
                    for (int inicio : {67, 77})
                        if (header.mid(inicio - 1, 3) == QString::number(id.banco).rightJustified(3, QLatin1Char('0')))
                            return &l;
    // generico holds the last CNAB 240 layout of this length checked only by length. soTamanho
    // holds the last layout of this length, and quantosSoTamanho counts them.
    const Leiaute* generico = nullptr;
    const Leiaute* soTamanho = nullptr;
    int quantosSoTamanho = 0;
    for (const Leiaute& l : leiautes::Todos()) {
        if (!l.registros)
            continue;
        // The family's first record: CNAB 240 header of 240 positions, PAY/TRL's 600.
        if (l.tamanhoRegistro != tamanho)
            continue;
        try {
            // A layout's own recogniser, when it has one and claims the file, wins before any bank
            // code comparison.
            if (l.reconhece && l.reconhece(textos))
                return &l;
        } catch (const Error&) {
            // a simulator that cannot read the file does not claim it
        }
        int banco = -1;
        // CNAB 240 puts the bank code in the first three positions. Other layouts read it from
        // their header table's codigo_banco field, and without such a field the bank stays -1 and
        // matches no identification.
        if (l.familia == Familia::Cnab240) {
            bool ok = false;
            banco = header.left(3).toInt(&ok);
            if (!ok)
                banco = -1;
        } else {
            for (const DescricaoRegistro& r : l.registros())
                if (r.nome == QStringLiteral("header"))
                    if (const DescricaoCampo* c = Campo(r, QStringLiteral("codigo_banco")))
                        banco = Trecho(header, *c).toInt();
        }
        // A layout is taken when any of its identifications names the bank read from the header.
        for (const leiautes::Identificacao& id : l.identificacoes)
            if (banco >= 0 && id.banco == banco)
                return &l;
        if (l.familia == Familia::Cnab240 && l.conferencia.estrutura == leiautes::Conferencia::Estrutura::SoTamanho)
            generico = &l;
        ++quantosSoTamanho;
        soTamanho = &l;
    }
    // The generic CNAB 240 layout is used only when the first line has type 0 at position 8, as a
    // CNAB 240 file header must.
    if (generico && header.mid(7, 1) == QStringLiteral("0"))
        return generico;
    // Otherwise a layout is chosen by length only when it is the single layout of that length. Two
    // or more leave the file unrecognised.
    return quantosSoTamanho == 1 ? soTamanho : nullptr;
}

const Leiaute& LeiauteDe(const std::vector<LinhaLida>& linhas, const QString& banco, bool& achou)
{
    achou = true;
    // A bank given by the caller is used as it stands, with no recognition. An unknown suffix, or
    // one without record tables, throws and lists the known suffixes.
    if (!banco.isEmpty()) {
        const Leiaute* l = leiautes::PorSufixo(banco);
        if (!l || !l->registros)
            throw Error(QStringLiteral("Banco desconhecido ou sem tabelas de registros: %1 (bancos: %2).")
                            .arg(banco, leiautes::SufixosProntos()));
        return *l;
    }
    const Leiaute* l = Reconhece(linhas);
    achou = l != nullptr;
    // When nothing is recognised, the first registered layout is returned only so that a reference
    // can be returned. With achou false the caller must not read the file with it.
    return l ? *l : leiautes::Todos().front();
}

bool EhRetorno(const Leiaute& l, const std::vector<LinhaLida>& linhas)
{
    if (linhas.empty())
        return false;
    const QString& h = linhas.front().texto;
    switch (l.familia) {
    case Familia::Cnab240:
        // In CNAB 240, position 143 of the header holds "2" for a return.
        return h.mid(142, 1) == QStringLiteral("2");
    case Familia::RegistroUnico:
        // PagFor says where the file comes from (1 the company, 2 the bank); the
        // others write "RETORNO" after the record type.
        if (l.registros)
            for (const DescricaoRegistro& r : l.registros())
                if (r.nome == QStringLiteral("header"))
                    if (const DescricaoCampo* c = Campo(r, QStringLiteral("codigo_origem")))
                        return Trecho(h, *c) == QStringLiteral("2");
        return h.mid(2, 7) == QStringLiteral("RETORNO");
    case Familia::PayTrl:
        // PAY/TRL files are always read as remittances.
        return false;
    }
    return false;
}

// Whether a CNAB 240 detail's amount is the item's: complements (B, C, W, Z,
// J-52) repeat or add to the amount of the segment before them.
bool ContaNaSoma(const DescricaoRegistro& r)
{
    static const QStringList complementos{QStringLiteral("segmento B"), QStringLiteral("segmento C"),
                                          QStringLiteral("segmento W"), QStringLiteral("segmento Z")};
    // Excluded are the complements' own names and names that continue after a space, such as
    // "segmento B ...". A name like "segmento BX" still counts.
    for (const QString& c : complementos)
        if (r.nome == c || r.nome.startsWith(c + QLatin1Char(' ')))
            return false;
    // Any name containing "-52" is excluded, so "segmento J-52" does not count while "segmento J"
    // does.
    return r.nome.indexOf(QStringLiteral("-52")) < 0;
}

// Structure of a CNAB 240 file: header first, lots of header, details and
// trailer, file trailer last; the lot trailer's count and sum and the file
// trailer's counts.
void Estrutura240(const std::vector<LinhaLida>& linhas, const std::vector<const DescricaoRegistro*>& tabelas,
                  std::vector<Problema>& p)
{
    // Le calls this only for a non-empty file, and tabelas has one entry per line, null where no
    // table fit.
    const int n = int(linhas.size());
    const auto tipo = [&](int i) { return linhas[i].texto.mid(7, 1); };
    // A wrong first or last record is reported here once. The loop below still walks every line.
    if (tipo(0) != QStringLiteral("0"))
        p.push_back(DaLinha(1, {}, QStringLiteral("Linha 1: o arquivo não começa pelo header de arquivo (tipo de registro 0)."),
                            tipo(0), QStringLiteral("0")));
    if (tipo(n - 1) != QStringLiteral("9"))
        p.push_back(DaLinha(n, {}, QStringLiteral("Linha %1: falta o trailer de arquivo (tipo de registro 9) no fim do arquivo.").arg(n),
                            tipo(n - 1), QStringLiteral("9")));
    // lotes counts the lot headers seen so far. inicioLote is the open lot header's index, or -1
    // outside a lot.
    int lotes = 0;
    int inicioLote = -1;
    // soma is the open lot's total in cents.
    qint64 soma = 0;
    // A lot holds one form of payment: its sum is of the amounts of its main
    // segment (the first detail's), never of complements that repeat them (the
    // J of a PIX by QR code after its A).
    QString primeiro;
    qint64 sequencia = 0;     // the last detail's number in the lot
    bool somaLegivel = true;  // every amount of the lot read (else its sum is not judged)
    for (int i = 0; i < n; ++i) {
        const QString t = tipo(i);
        const int numero = i + 1;
        // Every record of a lot carries its number (1, 2, 3...); the file's header
        // and trailer 0000 and 9999.
        if (const DescricaoRegistro* r = tabelas[i]) {
            // The expected lot number is 0 for the file header and 9999 for the file trailer.
            // Within the open lot it is the current lot count; a lot header is counted only below,
            // so +1 is added for it. For example, the second lot's header and details both expect
            // 2.
            const int esperado = t == QStringLiteral("0") ? 0 : t == QStringLiteral("9") ? 9999 : lotes + (t == QStringLiteral("1") ? 1 : 0);
            // The lot number is checked only where the table has a lot field holding digits. Blank
            // or non-numeric text is left to the field faults.
            if (const DescricaoCampo* c = Campo(*r, QStringLiteral("lote")); c && SoDigitos(Trecho(linhas[i].texto, *c)) &&
                                                                            Numero(linhas[i].texto, *c) != esperado)
                p.push_back(DoCampo(numero, *r, *c, Trecho(linhas[i].texto, *c),
                                    QString::number(esperado).rightJustified(c->fim - c->inicio + 1, QLatin1Char('0')),
                                    QStringLiteral("número do lote errado")));
        }
        if (t == QStringLiteral("1")) {
            // A new lot header while a lot is open reports the unclosed lot. The new lot then
            // starts anyway.
            if (inicioLote >= 0)
                p.push_back(DaLinha(numero, QStringLiteral("header de lote"),
                                    QStringLiteral("Linha %1: header de lote antes do trailer do lote aberto na linha %2.")
                                        .arg(numero)
                                        .arg(inicioLote + 1)));
            inicioLote = i;
            // Starting a lot resets its sum, the readability of the sum and its main segment.
            soma = 0;
            somaLegivel = true;
            primeiro.clear();
            ++lotes;
        } else if (t == QStringLiteral("3")) {
            // Details are numbered from 1 within their lot, each the previous one's
            // number or the next (HSBC numbers the item, its A and B alike).
            if (const DescricaoRegistro* r = tabelas[i]; r && inicioLote >= 0)
                if (const DescricaoCampo* c = Campo(*r, QStringLiteral("sequencial_registro")); c && SoDigitos(Trecho(linhas[i].texto, *c))) {
                    const qint64 lido = Numero(linhas[i].texto, *c);
                    const bool primeiroDoLote = i == inicioLote + 1;
                    // For example details numbered 1 (A), 1 (B), 2 (A) pass. A 3 after a 1 fails
                    // with expected "1 ou 2", and the first detail of a lot must be 1.
                    const bool ok = primeiroDoLote ? lido == 1 : (lido == sequencia || lido == sequencia + 1);
                    if (!ok) {
                        const QString esperado = primeiroDoLote ? QStringLiteral("1")
                                                                : QStringLiteral("%1 ou %2").arg(sequencia).arg(sequencia + 1);
                        p.push_back(DoCampo(numero, *r, *c, Trecho(linhas[i].texto, *c), esperado,
                                            QStringLiteral("número do registro no lote fora de ordem")));
                    }
                    // The number read is kept even when it is wrong, so one jump gives one fault
                    // rather than a fault on every later detail.
                    sequencia = lido;
                }
            // A detail outside a lot is reported, and it joins no sum.
            if (inicioLote < 0)
                p.push_back(DaLinha(numero, tabelas[i] ? tabelas[i]->nome : QString(),
                                    QStringLiteral("Linha %1: registro de detalhe fora de um lote (falta o header de lote).").arg(numero)));
            else if (primeiro.isEmpty())
                primeiro = linhas[i].texto.mid(13, 1);
            // Only details of the main segment that are not complements add to the sum. For
            // example, with A as the first detail, a later J of the same lot adds nothing.
            if (inicioLote >= 0 && tabelas[i] && ContaNaSoma(*tabelas[i]) && linhas[i].texto.mid(13, 1) == primeiro) {
                const std::optional<qint64> valor = ValorDoDetalhe(linhas[i].texto, *tabelas[i]);
                // The sum becomes unreadable only when an amount could not be read and the table
                // has a valor_pagamento field. A table with no payment amount field leaves it
                // readable.
                somaLegivel = somaLegivel && (valor.has_value() || !Campo(*tabelas[i], QStringLiteral("valor_pagamento")));
                soma += valor.value_or(0);
            }
        } else if (t == QStringLiteral("5")) {
            // A lot trailer with no open lot is reported, and its counts are not checked.
            if (inicioLote < 0) {
                p.push_back(DaLinha(numero, QStringLiteral("trailer de lote"),
                                    QStringLiteral("Linha %1: trailer de lote sem header de lote.").arg(numero)));
                continue;
            }
            if (const DescricaoRegistro* r = tabelas[i]) {
                if (const DescricaoCampo* c = Campo(*r, QStringLiteral("quantidade_registros")); c && SoDigitos(Trecho(linhas[i].texto, *c))) {
                    // The count takes in the lot header and trailer. For example a header at index
                    // 9 and a trailer at index 12 expect 4 records.
                    const qint64 esperado = i - inicioLote + 1;
                    if (Numero(linhas[i].texto, *c) != esperado)
                        p.push_back(DoCampo(numero, *r, *c, Trecho(linhas[i].texto, *c), QString::number(esperado),
                                            QStringLiteral("quantidade de registros do lote errada")));
                }
                if (const DescricaoCampo* c = Campo(*r, QStringLiteral("somatoria_valores")); c && SoDigitos(Trecho(linhas[i].texto, *c))) {
                    // The trailer's sum is scaled to cents like the details' amounts. A lot with
                    // an unreadable amount is not judged.
                    const qint64 lido = Numero(linhas[i].texto, *c) * qint64(std::pow(10, 2 - c->decimais));
                    if (lido != soma && somaLegivel)
                        p.push_back(DoCampo(numero, *r, *c, Trecho(linhas[i].texto, *c),
                                            QStringLiteral("%1 (a soma dos valores do lote)")
                                                .arg(QString::number(soma).rightJustified(c->fim - c->inicio + 1, QLatin1Char('0'))),
                                            QStringLiteral("somatória dos valores do lote errada")));
                }
            }
            // The lot is closed whether or not its trailer had a table, so a later lot header does
            // not report it as left open.
            inicioLote = -1;
        } else if (t == QStringLiteral("9")) {
            if (inicioLote >= 0)
                p.push_back(DaLinha(numero, QStringLiteral("trailer de arquivo"),
                                    QStringLiteral("Linha %1: falta o trailer do lote aberto na linha %2.").arg(numero).arg(inicioLote + 1)));
            // A file trailer anywhere but the last line is reported. Its counts are still checked.
            if (i != n - 1)
                p.push_back(DaLinha(numero, QStringLiteral("trailer de arquivo"),
                                    QStringLiteral("Linha %1: há registros depois do trailer de arquivo.").arg(numero)));
            if (const DescricaoRegistro* r = tabelas[i]) {
                const auto confere = [&](const QString& nome, qint64 esperado, const QString& motivo) {
                    const DescricaoCampo* c = Campo(*r, nome);
                    if (c && SoDigitos(Trecho(linhas[i].texto, *c)) && Numero(linhas[i].texto, *c) != esperado)
                        p.push_back(DoCampo(numero, *r, *c, Trecho(linhas[i].texto, *c), QString::number(esperado), motivo));
                };
                // The lots counted are every lot header seen. The file's record count is every
                // line of the file.
                confere(QStringLiteral("quantidade_lotes"), lotes, QStringLiteral("quantidade de lotes errada"));
                confere(QStringLiteral("quantidade_registros"), n, QStringLiteral("quantidade de registros do arquivo errada"));
            }
        } else if (t != QStringLiteral("0") || i != 0) {
            p.push_back(DaLinha(numero, {}, QStringLiteral("Linha %1: tipo de registro \"%2\" fora do lugar ou desconhecido.").arg(numero).arg(t), t,
                                QStringLiteral("0, 1, 3, 5 ou 9")));
        }
    }
}

// Structure of a one-record-per-item file: header first, trailer last, each
// record's sequence number its line, the trailer's count and total.
void EstruturaSequencial(const std::vector<LinhaLida>& linhas, const std::vector<const DescricaoRegistro*>& tabelas,
                         std::vector<Problema>& p)
{
    const int n = int(linhas.size());
    // The trailer is judged by the table chosen for the last line. A last line that did not start
    // with 9 was read as a detail and is reported here.
    if (!tabelas[n - 1] || tabelas[n - 1]->nome != QStringLiteral("trailer")) {
        p.push_back(DaLinha(n, {}, QStringLiteral("Linha %1: falta o registro trailer (tipo 9) no fim do arquivo.").arg(n),
                            linhas[n - 1].texto.left(1), QStringLiteral("9")));
    }
    qint64 soma = 0;
    for (int i = 0; i < n; ++i) {
        const DescricaoRegistro* r = tabelas[i];
        if (!r)
            continue;
        const QString& t = linhas[i].texto;
        const int numero = i + 1;
        if (const DescricaoCampo* c = Campo(*r, QStringLiteral("numero_sequencial")); c && SoDigitos(Trecho(t, *c)) &&
                                                                                     Numero(t, *c) != numero)
            p.push_back(DoCampo(numero, *r, *c, Trecho(t, *c), QString::number(numero).rightJustified(c->fim - c->inicio + 1, QLatin1Char('0')),
                                QStringLiteral("número sequencial fora de ordem")));
        if (r->nome != QStringLiteral("header") && r->nome != QStringLiteral("trailer"))
            soma += ValorDoDetalhe(t, *r).value_or(0);
        // Counts are read only from the trailer on the last line.
        if (r->nome == QStringLiteral("trailer") && i == n - 1) {
            for (const char* nome : {"quantidade_registros", "quantidade_pagamentos"}) {
                const DescricaoCampo* c = Campo(*r, QString::fromLatin1(nome));
                if (!c || !SoDigitos(Trecho(t, *c)))
                    continue;
                const qint64 lido = Numero(t, *c);
                // Layouts count either every line or the items alone.
                if (lido != n && lido != n - 2)
                    p.push_back(DoCampo(numero, *r, *c, Trecho(t, *c), QStringLiteral("%1 (linhas) ou %2 (itens)").arg(n).arg(n - 2),
                                        QStringLiteral("quantidade errada")));
            }
        }
    }
}

// PAY/TRL: the TRL's counts of PAY records and the sum of their amounts.
void EstruturaPayTrl(const std::vector<LinhaLida>& linhas, const std::vector<const DescricaoRegistro*>& tabelas,
                     std::vector<Problema>& p)
{
    const int n = int(linhas.size());
    // Without a TRL line at the end, nothing else is checked, and the only fault is the missing
    // TRL.
    if (!linhas[n - 1].texto.startsWith(QStringLiteral("TRL"))) {
        p.push_back(DaLinha(n, {}, QStringLiteral("Linha %1: falta o registro TRL no fim do arquivo.").arg(n),
                            linhas[n - 1].texto.left(3), QStringLiteral("TRL")));
        return;
    }
    int pays = 0;
    qint64 soma = 0;
    // Every line before the last must be read with the PAY table. Any other line, including an
    // unrecognised one, is reported as misplaced.
    for (int i = 0; i < n - 1; ++i) {
        if (tabelas[i] && tabelas[i]->nome == QStringLiteral("PAY")) {
            ++pays;
            // For example PAY lines of 100, 250 and 50 cents give 400, and the TRL's valor_total
            // must say 400 cents after scaling.
            soma += ValorDoDetalhe(linhas[i].texto, *tabelas[i]).value_or(0);
        } else {
            p.push_back(DaLinha(i + 1, {}, QStringLiteral("Linha %1: registro \"%2\" onde se espera PAY.").arg(i + 1).arg(linhas[i].texto.left(3)),
                                linhas[i].texto.left(3), QStringLiteral("PAY")));
        }
    }
    // With no table for the TRL, its counts cannot be read, and nothing more is checked.
    const DescricaoRegistro* r = tabelas[n - 1];
    if (!r)
        return;
    const QString& t = linhas[n - 1].texto;
    // Each count field present must equal the number of PAY lines. The number of lines is not
    // used.
    for (const char* nome : {"quantidade_pagamentos", "quantidade_registros"}) {
        const DescricaoCampo* c = Campo(*r, QString::fromLatin1(nome));
        if (c && SoDigitos(Trecho(t, *c)) && Numero(t, *c) != pays)
            p.push_back(DoCampo(n, *r, *c, Trecho(t, *c), QString::number(pays), QStringLiteral("quantidade de pagamentos errada")));
    }
    if (const DescricaoCampo* c = Campo(*r, QStringLiteral("valor_total")); c && SoDigitos(Trecho(t, *c)) &&
                                                                           Numero(t, *c) * qint64(std::pow(10, 2 - c->decimais)) != soma)
        p.push_back(DoCampo(n, *r, *c, Trecho(t, *c), QString::number(soma), QStringLiteral("valor total errado")));
}

// The record length a line of this layout must have (PAY/TRL: by record).
int TamanhoDe(const Leiaute& l, const QString& linha)
{
    if (l.familia == Familia::PayTrl) {
        // In PAY/TRL the TRL record has a fixed length of 100. PAY records use the layout's
        // length.
        if (linha.startsWith(QStringLiteral("TRL")))
            return 100;
        return l.tamanhoRegistro;
    }
    return l.tamanhoRegistro;
}

struct Leitura {
    // Null when the file is empty or its layout was not recognised. Explica tests it before
    // reading.
    const Leiaute* leiaute = nullptr;
    std::vector<LinhaLida> linhas;
    std::vector<DescricaoRegistro> registros;
    // The pointers point into registros of this same struct, so registros must be kept alongside
    // tabelas for as long as they are used.
    std::vector<const DescricaoRegistro*> tabelas;  // per line; null when none fits
    Resultado resultado;
};

Leitura Le(const QString& caminho, const QString& banco)
{
    Leitura x;
    x.linhas = LeLinhas(caminho);
    Resultado& res = x.resultado;
    res.linhas = int(x.linhas.size());
    if (x.linhas.empty()) {
        res.problemas.push_back(DaLinha(0, {}, QStringLiteral("O arquivo %1 está vazio.").arg(caminho)));
        return x;
    }
    bool achou = false;
    const Leiaute& l = LeiauteDe(x.linhas, banco, achou);
    // An unrecognised file gives one fault naming the first line's length and its first three
    // characters. No line is checked.
    if (!achou) {
        res.problemas.push_back(DaLinha(0, {},
                                        QStringLiteral("O leiaute do arquivo %1 não foi reconhecido (registro de %2 posições, "
                                                       "banco \"%3\"). Informe o banco do arquivo: %4.")
                                            .arg(caminho)
                                            .arg(x.linhas.front().bytes.size())
                                            .arg(x.linhas.front().texto.left(3), leiautes::SufixosProntos())));
        return x;
    }
    x.leiaute = &l;
    res.sufixo = l.sufixo;
    res.leiaute = l.nome;
    res.retorno = EhRetorno(l, x.linhas);
    const bool unibanco = RetornoUnibanco(l, x.linhas);
    // A Unibanco return is read with tables built from its reader's positions instead of the
    // layout's. Either way the tables are copied into the reading.
    x.registros = unibanco ? TabelasRetornoUnibanco() : l.registros();
    Verificador v(l, x.registros, res.retorno, unibanco);
    const int n = int(x.linhas.size());
    for (int i = 0; i < n; ++i) {
        const LinhaLida& ll = x.linhas[i];
        const int numero = i + 1;
        // The line-end fault comes first and is independent of the table chosen, so a line can
        // carry it along with any other fault.
        if (!ll.crlf)
            res.problemas.push_back(DaLinha(numero, {},
                                            ll.ultimaSemFim ? QStringLiteral("Linha %1: a última linha não termina com CR LF.").arg(numero)
                                                            : QStringLiteral("Linha %1: a linha termina só com LF (ou só CR); esperado CR LF.").arg(numero),
                                            {}, QStringLiteral("CR LF")));
        const qsizetype utf8 = SequenciaUtf8(ll.bytes);
        // A Unibanco return's lines must all have the reader's length. Otherwise the length comes
        // from the layout and the record.
        const int tamanho = unibanco ? retorno::unibanco::kTamanhoRetorno : TamanhoDe(l, ll.texto);
        if (ll.bytes.size() != tamanho)
            res.problemas.push_back(DaLinha(numero, {},
                                            QStringLiteral("Linha %1: o registro tem %2 bytes; esperado %3.").arg(numero).arg(ll.bytes.size()).arg(tamanho),
                                            QString::number(ll.bytes.size()), QString::number(tamanho)));
        std::vector<Problema> campos;
        const DescricaoRegistro* r = v.Escolhe(ll.texto, numero, i == 0, i == n - 1, campos);
        // A pointer, possibly null, is pushed for every line, so the structure checks can index
        // tabelas by line.
        x.tabelas.push_back(r);
        if (utf8 >= 0) {
            // Named after the field the accent lies in, when the line's table is known.
            const QString acento = QString::fromUtf8(ll.bytes.mid(utf8, 4)).left(1);
            Problema p = DaLinha(numero, r ? r->nome : QString(),
                                 QStringLiteral("Linha %1, posição %2: caractere acentuado em UTF-8 (\"%3\"); o arquivo deve "
                                                "estar em Windows-1252, um byte por caractere.")
                                     .arg(numero)
                                     .arg(utf8 + 1)
                                     .arg(acento),
                                 acento, QStringLiteral("Windows-1252"));
            // The accent fault takes the name and positions of the field holding the byte's
            // 1-based position, when the line's table has one.
            if (r)
                for (const DescricaoCampo& c : r->campos)
                    if (c.inicio <= utf8 + 1 && utf8 + 1 <= c.fim) {
                        p.campo = c.nome;
                        p.inicio = c.inicio;
                        p.fim = c.fim;
                        p.mensagem = QStringLiteral("Linha %1 (%2), campo %3 (posições %4 a %5): caractere acentuado em UTF-8 "
                                                    "(\"%6\") na posição %7; o arquivo deve estar em Windows-1252, um byte por "
                                                    "caractere.")
                                         .arg(numero)
                                         .arg(r->nome, c.nome)
                                         .arg(c.inicio)
                                         .arg(c.fim)
                                         .arg(acento)
                                         .arg(utf8 + 1);
                    }
            res.problemas.push_back(std::move(p));
        }
        // A line with no table gets only its line faults and the unrecognised fault. Its field
        // faults are not reported.
        if (!r) {
            res.problemas.push_back(DaLinha(numero, {}, QStringLiteral("Linha %1: registro não reconhecido no leiaute %2.").arg(numero).arg(l.nome)));
            continue;
        }
        for (Problema& p : campos) {
            // A field fault lying over the accent's position is dropped, so the accent is reported
            // once.
            if (utf8 >= 0 && p.campo.size() && p.inicio <= utf8 + 1 && utf8 + 1 <= p.fim)
                continue;  // one fault for the accent
            res.problemas.push_back(std::move(p));
        }
    }
    // The structure checks run after every line has its table.
    switch (l.familia) {
    case Familia::Cnab240:
        Estrutura240(x.linhas, x.tabelas, res.problemas);
        break;
    case Familia::RegistroUnico:
        EstruturaSequencial(x.linhas, x.tabelas, res.problemas);
        break;
    case Familia::PayTrl:
        EstruturaPayTrl(x.linhas, x.tabelas, res.problemas);
        break;
    }
    std::stable_sort(res.problemas.begin(), res.problemas.end(),
                     [](const Problema& a, const Problema& b) { return a.linha < b.linha; });
    return x;
}

QString DataIso(const Leiaute& l, const QString& texto)
{
    const QDate d = LeData(l, texto);
    // An invalid or blank date gives an empty string, not an error.
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString Primeiro(const QString& linha, const DescricaoRegistro& r, std::initializer_list<const char*> nomes)
{
    // Names are tried in order. The first field that exists, fits in the line and is not blank
    // after trimming gives the value.
    for (const char* nome : nomes)
        if (const DescricaoCampo* c = Campo(r, QString::fromLatin1(nome)); c && c->fim <= linha.size())
            if (const QString v = Trecho(linha, *c).trimmed(); !v.isEmpty())
                return v;
    return {};
}

bool EhItem(const Leiaute& l, const DescricaoRegistro& r, const QString& linha)
{
    // Headers, trailers and the TRL record are never items.
    if (r.nome.startsWith(QStringLiteral("header")) || r.nome.startsWith(QStringLiteral("trailer")) ||
        r.nome == QStringLiteral("TRL"))
        return false;
    // CNAB 240 complements are not items of their own, because their amounts belong to the segment
    // before them.
    if (l.familia == Familia::Cnab240 && !ContaNaSoma(r))
        return false;
    // A detail counts as an item only when its amount can be read.
    return ValorDoDetalhe(linha, r).has_value();
}

}  // namespace

Resultado Valida(const QString& caminho, const QString& banco)
{
    // Returns the faults only. A file whose layout is not recognised yields its faults rather than
    // throwing.
    return Le(caminho, banco).resultado;
}

Explicacao Explica(const QString& caminho, const QString& banco)
{
    Leitura x = Le(caminho, banco);
    // Unlike Valida, this needs a layout. An empty or unrecognised file throws with its first
    // fault's message.
    if (!x.leiaute)
        throw Error(x.resultado.problemas.empty() ? QStringLiteral("O leiaute do arquivo %1 não foi reconhecido.").arg(caminho)
                                                  : x.resultado.problemas.front().mensagem);
    const Leiaute& l = *x.leiaute;
    const QHash<QString, QString> descricoes = Descricoes(l);
    Explicacao e;
    e.sufixo = l.sufixo;
    e.leiaute = l.nome;
    e.retorno = x.resultado.retorno;
    // Set at each lot header and kept until the next one. In layouts without lot headers it stays
    // empty.
    QString formaDoLote;  // CNAB 240: the lot header's form of payment
    for (size_t i = 0; i < x.linhas.size(); ++i) {
        const DescricaoRegistro* r = x.tabelas[i];
        const QString& t = x.linhas[i].texto;
        if (r && r->nome.startsWith(QStringLiteral("header de lote")))
            formaDoLote = Primeiro(t, *r, {"forma_lancamento"});
        // Only lines with a table that are items get an entry. The line numbers are 1-based like
        // the faults'.
        if (!r || !EhItem(l, *r, t))
            continue;
        Item it;
        it.linha = int(i) + 1;
        it.registro = r->nome;
        // Without a lot form, the table name alone describes the item.
        it.forma = formaDoLote.isEmpty() ? r->nome : QStringLiteral("%1, forma de lançamento %2").arg(r->nome, formaDoLote);
        it.nossoNumero = Primeiro(t, *r, {"nosso_numero", "numero_item"});
        // Safra's returns give the item's kind ("D", "T") in a field of its own.
        if (const QString tipo = Primeiro(t, *r, {"tipo_item"}); !tipo.isEmpty() && Campo(*r, QStringLiteral("numero_item")))
            it.nossoNumero = tipo + it.nossoNumero;
        it.seuNumero = Primeiro(t, *r, {"seu_numero", "numero_pagamento", "referencia_cliente", "numero_titulo"});
        // The first name present and not blank wins, so a document number is used only when no
        // name is written.
        it.favorecido = Primeiro(t, *r, {"nome_favorecido", "nome_beneficiario", "nome_fornecedor", "nome_concessionaria",
                                         "nome_contribuinte", "cnpj_cpf_favorecido", "identificacao_contribuinte"});
        // EhItem has already required a readable amount, so the 0 fallback does not come into play
        // here.
        it.valor = double(ValorDoDetalhe(t, *r).value_or(0)) / 100.0;
        // The item's date is the payment date, else the effective date, else the due date.
        it.data = DataIso(l, Primeiro(t, *r, {"data_pagamento", "data_efetiva", "data_vencimento"}));
        it.vencimento = DataIso(l, Primeiro(t, *r, {"data_vencimento"}));
        // Every occurrence field's codes are listed, including the 3-character ones. An unknown
        // code gets an empty description.
        for (const DescricaoCampo& c : r->campos)
            if (CampoDeOcorrencias(c) && c.fim <= t.size())
                for (const QString& codigo : CodigosDoCampo(c, Trecho(t, c)))
                    it.ocorrencias.push_back({codigo, descricoes.value(codigo)});
        e.itens.push_back(std::move(it));
    }
    return e;
}

}  // namespace kovra::validacao
