// The bank simulator's answer to Safra's remittance (400 positions). The return
// keeps the header and the trailer, marks the header as a return, and turns each
// transaction record into an "L" record (credit made) with the codes asked for:
// the first one is the occurrence, the second the second code, the rest the
// further codes. Amounts, dates and the payee's account come from the
// remittance's own fields.

#include "layouts/safra/module.h"

#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "layouts/family_400.h"
#include "layouts/family_registro_unico.h"
#include "layouts/layout.h"
#include "layouts/safra/writer.h"

namespace kovra::leiautes::safra {

namespace {

struct Posicoes {
    // Header: the kind of file ("1" remittance, "2" return) and its name.
    CampoLido tipoArquivo;
    CampoLido literalArquivo;
    CampoLido servico;
    // Transaction record, the same in every group: what the bank pays.
    CampoLido uso;
    CampoLido vencimento;
    CampoLido valorTitulo;
    CampoLido banco;
    CampoLido agencia;
    CampoLido conta;
    CampoLido nome;
    CampoLido pagamento;
    CampoLido valorPago;
    // The "L" record the bank writes.
    CampoLido letra;
    CampoLido ocorrencia;
    CampoLido ocorrencia2;
    CampoLido adicionais;
    CampoLido retVencimento;
    CampoLido retValorDocumento;
    CampoLido retValorPago;
    CampoLido retBanco;
    CampoLido retAgencia;
    CampoLido retConta;
    CampoLido retNome;
    CampoLido retPagamento;
};

const Posicoes& P()
{
    static const Posicoes p = [] {
        const std::vector<DescricaoRegistro> r = Registros();
        const QString t = remessa::safra::NomeTransacao(remessa::safra::Grupo::Conta);
        const auto de = [&](const QString& registro, const char* campo) {
            return layout::Posicao(r, registro, QLatin1String(campo));
        };
        const QString h = QStringLiteral("header");
        const QString l = QStringLiteral("retorno L");
        return Posicoes{
            de(h, "tipo_arquivo"),         de(h, "literal_arquivo"),      de(h, "codigo_servico"),
            de(t, "uso_empresa"),          de(t, "data_vencimento"),      de(t, "valor_titulo"),
            de(t, "banco_favorecido"),     de(t, "agencia_favorecido"),   de(t, "conta_favorecido"),
            de(t, "nome_favorecido"),      de(t, "data_pagamento"),       de(t, "valor_pagamento"),
            de(l, "tipo_movimento"),       de(l, "ocorrencia"),           de(l, "ocorrencia_2"),
            de(l, "ocorrencias_adicionais"), de(l, "data_vencimento"),    de(l, "valor_documento"),
            de(l, "valor_pagamento"),      de(l, "banco"),                de(l, "agencia"),
            de(l, "conta"),                de(l, "nome_favorecido"),      de(l, "data_pagamento"),
        };
    }();
    return p;
}

QString Texto(const QString& linha, const CampoLido& campo)
{
    return Copy(linha, campo.inicio, campo.tamanho);
}

// The value right-aligned in the field, zero-filled (the bank's numbers).
QString Numero(const QString& valor, const CampoLido& campo)
{
    return PreencheZerosEsquerda(Trim(valor), campo.tamanho).right(campo.tamanho);
}

// The own reference as the item map names it: "D101".
QString Proprio(const QString& uso)
{
    const QString t = Trim(uso);
    QString numero = t.mid(1);
    while (numero.size() > 1 && numero.startsWith(u'0'))
        numero.remove(0, 1);
    return t.left(1) + numero;
}

}  // namespace

bool Reconhece(const QStringList& linhas)
{
    return familia_unica::Reconhece(linhas, familia_400::kTamanho) &&
           Texto(linhas.first(), P().servico) == u"11";
}

QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigosDoItem)
{
    const Posicoes& p = P();
    if (Texto(remessa.first(), p.tipoArquivo) != u"1")
        throw Error(QStringLiteral("O arquivo informado já é um arquivo de retorno (posição %1 do header diferente "
                                   "de 1).")
                        .arg(p.tipoArquivo.inicio));

    QStringList retorno = remessa;
    layout::Escreve(retorno[0], p.tipoArquivo, QStringLiteral("2"));
    layout::Escreve(retorno[0], p.literalArquivo, QStringLiteral("RETORNO"));
    for (int i = 1; i + 1 < retorno.size(); ++i) {
        const QString enviado = remessa[i];
        QString& linha = retorno[i];
        const QString codigos = codigosDoItem(Proprio(Texto(enviado, p.uso)));
        QStringList pares;
        for (int c = 0; c + 1 < codigos.size(); c += 2)
            pares << codigos.mid(c, 2);

        QString adicionais;
        for (int c = 2; c < pares.size(); ++c)
            adicionais += pares[c] + u' ';
        layout::Escreve(linha, p.letra, QStringLiteral("L"));
        layout::Escreve(linha, p.ocorrencia, pares.value(0));
        layout::Escreve(linha, p.ocorrencia2, PreencheEspacosDireita(pares.value(1), p.ocorrencia2.tamanho));
        layout::Escreve(linha, p.adicionais, PreencheEspacosDireita(adicionais, p.adicionais.tamanho));
        layout::Escreve(linha, p.retVencimento, Texto(enviado, p.vencimento));
        layout::Escreve(linha, p.retValorDocumento, Numero(Texto(enviado, p.valorTitulo), p.retValorDocumento));
        layout::Escreve(linha, p.retValorPago, Numero(Texto(enviado, p.valorPago), p.retValorPago));
        layout::Escreve(linha, p.retBanco, Numero(Texto(enviado, p.banco), p.retBanco));
        layout::Escreve(linha, p.retAgencia, Numero(Texto(enviado, p.agencia), p.retAgencia));
        layout::Escreve(linha, p.retConta, Numero(Texto(enviado, p.conta), p.retConta));
        layout::Escreve(linha, p.retNome, Texto(enviado, p.nome));
        layout::Escreve(linha, p.retPagamento, Texto(enviado, p.pagamento));
    }
    return retorno;
}

std::vector<CampoLido> CamposSimulados()
{
    const Posicoes& p = P();
    return {p.tipoArquivo,   p.literalArquivo, p.servico,      p.uso,           p.vencimento,    p.valorTitulo,
            p.banco,         p.agencia,        p.conta,        p.nome,          p.pagamento,     p.valorPago,
            p.letra,         p.ocorrencia,     p.ocorrencia2,  p.adicionais,    p.retVencimento, p.retValorDocumento,
            p.retValorPago,  p.retBanco,       p.retAgencia,   p.retConta,      p.retNome,       p.retPagamento};
}

}  // namespace kovra::leiautes::safra
