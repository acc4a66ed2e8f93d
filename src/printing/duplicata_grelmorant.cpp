// U_Impressao_Duplicata_Grelmorant: every duplicata of the selection in one text
// file with the printer's own codes (condensed print), 36 lines per duplicata,
// sent to the printer as it is.
#include <QDir>
#include <QFile>

#include "entry/export_guard.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/impressora.h"
#include "printing/duplicatas.h"

namespace kovra::duplicatas {

namespace {

// Every duplicata takes exactly this many lines, so each one starts at the same place on the
// continuous form.
constexpr int kLinhasPorDuplicata = 36;

// Q_Duplicata from a base text and the invoices of the selection.
void AbreSelecao(TF_Duplicata& t)
{
    db::Query& q = t.Q_Duplicata;
    q.Close();
    // The base text is split into lines, and the filter and ordering are appended, so it must end
    // where an "and" clause can follow.
    QStringList sql = t.sSQLDuplicata.split(QLatin1Char('\n'));
    // Key 0 of KOVRA.CLAUSULA_IN holds the invoices chosen on the screen.
    sql << QStringLiteral("and nf.sequencial_nota_saida in ( SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0) ")
        << QStringLiteral("order by nf.nota_saida");
    q.SetSQL(sql);
    q.Open();
}

// The shipping list's own selection, when it has invoices.
bool RomaneioTemNotas(TF_Duplicata& t)
{
    // A closed or empty shipping list never triggers the fallback.
    if (!t.Q_Romaneio.Active() || t.Q_Romaneio.IsEmpty())
        return false;
    db::Query& q = t.Q_QuantidadeRomaneio;
    q.Close();
    // The count is taken for the shipping list row currently selected on the screen.
    q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
        .SetValue(t.Q_Romaneio.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).Value());
    q.Open();
    return q.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat() > 0;
}

QString Data(db::Query& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).DisplayText(); }
QString Texto(db::Query& q, const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).AsString(); }

}  // namespace

QStringList LinhasGrelmorant(db::Query& q, const QString& extenso)
{
    // All 36 lines exist even when empty, because blank lines keep the vertical position of the
    // next duplicata.
    QStringList l;
    for (int i = 0; i < kLinhasPorDuplicata; ++i)
        l << QString();
    const auto b = [](int n) { return QString(n, QLatin1Char(' ')); };
    // The first line holds only printer control codes; the closing codes are written once, after
    // the last duplicata.
    l[0] = QStringLiteral("\x1b\x0f");
    l[5] = b(90) + Data(q, "data_emissao");
    // Runs of spaces place each field in its column. The invoice number is zero-padded to six
    // digits and the value grouped with two decimals.
    l[9] = b(38) + FormatFloat(QStringLiteral("000000"), q.FieldByName(QStringLiteral("nota_saida")).AsFloat()) + b(17) +
           FormatFloat(QStringLiteral("###,###,##0.00"), q.FieldByName(QStringLiteral("valor")).AsFloat()) + b(17) +
           Texto(q, "numero_titulo") + b(9) + Data(q, "data_vencimento");
    l[16] = b(47) + Texto(q, "razao_social");
    l[17] = b(47) + Texto(q, "endereco");
    l[18] = b(47) + Trim(Texto(q, "descricao")) + b(54) + Texto(q, "uf");
    l[19] = b(47) + Texto(q, "descricao") + QStringLiteral(" - ") + Texto(q, "uf") + b(43) + Texto(q, "cep");
    l[20] = b(47) + Texto(q, "endereco");
    l[21] = b(47) + Texto(q, "cgc") + b(43) + Texto(q, "inscricao_estadual");
    // The amount in words is spread over three lines of at most 90 characters; anything longer is
    // not printed.
    l[24] = b(47) + MaiusculasAZ(Copy(extenso, 1, 90));
    l[25] = b(47) + MaiusculasAZ(Copy(extenso, 91, 90));
    l[26] = b(47) + MaiusculasAZ(Copy(extenso, 181, 90));
    return l;
}

void ImprimeGrelmorant(TF_Duplicata& t)
{
    // The file always has the same name in the printer's work folder, and any earlier job
    // reference is cleared before anything can fail.
    const QString caminho = QDir(impressora::PastaTrabalho()).filePath(QStringLiteral("Dup.txt"));
    t.ArquivoDuplicata = caminho;
    t.TrabalhoImpressao.clear();
    // Emptied first: a run that fails leaves no earlier duplicatas to be printed by mistake.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Não foi possível criar o arquivo de duplicatas %1: %2")
                        .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));

    AbreSelecao(t);
    // When the screen selection has no invoice, the shipping list's own query text becomes the
    // base and is opened the same way.
    if (t.Q_Duplicata.Eof() && RomaneioTemNotas(t)) {
        t.sSQLDuplicata = t.sSQLDuplicataRomaneio;
        AbreSelecao(t);
    }

    QByteArray conteudo;
    db::Query& q = t.Q_Duplicata;
    for (q.First(); !q.Eof(); q.Next()) {
        t.Extenso.SetValue(q.FieldByName(QStringLiteral("valor")).AsFloat());
        t.sExtenso = t.Extenso.Text();
        t.sExtenso1 = Copy(t.sExtenso, 1, 90);
        t.sExtenso2 = Copy(t.sExtenso, 91, 90);
        t.sExtenso3 = Copy(t.sExtenso, 181, 90);
        for (const QString& linha : LinhasGrelmorant(q, t.sExtenso))
            conteudo += ParaCp1252(linha) + "\r\n";
        // Each title is marked as its lines are buffered, before the file is written or sent.
        MarcaImpressa(q.FieldByName(QStringLiteral("sequencial_titulo_receber")).AsFloat());
    }
    conteudo += "\x1b\x12\r\n";
    // A short write or a failed flush stops the run, so a partial file is never sent.
    if (arquivo.write(conteudo) != conteudo.size() || !arquivo.flush())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo de duplicatas %1: %2")
                        .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    arquivo.close();
    // The job reference is stored on the screen only after the whole file is written.
    t.TrabalhoImpressao = impressora::EnviaArquivo(caminho, impressora::FilaPadrao(), QStringLiteral("Duplicatas"));
}

}  // namespace kovra::duplicatas

extern "C" KOVRA_EXPORT void ex_impressao_duplicata_grelmorant(kovra::TF_Duplicata** tela)
{
    kovra::RunExport([&] {
        if (!tela || !*tela)
            throw kovra::Error(QStringLiteral("Tela de duplicatas não informada."));
        kovra::duplicatas::ImprimeGrelmorant(**tela);
    });
}
