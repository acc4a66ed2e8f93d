// The bank simulator's answer to Unibanco's remittance (320 positions): a return
// of 500-position records, one per detail record, each of the kind its
// modality makes (title of the bank, account, barcode or tax payment). "00", the
// simulator's "paid" of every layout, is the bank's code of a payment made ("22"
// on a title of the bank, "52" on the others); any other code is written as the
// item's first occurrence (a title of the bank has none: its status takes it).
// Detail records carry no sequence number: a title of the bank has its amount
// paid in the last positions.

#include "layouts/unibanco/module.h"

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/family_320.h"
#include "layouts/layout.h"
#include "layouts/unibanco/reader.h"

namespace kovra::leiautes::unibanco {

namespace {

// Where the simulator reads the remittance, in the writer's fields.
struct Remessa {
    CampoLido literal;        // header: "REMESSA"
    // Every detail record: the company's account (its agency, account and digit).
    CampoLido agenciaEmpresa, contaEmpresa, digitoEmpresa;
    // Type 1 (title of the bank).
    CampoLido seuNumero1, dataPagamento1, valorDocumento1, valorPagamento1;
    // Type 2: the frame.
    CampoLido banco, agencia, conta, finalidade, valor, seuNumero, dataPagamento, nome;
    CampoLido moedaBarras;     // 128: "9" on a barcode payment only
    CampoLido seuNumeroTributo;  // 248-258: the key on a tax payment, zeros on the others
    CampoLido tipoGuia;        // 237 on a tax payment
    CampoLido digitoAgencia;   // 313 (modality 01)
    CampoLido digitoConta;     // 314
};

// Positions are looked up by name in the writer's tables once, on the first call, so the simulator
// follows the writer's layout.
const Remessa& R()
{
    static const Remessa r = [] {
        const std::vector<DescricaoRegistro> t = Registros();
        const auto p = [&t](const char* registro, const char* campo) {
            return layout::Posicao(t, QString::fromUtf8(registro), QString::fromUtf8(campo));
        };
        Remessa x;
        x.literal = p("header", "literal_remessa");
        x.agenciaEmpresa = p("detalhe 01", "agencia_empresa");
        x.contaEmpresa = p("detalhe 01", "conta_empresa");
        x.digitoEmpresa = p("detalhe 01", "digito_conta_empresa");
        x.seuNumero1 = p("detalhe 30", "seu_numero");
        x.dataPagamento1 = p("detalhe 30", "data_pagamento");
        x.valorDocumento1 = p("detalhe 30", "valor_documento");
        x.valorPagamento1 = p("detalhe 30", "valor_pagamento");
        x.banco = p("detalhe 01", "banco_favorecido");
        x.agencia = p("detalhe 01", "agencia_favorecido");
        x.conta = p("detalhe 01", "conta_favorecido");
        x.finalidade = p("detalhe 01", "finalidade_doc");
        x.valor = p("detalhe 01", "valor_pagamento");
        x.seuNumero = p("detalhe 01", "seu_numero");
        x.dataPagamento = p("detalhe 01", "data_pagamento");
        x.nome = p("detalhe 01", "nome_favorecido");
        x.moedaBarras = p("detalhe 31", "barras_moeda");
        x.seuNumeroTributo = p("detalhe 05", "seu_numero_tributo");
        x.tipoGuia = p("detalhe 05", "tipo_guia");
        x.digitoAgencia = p("detalhe 01", "digito_agencia");
        x.digitoConta = p("detalhe 01", "digito_conta");
        return x;
    }();
    return r;
}

QString Texto(const QString& linha, const CampoLido& c)
{
    return Copy(linha, c.inicio, c.tamanho);
}

void Poe(QString& linha, const CampoLido& c, const QString& valor)
{
    layout::Escreve(linha, c, valor);
}

// Splits the codes into two-character pairs and drops an odd last character: "0105X" gives "01"
// and "05".
QStringList Pares(const QString& codigos)
{
    QStringList pares;
    for (int i = 0; i + 1 < codigos.size(); i += 2)
        pares << codigos.mid(i, 2);
    return pares;
}

// DDMMYY as YYMMDD.
QString AnoPrimeiro(const QString& ddmmaa)
{
    // "150324" becomes "240315", the order the reader uses for a tax record's date.
    return ddmmaa.mid(4, 2) + ddmmaa.mid(2, 2) + ddmmaa.left(2);
}

// An item is a tax payment when its tax key holds anything but zeros.
bool Tributo(const QString& linha)
{
    const QString k = Texto(linha, R().seuNumeroTributo);
    return k != QString(k.size(), u'0');
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return familia_320::Reconhece(linhas);
}

// Throws kovra::Error before writing anything when the header literal is not "REMESSA".
QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Remessa& r = R();
    const retorno::unibanco::Campos& p = retorno::unibanco::Posicoes();
    const int n = retorno::unibanco::kTamanhoRetorno;
    if (Texto(remessa.first(), r.literal) != u"REMESSA")
        throw Error(QStringLiteral("O arquivo informado não é uma remessa do Unibanco (posições %1 a %2 do header "
                                   "diferentes de REMESSA).")
                        .arg(r.literal.inicio)
                        .arg(r.literal.inicio + r.literal.tamanho - 1));

    const QString cabecalho = remessa.first();
    QStringList retorno;
    // The first 314 positions of the remittance header are reused; the rest of the 500 stay blank
    // apart from the sequence written below.
    QString header = QString(n, u' ');
    header.replace(0, 320 - 6, cabecalho.left(320 - 6));
    Poe(header, p.literal, QStringLiteral("RETORNO"));
    header[1] = u'2';
    header.replace(n - 6, 6, QStringLiteral("000001"));
    retorno << header;

