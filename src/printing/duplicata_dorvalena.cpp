// U_Impressao_Duplicata_Dorvalena: one report per duplicata on the host's matrix
// component, each with its print dialog; only the duplicatas the user confirms
// are marked printed.
#include <QDate>
#include <memory>

#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/ui.h"
#include "printing/duplicatas.h"

namespace kovra::duplicatas {

// Only a title still at 'G' changes. A title already printed, or one that does not exist, matches
// no row, and that raises no error.
void MarcaImpressa(double sequencialTituloReceber)
{
    db::Query q;
    q.SQLAdd(QStringLiteral("UPDATE kovra_fin.titulo_receber tr"));
    q.SQLAdd(QStringLiteral("SET tr.situacao_duplicata = 'I'"));
    q.SQLAdd(QStringLiteral("WHERE tr.sequencial_titulo_receber = :p_sequencial_titulo_receber"));
    q.SQLAdd(QStringLiteral("AND tr.situacao_duplicata = 'G'"));
    q.ParamByName(QStringLiteral("p_sequencial_titulo_receber")).SetAsFloat(sequencialTituloReceber);
    q.ExecSQL();
}

// The printed due date is the original one when the configuration's impressao_vencimento_fat is
// 'O', and the current one otherwise. Only unpaid titles (no data_baixa) are selected.
QString SelecaoDorvalena()
{
    // Texts are joined with NVL around every part: Oracle reads a null as an
    // empty text in "||", the other engines would make the whole value null.
    return QStringLiteral(
        "SELECT /*PRG #7871*/ tr.sequencial_titulo_receber, tr.numero_titulo, tr.data_emissao, tr.valor,\n"
        "       tr.valor_desconto desconto, tr.data_desconto, tr.abatimento,\n"
        "       CASE WHEN cfg.impressao_vencimento_fat = 'O' THEN tr.data_vencimento_original\n"
        "            ELSE tr.data_vencimento END data_vencimento,\n"
        "       ec.descricao descricao_especie_cobranca,\n"
        "       c.razao_social, c.cep, c.cgc, c.tipo_pessoa, c.inscricao_estadual,\n"
        "       NVL(c.endereco, '') || ' ' || NVL(c.numero, '') ENDERECO,\n"
        "       NVL(c.endereco_cobranca, '') || ' ' || NVL(c.numero_cobranca, '')\n"
        "         || CASE WHEN LENGTH(TRIM(c.cep_cobranca)) > 0 THEN ' - CEP.' || c.cep_cobranca ELSE '' END\n"
        "         || CASE WHEN LENGTH(TRIM(c.cidade_cobranca)) > 0 THEN ' - ' || c.cidade_cobranca ELSE '' END\n"
        "         || CASE WHEN LENGTH(TRIM(c.uf_cobranca)) > 0 THEN '-' || c.uf_cobranca ELSE '' END praca_pagamento,\n"
        "       CASE WHEN LENGTH(TRIM(c.bairro_cobranca)) > 0 THEN c.bairro_cobranca\n"
        "            WHEN LENGTH(TRIM(c.bairro)) > 0 THEN c.bairro ELSE ' - ' END bairro_cobranca,\n"
        "       c.cidade descricao, c.uf,\n"
        "       CASE WHEN r.codigo_representante IS NULL THEN ''\n"
        "            ELSE r.codigo_representante || ' - ' || NVL(r.nome, '') END representante,\n"
        "       CASE WHEN b.codigo_banco IS NULL THEN ''\n"
        "            ELSE b.codigo_banco || ' - ' || NVL(b.nome_banco, '') END banco,\n"
        "       TO_CHAR(ns.data_saida, 'DD') nota_dia_saida\n"
        "  FROM KOVRA_FIN.TITULO_RECEBER tr\n"
        "  JOIN KOVRA_FIN.CLIENTE c ON c.codigo_cliente = tr.codigo_cliente\n"
        "  JOIN KOVRA_FIN.ESPECIE_COBRANCA ec ON ec.codigo_especie_cobranca = tr.codigo_especie_cobranca\n"
        "  CROSS JOIN KOVRA.CONFIG_KOVRA cfg\n"
        "  LEFT JOIN KOVRA_VEN.REPRESENTANTE r ON r.codigo_representante = tr.codigo_representante\n"
        "  LEFT JOIN KOVRA_FIN.BANCO b ON b.codigo_banco = tr.codigo_banco\n"
        "  LEFT JOIN KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt ON rt.sequencial_titulo_receber = tr.sequencial_titulo_receber\n"
        "  LEFT JOIN KOVRA_MAT.NOTA_SAIDA ns ON ns.sequencial_nota_saida = rt.sequencial_nota_saida\n"
        " WHERE tr.data_baixa IS NULL\n"
        "   AND tr.sequencial_titulo_receber IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 2)\n"
        " ORDER BY tr.sequencial_titulo_receber");
}

QString NomeDoMes(int mes)
{
    static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // Months are numbered from 1; any other value gives empty text rather than reading outside the
    // table.
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(kMeses[mes - 1]) : QString();
}

QString FormataDocumento(const QString& documento, const QString& tipoPessoa)
{
    // Punctuation in the stored document is ignored; only its digits are laid out again.
    const QString digitos = SomenteNumeros(documento);
    // Without digits there is nothing to format, so the duplicata is refused rather than printed
    // with a blank document.
    if (digitos.isEmpty())
        throw Error(QStringLiteral("O CNPJ/CPF do cliente (\"%1\") não tem dígitos: a duplicata não pode ser impressa.")
                        .arg(documento));
    // For a company the last 14 digits are kept and zeros are added on the left: "1234567000189"
    // becomes 01234567000189, printed as 01.234.567/0001-89.
    if (tipoPessoa == QLatin1String("J")) {
        const QString d = digitos.right(14).rightJustified(14, QLatin1Char('0'));
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    }
    // Any other tipo_pessoa is treated as a person: the last 11 digits, zero-padded, so
    // "123.456.789-09" prints as 123.456.789-09 again.
    const QString d = digitos.right(11).rightJustified(11, QLatin1Char('0'));
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

namespace {

// "REF. ACORDO COMERCIAL" for a title with an abatement instruction that comes
// from an order with a contractual discount.
QString NotaAcordoComercial(double sequencial)
{
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT /*PRG #7871*/ COUNT(*) QUANTIDADE"));
    q.SQLAdd(QStringLiteral("  FROM KOVRA_FIN.INSTRUCAO_TITULO it"));
    q.SQLAdd(QStringLiteral("  JOIN KOVRA_FIN.INSTRUCAO_COBRANCA ic ON ic.codigo_instrucao = it.codigo_instrucao"));
    q.SQLAdd(QStringLiteral(" WHERE it.sequencial_titulo_receber = :p_sequencial_titulo_receber"));
    q.SQLAdd(QStringLiteral("   AND ic.campo_modificacao = 'A'"));
    q.SQLAdd(QStringLiteral("   AND EXISTS (SELECT 1 FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt"));
    q.SQLAdd(QStringLiteral("                 JOIN KOVRA_VEN.PEDIDO p ON p.sequencial_pedido = rt.sequencial_pedido"));
    q.SQLAdd(QStringLiteral("                 JOIN KOVRA_VEN.PEDIDO_ITEM pi ON pi.sequencial_pedido = p.sequencial_pedido"));
    q.SQLAdd(QStringLiteral("                WHERE rt.sequencial_titulo_receber = it.sequencial_titulo_receber"));
    q.SQLAdd(QStringLiteral("                  AND pi.desconto_contratual > 0)"));
    q.ParamByName(QStringLiteral("p_sequencial_titulo_receber")).SetAsFloat(sequencial);
    q.Open();
    // Any matching instruction adds the note; no match leaves it empty, and the abatement line
    // then ends with a space.
    return q.FieldByName(QStringLiteral("QUANTIDADE")).AsInteger() > 0 ? QStringLiteral("REF. ACORDO COMERCIAL") : QString();
}

// The rural property of the cooperative member a title was sold to.
struct Produtor {
    QString inscricao, endereco, cidade, cep, uf;
};

// The query is prepared once by the caller and reused for each title; Close comes first so the new
// parameter takes effect on Open.
Produtor LeProdutor(db::Query& q, double sequencial)
{
    q.Close();
    q.ParamByName(QStringLiteral("p_sequencial_titulo_receber")).SetAsFloat(sequencial);
    q.Open();
    // A title not sold through a rural property gives an all-empty Produtor, so every printed
    // field falls back to the customer's.
    if (q.Eof())
        return {};
    // Values are trimmed, so a blank property field also counts as empty and falls back.
    const auto f = [&](const char* c) { return Trim(q.FieldByName(QString::fromLatin1(c)).AsString()); };
    return {f("INSCRICAO_PRODUTOR"), f("ENDERECO"), f("CIDADE"), f("CEP"), f("UF")};
}

// The result refers to one of the arguments, so it must be used before they go out of scope, as
// the Imp calls do.
const QString& Ou(const QString& produtor, const QString& cliente) { return produtor.isEmpty() ? cliente : produtor; }

}  // namespace

void ImprimeDorvalena(TF_Duplicata& t)
{
    // The question is asked once per screen. bCondicoesInformadas keeps the answer for later runs
    // on the same screen.
    if (!t.bCondicoesInformadas) {
        const std::optional<QString> resposta =
            ui::Current().InputBox(QStringLiteral("Condições Especiais"), QString(), QStringLiteral("5,00%"));
        // A cancelled or blank answer clears the text. "5,00%" gives "APOS VCTO COBRAR COMIS.DE
        // PERMANEN.DE 5,00% AO MES".
        if (resposta && !Trim(*resposta).isEmpty())
            t.sCondicoesEspeciais = QStringLiteral("APOS VCTO COBRAR COMIS.DE PERMANEN.DE %1 AO MES").arg(*resposta);
        else
            t.sCondicoesEspeciais.clear();
        t.bCondicoesInformadas = true;
    }

    db::Query& q = t.Q_Duplicata;
    q.Close();
    // The screen's query is reused with this form's own selection, replacing whatever text it had.
    q.SetSQL(SelecaoDorvalena());
    q.Open();
    q.First();
    db::Query& obs = t.Q_ObservacaoDuplicata;
    obs.Close();
    // The observation query is prepared once and rebound for each title inside the loop.
    obs.SetSQL(QStringLiteral("SELECT /*PRG #7871*/ OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4\n"
                              "  FROM KOVRA_FIN.TITULO_RECEBER_OBSERVACAO\n"
                              " WHERE SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"));
    db::Query produtor;
    produtor.SetSQL(QStringLiteral(
        "SELECT /*PRG #7871*/ pr.INSCRICAO_PRODUTOR, pr.ENDERECO, pr.CIDADE, pr.CEP, pr.UF\n"
        "  FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
        "  JOIN KOVRA_FIN.VENDA_PDV v ON v.sequencial_venda_pdv = rt.sequencial_venda_pdv\n"
        "  JOIN KOVRA_COOP.PROPRIEDADE_RURAL pr ON pr.sequencial_propriedade = v.sequencial_propriedade\n"
        " WHERE rt.sequencial_titulo_receber = :p_sequencial_titulo_receber"));

    TRDprint& rd = t.RDprint;
    const Fontes c17(Fonte::comp17);
    // Each title becomes its own report, opened here and closed after its dialog, so the user
    // confirms or cancels one duplicata at a time.
    for (; !q.Eof(); q.Next()) {
        const auto campo = [&](const char* nome) { return q.FieldByName(QString::fromLatin1(nome)); };
        const double sequencial = campo("sequencial_titulo_receber").AsFloat();
        rd.Abrir();
        // Both lookups run before printing so each title's page is composed from one set of
        // values.
        const QString acordo = NotaAcordoComercial(sequencial);
        const Produtor p = LeProdutor(produtor, sequencial);

        const QDate emissao = campo("data_emissao").AsDate();
        const QString mes = MaiusculasAZ(NomeDoMes(emissao.month()));
        // The day is padded to two digits and the year to four.
        rd.Imp(7, 56, QStringLiteral("%1 DE %2 DE %3").arg(emissao.day(), 2, 10, QLatin1Char('0')).arg(mes).arg(emissao.year(), 4, 10, QLatin1Char('0')));
        rd.Imp(9, 7, mes);
        rd.Imp(9, 22, QStringLiteral("%1").arg(emissao.year(), 4, 10, QLatin1Char('0')));
        rd.ImpF(11, 29, campo("numero_titulo").AsString(), c17);
        rd.Imp(11, 38, QStringLiteral("R$"));
        rd.Imp(11, 41, AlinhaDireita(FormatFloat(QStringLiteral(",0.00"), campo("valor").AsFloat()), 10));
        rd.ImpF(11, 53, campo("numero_titulo").AsString(), c17);
        const QDate vencimento = campo("data_vencimento").AsDate();
        // A due date equal to the issue date means payable on presentation, so that text replaces
        // the date.
        rd.ImpF(11, 62, vencimento != emissao ? campo("data_vencimento").DisplayText() : QStringLiteral("C/Apresen."),
                Fonte::comp12);
        const double abatimento = campo("abatimento").AsFloat();
        // The discount and its date appear only when there is no abatement; with an abatement,
        // that line shows the amount followed by the commercial agreement note.
        if (abatimento <= 0 && campo("desconto").AsFloat() > 0) {
            rd.Imp(13, 38, campo("desconto").AsString());
            rd.Imp(13, 60, campo("data_desconto").DisplayText());
        }
        if (abatimento > 0)
            rd.ImpF(13, 36, QStringLiteral("R$ ") + campo("abatimento").AsString() + QLatin1Char(' ') + acordo, c17);
        // The special conditions print on every duplicata of the run, as blank text when they were
        // cleared.
        rd.ImpF(14, 38, t.sCondicoesEspeciais, c17);
        rd.Imp(15, 39, campo("razao_social").AsString());
        // Each address part falls back on its own: a property with only a city still shows the
        // customer's street.
        rd.Imp(16, 39, Ou(p.endereco, campo("ENDERECO").AsString()));
        rd.Imp(17, 39, Ou(p.cidade, campo("descricao").AsString()));
        rd.ImpF(17, 66, Ou(p.cep, campo("cep").AsString()), c17);
        rd.ImpF(17, 77, Ou(p.uf, campo("uf").AsString()) + QLatin1Char(' '), c17);
        rd.ImpF(18, 39, Copy(campo("praca_pagamento").AsString(), 1, 70), c17);
        rd.ImpF(19, 39, Copy(campo("bairro_cobranca").AsString(), 1, 50), c17);
        rd.ImpF(20, 39, FormataDocumento(campo("cgc").AsString(), campo("tipo_pessoa").AsString()), c17);
        rd.ImpF(20, 66, Ou(p.inscricao, campo("inscricao_estadual").AsString()), c17);

        t.Extenso.SetValue(campo("valor").AsFloat());
        t.sExtenso = Trim(t.Extenso.Text() + QLatin1Char(' ') + QString(135, QLatin1Char('*')));
        t.sExtenso1 = CaixaAlta(RemoveAcentos(Copy(t.sExtenso, 1, 43)));
        t.sExtenso2 = CaixaAlta(RemoveAcentos(Copy(t.sExtenso, 44, 43)));
        t.sExtenso3 = CaixaAlta(RemoveAcentos(Copy(t.sExtenso, 87, 43)));
        rd.Imp(22, 38, t.sExtenso1);
        rd.Imp(23, 38, t.sExtenso2);
        rd.Imp(24, 38, t.sExtenso3);

        // The invoice's exit day comes from a left join and may be missing; it is printed only
        // when present.
        if (!Trim(campo("nota_dia_saida").AsString()).isEmpty())
            rd.Imp(31, 29, campo("nota_dia_saida").AsString());
        rd.Imp(32, 29, campo("descricao_especie_cobranca").AsString());
        rd.Imp(33, 29, Copy(QStringLiteral("REPRESENTANTE.: ") + campo("representante").AsString(), 1, 52));

        obs.Close();
        obs.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetAsFloat(sequencial);
        obs.Open();
        // Observations start at row 13, one row per observation, in columns 2 to 26, beside the
        // discount fields at column 36 and beyond.
        int linha = 13;
        for (obs.First(); !obs.Eof(); obs.Next(), ++linha) {
            rd.Imp(linha, 2, obs.FieldByName(QStringLiteral("OBSERVACAO1")).AsString());
            rd.Imp(linha, 5, obs.FieldByName(QStringLiteral("OBSERVACAO2")).AsString());
            rd.Imp(linha, 13, obs.FieldByName(QStringLiteral("OBSERVACAO3")).AsString());
            rd.Imp(linha, 17, AlinhaDireita(FormatFloat(QStringLiteral("0.00"),
                                                        obs.FieldByName(QStringLiteral("OBSERVACAO4")).AsFloat()),
                                            10));
        }
        // Only a confirmed print dialog marks the title. A cancelled one leaves it at 'G', so it
        // can be printed again, and the report is closed either way.
        if (rd.Setup())
            MarcaImpressa(sequencial);
        rd.Fechar();
    }
}

}  // namespace kovra::duplicatas

extern "C" KOVRA_EXPORT void ex_impressao_duplicata_dorvalena(kovra::TF_Duplicata** tela)
{
    kovra::RunExport([&] {
        // A null screen pointer is reported through RunExport instead of being dereferenced.
        if (!tela || !*tela)
            throw kovra::Error(QStringLiteral("Tela de duplicatas não informada."));
        kovra::duplicatas::ImprimeDorvalena(**tela);
    });
}
