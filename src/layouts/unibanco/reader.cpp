// U_ProcessarRetornoUnibanco: Unibanco's return reader.
#include "layouts/unibanco/reader.h"

#include "kovrabank/clock.h"
#include "kovrabank/text.h"
#include "layouts/layout.h"
#include "layouts/unibanco/module.h"

namespace kovra::retorno {

namespace unibanco {

namespace {

using leiautes::CampoLido;

// Turns an inclusive range into a start and a width: 165 to 194 gives width 30, and 1 to 1 gives
// width 1.
CampoLido C(const char* registro, const char* campo, int inicio, int fim)
{
    return {QString::fromUtf8(registro), QString::fromUtf8(campo), inicio, fim - inicio + 1};
}

Campos Monta()
{
    Campos c;
    c.tipoRegistro = C("retorno", "tipo_registro", 1, 1);
    c.literal = C("retorno header", "literal_retorno", 3, 9);
    c.banco = C("retorno header", "banco", 67, 69);
    c.tipoPagamento = C("retorno tipo 2", "tipo_pagamento", 65, 65);

    const char* t = "retorno título do banco";
    c.titulo.fornecedor = C(t, "nome_favorecido", 165, 194);
    c.titulo.agencia = C(t, "agencia", 195, 198);
    c.titulo.conta = C(t, "conta", 199, 204);
    c.titulo.digitoConta = C(t, "digito_conta", 205, 205);
    c.titulo.banco = C(t, "banco", 215, 217);
    c.titulo.nossoNumero = C(t, "seu_numero", 273, 282);
    c.titulo.situacao = C(t, "situacao", 376, 377);
    c.titulo.presenca = C(t, "data_efetivacao", 378, 383);
    c.titulo.vencimento = C(t, "data_pagamento", 399, 404);
    c.titulo.valorDocumento = C(t, "valor_documento", 405, 417);
    c.titulo.valorPagamento = C(t, "valor_pago", 488, 500);

    const char* k = "retorno conta";
    c.conta.banco = C(k, "banco", 44, 47);
    c.conta.agencia = C(k, "agencia", 48, 51);
    c.conta.conta = C(k, "conta", 52, 61);
    c.conta.valorDocumento = C(k, "valor_pagamento", 66, 78);
    // The account record carries one amount, so the paid amount reads the same positions as the
    // document amount; the barcode and tax kinds do the same below.
    c.conta.valorPagamento = c.conta.valorDocumento;
    c.conta.nossoNumero = C(k, "seu_numero", 79, 93);
    c.conta.fornecedor = C(k, "nome_favorecido", 106, 135);
    c.conta.vencimento = C(k, "data_pagamento", 253, 258);
    c.conta.digitoAgencia = C(k, "digito_agencia", 324, 324);
    c.conta.digitoConta = C(k, "digito_conta", 325, 325);
    c.conta.presenca = C(k, "data_efetivacao", 351, 356);
    c.conta.situacao = C(k, "situacao", 376, 377);
    // Five two-digit occurrence codes; C gives each a width of 2, e.g. 384-385. The tax record
    // reuses these same positions below.
    const int ir[5] = {384, 386, 388, 400, 402};
    for (int i = 0; i < 5; ++i)
        c.conta.ocorrencias[i] = C(k, "ocorrencias", ir[i], ir[i] + 1);

    const char* b = "retorno código de barras";
    c.barras.banco = C(b, "banco", 44, 47);
    c.barras.valorDocumento = C(b, "valor_pagamento", 66, 78);
    c.barras.valorPagamento = c.barras.valorDocumento;
    // The item key comes back where every type 2 record carries it; 231-245 hold
    // the title's number as the company typed it, which is no item key.
    c.barras.nossoNumero = C(b, "seu_numero", 79, 93);
    c.barras.presenca = C(b, "data_efetivacao", 100, 105);
    c.barras.fornecedor = C(b, "nome_favorecido", 106, 135);
    c.barras.vencimento = C(b, "data_pagamento", 253, 258);
    c.barras.situacao = C(b, "situacao", 376, 377);
    // The barcode record keeps its occurrences elsewhere: 378-379, 380-381, 383-384, 385-386 and
    // 387-388.
    const int irb[5] = {378, 380, 383, 385, 387};
    for (int i = 0; i < 5; ++i)
        c.barras.ocorrencias[i] = C(b, "ocorrencias", irb[i], irb[i] + 1);

    const char* x = "retorno tributo";
    c.tributo.agencia = C(x, "agencia", 2, 5);
    c.tributo.conta = C(x, "conta", 6, 11);
    c.tributo.digitoConta = C(x, "digito_conta", 12, 12);
    c.tributo.fornecedor = C(x, "nome_contribuinte", 13, 42);
    c.tributo.valorDocumento = C(x, "valor_pagamento", 66, 78);
    c.tributo.valorPagamento = c.tributo.valorDocumento;
    c.tributo.guia = C(x, "tipo_guia", 334, 334);
    c.tributo.presenca = C(x, "data_pagamento", 351, 356);
    // The tax record has a single date, year first, so due date and presence read the same
    // positions.
    c.tributo.vencimento = c.tributo.presenca;
    c.tributo.nossoNumero = C(x, "seu_numero", 357, 367);
    c.tributo.situacao = C(x, "situacao", 376, 377);
    for (int i = 0; i < 5; ++i)
        c.tributo.ocorrencias[i] = C(x, "ocorrencias", ir[i], ir[i] + 1);
    return c;
}

// The field's text as it lies in the line, by start and width; used where codes and dates are
// compared as written.
QString Bruto(const CampoLido& campo, const QString& linha)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

const Campos::Registro& DoTipo(Tipo t)
{
    const Campos& p = Posicoes();
    switch (t) {
    case Tipo::TituloDoBanco: return p.titulo;
    case Tipo::Conta: return p.conta;
    case Tipo::CodigoBarras: return p.barras;
    default: return p.tributo;
    }
}

// A payment made is "17" or "22" on a title of the bank and "52" on every other kind; any other
// status leaves the item unprocessed.
bool ConfirmaPagamento(Tipo t, const QString& situacao)
{
    if (t == Tipo::TituloDoBanco)
        return situacao == u"17" || situacao == u"22";
    return situacao == u"52";
}

// Blank and "000000" both mean no date; callers test this before DataSeisDigitos, which would call
// "000000" invalid.
bool Zerada(const QString& presenca)
{
    return Trim(presenca).isEmpty() || presenca == u"000000";
}

}  // namespace

// Built on the first call and then shared by the reader and the simulator.
const Campos& Posicoes()
{
    static const Campos c = Monta();
    return c;
}

// Header fields come first, then each kind's fields in a fixed order; fields Monta leaves unset
// for a kind are left out, so guia appears for the tax kind only.
std::vector<leiautes::CampoLido> Todos()
{
    const Campos& p = Posicoes();
    std::vector<CampoLido> v{p.tipoRegistro, p.literal, p.banco, p.tipoPagamento};
    for (const Campos::Registro* r : {&p.titulo, &p.conta, &p.barras, &p.tributo})
        for (const CampoLido& c : {r->fornecedor, r->banco, r->agencia, r->digitoAgencia, r->conta, r->digitoConta,
                                   r->nossoNumero, r->valorDocumento, r->valorPagamento, r->situacao, r->vencimento,
                                   r->presenca, r->ocorrencias[0], r->ocorrencias[1], r->ocorrencias[2],
                                   r->ocorrencias[3], r->ocorrencias[4], r->guia})
            if (c.tamanho > 0)
                v.push_back(c);
    return v;
}

Tipo TipoDaLinha(const QString& linha)
{
    // Position 1 decides: "1" is a title of the bank, "2" goes on to position 65, and anything
    // else, header and trailer included, is Nenhum.
    const QString tipo = Trim(Copy(linha, 1, 1));
    if (tipo == u"1")
        return Tipo::TituloDoBanco;
    if (tipo != u"2")
        return Tipo::Nenhum;
    const QString k = Trim(Bruto(Posicoes().tipoPagamento, linha));
    // The size check keeps a blank position 65 out of Conta, since an empty string is contained in
    // any string; "5" falls through to Outro.
    if (k.size() == 1 && QStringLiteral("0123478").contains(k))
        return Tipo::Conta;
    if (k == u"9")
        return Tipo::CodigoBarras;
    if (k == u"6")
        return Tipo::Tributo;
    return Tipo::Outro;
}

// With hoje in 2024, "150399" first gives 2099, more than 49 years ahead, so it becomes 1999;
// "010130" stays 2030.
QDate DataSeisDigitos(const QString& texto, bool anoPrimeiro, const QDate& hoje)
{
    if (texto.size() != 6 || !SoDigitos(texto))
        return {};
    // DDMMYY takes the year at offset 4 and the day at 0; YYMMDD swaps them; the month is always
    // at offset 2.
    const int a = texto.mid(anoPrimeiro ? 0 : 4, 2).toInt();
    const int m = texto.mid(2, 2).toInt();
    const int d = texto.mid(anoPrimeiro ? 4 : 0, 2).toInt();
    int ano = (hoje.year() / 100) * 100 + a;
    if (ano > hoje.year() + 49)
        ano -= 100;
    else if (ano < hoje.year() - 50)
        ano += 100;
    return QDate(ano, m, d);  // invalid when there is no such day
}

}  // namespace unibanco

using namespace unibanco;

std::vector<leiautes::CampoLido> LeitorUnibanco::Campos()
{
    // The return's records are the bank's own, not the remittance's: only the
    // record type lies where the remittance has it (see unibanco::Todos()).
    return {layout::Posicao(leiautes::unibanco::Registros(), QStringLiteral("header"), QStringLiteral("tipo_registro"))};
}

// The checks run in order: record type 0, then a remittance's "REMESSA" literal, then bank 409;
// the first to fail throws RetornoRecusado.
void LeitorUnibanco::ConfereCabecalho(const QString& header)
{
    const unibanco::Campos& p = Posicoes();
    if (Copy(header, 1, 1) != u"0")
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno Unibanco: a linha 1 não é um header de arquivo "
                                             "(posição 1 = \"%1\").")
                                  .arg(Copy(header, 1, 1)));
    if (Bruto(p.literal, header) == u"REMESSA")
        throw RetornoRecusado(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    // The message prints the field's range from its start and width, 67 to 69.
    if (Bruto(p.banco, header) != u"409")
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno do Unibanco: a linha 1 traz o banco \"%1\" "
                                             "(posições %2 a %3), não 409.")
                                  .arg(Bruto(p.banco, header))
                                  .arg(p.banco.inicio)
                                  .arg(p.banco.inicio + p.banco.tamanho - 1));
}