    // Skips the first and last lines, header and trailer; each line between becomes one return
    // record.
    for (int i = 1; i + 1 < remessa.size(); ++i) {
        const QString& l = remessa[i];
        QString o(n, u' ');
        const QString tipo = Copy(l, 1, 1);
        // The kind is chosen in order: type 1 is a title of the bank, then a non-zero tax key
        // means tax, then currency "9" means barcode, and the rest are account payments.
        const bool doBanco = tipo == u"1";
        const bool tributo = !doBanco && Tributo(l);
        const bool barras = !doBanco && !tributo && Texto(l, r.moedaBarras) == u"9";
        // The key the codes are fetched by: seu_numero of the record kind, or the tax key on a tax
        // payment.
        const QString chave = doBanco ? Texto(l, r.seuNumero1) : tributo ? Texto(l, r.seuNumeroTributo)
                                                                           : Texto(l, r.seuNumero);
        const QStringList codigos = Pares(codigosDoItem(chave));
        // Paid only when the first pair is "00"; an item with no codes has an empty first pair and
        // so is not paid.
        const bool pago = codigos.value(0) == u"00";
        const QString data = doBanco ? Texto(l, r.dataPagamento1) : Texto(l, r.dataPagamento);

        o[0] = tipo[0];
        if (doBanco) {
            const auto& c = p.titulo;
            Poe(o, c.agencia, Texto(l, r.agenciaEmpresa));
            Poe(o, c.conta, Texto(l, r.contaEmpresa));
            Poe(o, c.digitoConta, Texto(l, r.digitoEmpresa));
            Poe(o, c.banco, QStringLiteral("409"));
            // The key is cut to the reader's 10-position field, keeping its right end.
            Poe(o, c.nossoNumero, Texto(l, r.seuNumero1).right(c.nossoNumero.tamanho));
            // A refused title carries its first code as the status, padded to two, since the title
            // record has no occurrence fields.
            Poe(o, c.situacao, pago ? QStringLiteral("22") : PreencheEspacosDireita(codigos.value(0), 2));
            Poe(o, c.presenca, data);
            Poe(o, c.vencimento, data);
            Poe(o, c.valorDocumento, Texto(l, r.valorDocumento1));
            Poe(o, c.valorPagamento, Texto(l, r.valorPagamento1));
        } else {
            const auto& c = tributo ? p.tributo : barras ? p.barras : p.conta;
            const QString fin = Texto(l, r.finalidade);
            // Position 65 is "6" for tax, "9" for barcode, else the remittance's finalidade when
            // it is among 0123478, otherwise "0".
            Poe(o, p.tipoPagamento,
                tributo ? QStringLiteral("6") : barras ? QStringLiteral("9")
                                              : (QStringLiteral("0123478").contains(fin) ? fin : QStringLiteral("0")));
            // The reader's paid amount shares these positions, so one write fills both amounts.
            Poe(o, c.valorDocumento, Texto(l, r.valor));
            Poe(o, c.fornecedor, Texto(l, r.nome));
            Poe(o, c.situacao, pago ? QStringLiteral("52") : QStringLiteral("00"));
            // At most five codes fit; any further pairs are dropped.
            if (!pago)
                for (int k = 0; k < codigos.size() && k < 5; ++k)
                    Poe(o, c.ocorrencias[k], codigos[k]);
            if (tributo) {
                Poe(o, c.agencia, Texto(l, r.agenciaEmpresa));
                Poe(o, c.conta, Texto(l, r.contaEmpresa));
                Poe(o, c.digitoConta, Texto(l, r.digitoEmpresa));
                Poe(o, c.guia, Texto(l, r.tipoGuia));
                // Written year first; as the tax record's due date shares these positions, this
                // one write fills both dates.
                Poe(o, c.presenca, AnoPrimeiro(data));
                Poe(o, c.nossoNumero, Texto(l, r.seuNumeroTributo));
            } else {
                Poe(o, c.banco, Texto(l, r.banco));
                Poe(o, c.nossoNumero, Texto(l, r.seuNumero));
                Poe(o, c.presenca, data);
                Poe(o, c.vencimento, data);
                if (!barras) {
                    Poe(o, c.agencia, Texto(l, r.agencia));
                    Poe(o, c.conta, Texto(l, r.conta));
                    Poe(o, c.digitoAgencia, Texto(l, r.digitoAgencia));
                    Poe(o, c.digitoConta, Texto(l, r.digitoConta));
                }
            }
        }
        retorno << o;
    }
    QString trailer(n, u' ');
    trailer[0] = u'9';
    // Counts every remittance line, header and trailer included: 5 lines give "000005", which is
    // also the return's own line count.
    trailer.replace(n - 6, 6, PreencheZerosEsquerda(QString::number(remessa.size()), 6));
    retorno << trailer;
    return retorno;
}

// Every field of Remessa, that is every remittance position the simulator reads, for checks
// against the writer's tables.
std::vector<CampoLido> CamposSimulados()
{
    const Remessa& r = R();
    return {r.literal,  r.agenciaEmpresa, r.contaEmpresa, r.digitoEmpresa, r.seuNumero1, r.dataPagamento1, r.valorDocumento1, r.valorPagamento1,
            r.banco,    r.agencia,    r.conta,          r.finalidade,      r.valor,
            r.seuNumero, r.dataPagamento, r.nome,       r.moedaBarras,     r.seuNumeroTributo,
            r.tipoGuia, r.digitoAgencia, r.digitoConta};
}

}  // namespace kovra::leiautes::unibanco