// The header is skipped here, the last line must be the trailer, and every line between must be
// type 1 or 2; Outro lines pass unchecked because Le reads nothing of them.
void LeitorUnibanco::ConfereLinha(const QString& linha, bool primeira, bool ultima) const
{
    const QString tipo = Copy(linha, 1, 1);
    const QString campoTipo = Posicoes().tipoRegistro.campo;
    if (primeira)
        return;  // the header, checked above
    if (ultima) {
        if (tipo != u"9")
            throw CampoInvalido(campoTipo, QStringLiteral("registro do tipo \"%1\" onde se espera o trailer do arquivo "
                                                          "(9): o arquivo está incompleto.")
                                               .arg(tipo));
        return;
    }
    const Tipo t = TipoDaLinha(linha);
    if (t == Tipo::Nenhum)
        throw CampoInvalido(campoTipo,
                            QStringLiteral("registro do tipo \"%1\" onde se espera um detalhe (1 ou 2).").arg(tipo));
    if (t == Tipo::Outro)
        return;  // never matched: nothing of it is read

    const unibanco::Campos::Registro& c = DoTipo(t);
    ConfereNumero(c.valorDocumento, linha);
    ConfereNumero(c.valorPagamento, linha);
    const QDate hoje = Clock::Today();
    // Tax dates are year first; every other kind is day first.
    const bool anoPrimeiro = t == Tipo::Tributo;
    const QString vencimento = Bruto(c.vencimento, linha);
    // Blank or zero dates pass; any other text must be a real date.
    const bool semData = Zerada(vencimento);
    if (!semData && !DataSeisDigitos(vencimento, anoPrimeiro, hoje).isValid())
        throw CampoInvalido(c.vencimento.campo, QStringLiteral("\"%1\" não é uma data.").arg(vencimento));
    const QString presenca = Bruto(c.presenca, linha);
    if (!Zerada(presenca) && !DataSeisDigitos(presenca, t == Tipo::Tributo, hoje).isValid())
        throw CampoInvalido(c.presenca.campo, QStringLiteral("\"%1\" não é uma data.").arg(presenca));
    // A payment confirmed must say when: without the date the item would be
    // marked paid on no day.
    const bool rejeitado = c.ocorrencias[0].tamanho > 0 && !Trim(Bruto(c.ocorrencias[0], linha)).isEmpty();
    // rejeitado stays false on a title of the bank, whose first occurrence has width 0; the throw
    // needs a presence date, no first occurrence, a confirming status and a blank due date, the
    // field Le turns into the payment date.
    if (!Zerada(presenca) && !rejeitado && ConfirmaPagamento(t, Bruto(c.situacao, linha)) && semData)
        throw CampoInvalido(c.vencimento.campo, QStringLiteral("pagamento confirmado sem data de pagamento."));
}

// Resets the line and record counters and the current-record state so a reused reader starts each
// file from zero.
void LeitorUnibanco::DefineModo(TF_Processar_Retorno& form, const QStringList& linhas)
{
    linha_ = 0;
    detalhes_ = 0;
    atual_ = {};
    // Set, not inherited from a run of another bank: this file confirms payments.
    LeitorRetorno::DefineModo(form, linhas);
}

void LeitorUnibanco::Observa(const QString& /*linha*/)
{
    ++linha_;
}

bool LeitorUnibanco::Detalhe(const QString& linha) const
{
    // Lines after the header whose type is 1 or 2; the trailer is Nenhum and so is never a detail.
    return linha_ > 1 && TipoDaLinha(linha) != Tipo::Nenhum;
}

// Each call numbers the record and replaces atual_, which Resultado reads, so Resultado must
// follow the Le of its own line.
Registro LeitorUnibanco::Le(const QString& linha) const
{
    const Tipo t = TipoDaLinha(linha);
    Registro r;
    r.id = ++detalhes_;  // the record's place among the detail records
    atual_ = {};
    r.codigoBanco = QStringLiteral("409");
    r.tipoDocumento = QStringLiteral("00");
    r.tipo = QStringLiteral("D");
    // An unknown type 2 gets amounts of "0" and no own number, so it is listed but matched to no
    // item.
    if (t == Tipo::Outro) {
        r.identificacao = QStringLiteral("(tipo de pagamento \"%1\")").arg(Bruto(Posicoes().tipoPagamento, linha));
        r.valorDocumento = r.valorPagamento = QStringLiteral("0");
        return r;  // no own number: matches nothing
    }
    const unibanco::Campos::Registro& c = DoTipo(t);
    const auto le = [&linha](const leiautes::CampoLido& campo) {
        return campo.tamanho > 0 ? layout::Le(campo, linha) : QString();
    };

    QString numero = le(c.nossoNumero);
    r.identificacao = numero;
    // Only account and barcode records carry the "T" of a transfer: "T123" gives tipo "T" and
    // number "123".
    if (numero.startsWith(u'T') && (t == Tipo::Conta || t == Tipo::CodigoBarras)) {
        r.tipo = QStringLiteral("T");
        numero = numero.mid(1);
    }
    if (SoDigitos(numero))
        r.nossoNumero = numero;  // anything else matches nothing

    r.fornecedor = le(c.fornecedor);
    // The tax record has no bank field, so 409 is filled in.
    r.banco = t == Tipo::Tributo ? QStringLiteral("409") : le(c.banco);
    // Barcode records carry no agency or account, and only account records carry an agency digit.
    if (t != Tipo::CodigoBarras) {
        r.agencia = le(c.agencia);
        r.contaCorrente = le(c.conta);
        r.digitoContaCorrente = le(c.digitoConta);
    }
    if (t == Tipo::Conta)
        r.digitoAgencia = le(c.digitoAgencia);
    switch (t) {
    case Tipo::TituloDoBanco:
        // Shaped as bank/agency/account-digit/name.
        r.campoTotal = r.banco + u'/' + r.agencia + u'/' + r.contaCorrente + u'-' + r.digitoContaCorrente + u'/' +
                       r.fornecedor;
        break;
    case Tipo::Conta:
        r.campoTotal = CampoTotalConta(r);
        break;
    case Tipo::CodigoBarras:
        r.campoTotal = r.banco + u'/' + r.fornecedor;
        break;
    // Guia "1" gives bank + "/DARF/" + name, "2" gives "/GPS/", and any other guia leaves
    // campoTotal empty.
    default: {
        const QString guia = le(c.guia);
        if (guia == u"1")
            r.campoTotal = r.banco + QStringLiteral("/DARF/") + r.fornecedor;
        else if (guia == u"2")
            r.campoTotal = r.banco + QStringLiteral("/GPS/") + r.fornecedor;
    }
    }

    r.valorDocumento = le(c.valorDocumento);
    r.valorPagamento = le(c.valorPagamento);
    const QDate hoje = Clock::Today();
    const QDate vencimento = DataSeisDigitos(Bruto(c.vencimento, linha), t == Tipo::Tributo, hoje);
    // 15 March 2024 comes out as "15032024"; a blank, zero or invalid date comes out empty.
    r.dataVencimento = vencimento.isValid() ? vencimento.toString(QStringLiteral("ddMMyyyy")) : QString();
    // Always five entries; a title of the bank, having no occurrence fields, gets five empty
    // strings.
    for (const leiautes::CampoLido& o : c.ocorrencias)
        r.ocorrencias << le(o);
    const bool processar = ConfirmaPagamento(t, Bruto(c.situacao, linha));
    r.processar = processar ? 1 : 0;

    // Kept for Resultado: the raw presence date, the first occurrence, the status verdict and the
    // payment date.
    atual_.presenca = Bruto(c.presenca, linha);
    atual_.ir1 = r.ocorrencias.value(0);
    atual_.processar = processar;
    atual_.data = vencimento;
    return r;
}

// Outcome order: no presence date gives no outcome, a first occurrence gives REJEITADO, a
// confirming status gives OK with the date, and anything else gives none.
Desfecho LeitorUnibanco::Resultado(const Registro& /*r*/) const
{
    if (Zerada(atual_.presenca))
        return {};
    if (!atual_.ir1.isEmpty())
        return {QStringLiteral("REJEITADO"), 0, QDate()};
    // Only the bank's code of a payment made marks the item paid.
    if (atual_.processar)
        return {QStringLiteral("OK"), 0, atual_.data};
    return {};
}

}  // namespace kovra::retorno
