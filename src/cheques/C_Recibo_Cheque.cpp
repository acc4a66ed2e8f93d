/*
 * Builds the receipts for a set of cheque movements. DefineMovimentos composes one query:
 * movements that paid titles, summed per movement, united with movements that paid no title, both
 * limited to the given movements. Abre opens it, copies the rows, adds the formatted values, the
 * amount in words and the place-and-date line to each row, reads the logo once, and then rebuilds
 * the layout. montaRecibo lays out one receipt as the detail band, sized to the longest wrapped
 * texts of the run. The calls go in order: DefineMovimentos, then Abre, then Visualiza or Imprime.
 */
#include "cheques/C_Recibo_Cheque.h"

#include <QDateTime>
#include <algorithm>
#include <optional>

#include "cheques/C_Rel_Cheque_Emitido.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/extenso.h"

namespace kovra::cheques {

namespace {

// The movements that paid titles, with the sums of the titles of the current
// company paid through the screen's account (a receipt raised by payables, 'REC'
// of origin 'F', counts; another 'REC' does not). The titles of one cheque may
// be owed to different suppliers: the receipt names the first title the cheque
// paid (its first PAGAMENTO_TITULO row) and takes that payment's ledger accounts
// for the descriptions of the additions and deductions.
const char* const kSomas =
    "SELECT MB.SEQUENCIAL_MOVIMENTO_BANCARIO, MB.CODIGO_ESPECIE_MOVIMENTO, MB.DOCUMENTO, MB.DATA,\n"
    "       CA1.DESCRICAO DESCRICAO_ACRESCIMO1, CA2.DESCRICAO DESCRICAO_ACRESCIMO2,\n"
    "       CD1.DESCRICAO DESCRICAO_DESCONTO1, CD2.DESCRICAO DESCRICAO_DESCONTO2,\n"
    "       S.VALOR_BRUTO, S.ACRESCIMO1, S.ACRESCIMO2, S.DESCONTO1, S.DESCONTO2, S.VALOR_LIQUIDO,\n"
    "       MB.VALOR LIQUIDO,\n"
    "       KOVRA_FIN.DESCRICAO_TITULO(P1.SEQUENCIAL_TITULO_PAGAR) RAZAO_SOCIAL,\n"
    "       F.ENDERECO || ' ' || F.NUMERO ENDERECO, F.UF, F.CIDADE, F.CGC,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CIDADE CIDADE_EMPRESA,\n"
    "       KOVRA_FIN.F_TITULOS_PAGOS_CHEQUE(MB.SEQUENCIAL_MOVIMENTO_BANCARIO) RELACAO_TITULOS,\n"
    "       B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO\n"
    "  FROM (SELECT PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
    "               MIN(PAGAMENTO_TITULO.SEQUENCIAL_PAGAMENTO_TITULO) PRIMEIRO_PAGAMENTO,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.VALOR_BRUTO, 0)) VALOR_BRUTO,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.ACRESCIMO1, 0)) ACRESCIMO1,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.ACRESCIMO2, 0)) ACRESCIMO2,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.DESCONTO1, 0)) DESCONTO1,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.DESCONTO2, 0)) DESCONTO2,\n"
    "               SUM(NVL(PAGAMENTO_TITULO.VALOR_LIQUIDO, 0)) VALOR_LIQUIDO\n"
    "          FROM KOVRA_FIN.PAGAMENTO_TITULO\n"
    "          JOIN KOVRA_FIN.TITULO_PAGAR\n"
    "            ON TITULO_PAGAR.SEQUENCIAL_TITULO_PAGAR = PAGAMENTO_TITULO.SEQUENCIAL_TITULO_PAGAR\n"
    "          JOIN KOVRA_FIN.MOVIMENTO_BANCARIO\n"
    "            ON MOVIMENTO_BANCARIO.SEQUENCIAL_MOVIMENTO_BANCARIO = PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "         WHERE TITULO_PAGAR.CODIGO_EMPRESA = :empresa\n"
    "           AND MOVIMENTO_BANCARIO.SEQUENCIAL_CONTA_CORRENTE = :sequencial_conta_corrente\n"
    "           AND (NVL(TITULO_PAGAR.CODIGO_ESPECIE, ' ') <> 'REC' OR TITULO_PAGAR.ORIGEM = 'F')\n";

// Closes the inner aggregation and joins the first payment of each movement (P1) to get the
// supplier and the ledger accounts. DefineMovimentos puts its own conditions between kSomas and
// this text, because they belong to the inner WHERE and must come before the GROUP BY.
const char* const kSomasFim =
    "         GROUP BY PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO) S\n"
    "  JOIN KOVRA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = S.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "  JOIN KOVRA_FIN.PAGAMENTO_TITULO P1 ON P1.SEQUENCIAL_PAGAMENTO_TITULO = S.PRIMEIRO_PAGAMENTO\n"
    "  JOIN KOVRA_FIN.TITULO_PAGAR T1 ON T1.SEQUENCIAL_TITULO_PAGAR = P1.SEQUENCIAL_TITULO_PAGAR\n"
    "  LEFT JOIN KOVRA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T1.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KOVRA_FIS.CONTA_CONTABIL CA1 ON CA1.CODIGO_CONTA_CONTABIL = P1.CONTA_ACRESCIMO1\n"
    "  LEFT JOIN KOVRA_FIS.CONTA_CONTABIL CA2 ON CA2.CODIGO_CONTA_CONTABIL = P1.CONTA_ACRESCIMO2\n"
    "  LEFT JOIN KOVRA_FIS.CONTA_CONTABIL CD1 ON CD1.CODIGO_CONTA_CONTABIL = P1.CONTA_DESCONTO1\n"
    "  LEFT JOIN KOVRA_FIS.CONTA_CONTABIL CD2 ON CD2.CODIGO_CONTA_CONTABIL = P1.CONTA_DESCONTO2\n"
    "  LEFT JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = MB.CODIGO_EMPRESA\n"
    "  LEFT JOIN KOVRA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KOVRA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n";

// The movements that paid no title: the receipt is the payee's, for the
// movement's amount.
const char* const kSemTitulos =
    "UNION ALL\n"
    "SELECT MB.SEQUENCIAL_MOVIMENTO_BANCARIO, MB.CODIGO_ESPECIE_MOVIMENTO, MB.DOCUMENTO, MB.DATA,\n"
    "       '' DESCRICAO_ACRESCIMO1, '' DESCRICAO_ACRESCIMO2, '' DESCRICAO_DESCONTO1, '' DESCRICAO_DESCONTO2,\n"
    "       MB.VALOR VALOR_BRUTO, 0 ACRESCIMO1, 0 ACRESCIMO2, 0 DESCONTO1, 0 DESCONTO2, MB.VALOR VALOR_LIQUIDO,\n"
    "       MB.VALOR LIQUIDO, MB.NOMINAL RAZAO_SOCIAL, '' ENDERECO, '' UF, '' CIDADE, '' CGC,\n"
    "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CIDADE CIDADE_EMPRESA,\n"
    "       KOVRA_FIN.F_TITULOS_PAGOS_CHEQUE(MB.SEQUENCIAL_MOVIMENTO_BANCARIO) RELACAO_TITULOS,\n"
    "       B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO\n"
    "  FROM KOVRA_FIN.MOVIMENTO_BANCARIO MB\n"
    "  LEFT JOIN KOVRA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = MB.CODIGO_EMPRESA\n"
    "  LEFT JOIN KOVRA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
    "  LEFT JOIN KOVRA_FIN.BANCO B ON B.CODIGO_BANCO = CC.CODIGO_BANCO\n"
    " WHERE MB.CODIGO_EMPRESA = :empresa\n"
    "   AND NOT EXISTS (SELECT 1 FROM KOVRA_FIN.PAGAMENTO_TITULO PT\n"
    "                    WHERE PT.SEQUENCIAL_MOVIMENTO_BANCARIO = MB.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "                      AND PT.SEQUENCIAL_TITULO_PAGAR > 0)\n";

// The numeric columns Abre stores as a number together with their ValorBrasileiro text. LIQUIDO,
// the movement's own amount, is also the one spelled out in words.
const char* const kCamposValor[] = {"VALOR_BRUTO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1",
                                    "DESCONTO2",   "VALOR_LIQUIDO", "LIQUIDO"};

// Layout, mm. The band is the printable width of an A4 portrait page.
constexpr double kLargura = 190;
constexpr double kMargem = 5;              // inside the frame
// 190 - 2 * 5 = 180 mm, the width inside the frame.
constexpr double kCorpo = kLargura - 2 * kMargem;
// Width of the left label column. The wrapped texts start at kMargem + kRotulo = 41 mm.
constexpr double kRotulo = 36;             // "A Importância de :", "Referente a:"
constexpr double kLinha = 5;               // one line of the payee and value blocks
constexpr double kEspacoEntreRecibos = 6;  // where the sheet is cut
constexpr double kFonte = 10;
constexpr double kFonteBloco = 9;

// Accepts a date-time, a date, or text whose first ten characters are ISO "yyyy-MM-dd" or
// "dd/MM/yyyy". Any other value gives an invalid QDate.
QDate DataDe(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    const QString texto = v.toString();
    const QDate iso = QDate::fromString(texto.left(10), Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy"));
}

// A plain frame with no text, used for the amount, the amount in words and the whole receipt.
report::Element Caixa(const QRectF& rect)
{
    report::Element e;
    e.kind = report::Element::Kind::Box;
    e.rect = rect;
    return e;
}

report::Element Texto(const QRectF& r, const QString& texto, const report::Font& f,
                      Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::Element::MakeText(r, texto, f, a);
}

// Unlike Texto, the text is taken at print time from the row's column of that name.
report::Element Campo(const QRectF& r, const char* campo, const report::Font& f,
                      Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    return report::Element::MakeField(r, QString::fromLatin1(campo), f, a);
}

}  // namespace

// Maps 1..12 to the month name in capitals, for example 3 gives "MARÇO". Anything outside that
// range gives an empty string. The names hold non-ASCII letters, so they are read as UTF-8.
QString MesPorExtenso(int mes)
{
    static const char* const kMeses[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                         "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    if (mes < 1 || mes > 12)
        return {};
    return QString::fromUtf8(kMeses[mes - 1]);
}

// Cuts day, month and year out of the dd/MM/yyyy text. For day 05 of month 03 it gives "CIDADE, 05
// de MARÇO de " followed by the year, with the city in capitals. An invalid date gives empty
// pieces around the two " de ".
QString LocalEData(const QString& cidade, const QDate& data)
{
    const QString texto = data.toString(QStringLiteral("dd/MM/yyyy"));
    return cidade.toUpper() + QStringLiteral(", ") + texto.left(2) + QStringLiteral(" de ") +
           MesPorExtenso(texto.mid(3, 2).toInt()) + QStringLiteral(" de ") + texto.mid(6, 4);
}

// The band is built here with no rows yet, so both wrapped texts get their two-line minimum until
// Abre rebuilds it.
TF_Recibo_Cheque::TF_Recibo_Cheque()
{
    Title = QStringLiteral("Recibos");
    montaRecibo();
}

// Only composes the SQL; Abre opens it. The order of the SQLAdd calls decides which WHERE each
// condition joins. The first movement condition uses the PAGAMENTO_TITULO column inside the
// subquery, and the second uses MB after UNION ALL.
void TF_Recibo_Cheque::DefineMovimentos(const QList<qint64>& movimentos)
{
    Q_Recibo.SQLClear();
    Q_Recibo.SQLAdd(QString::fromUtf8(kSomas));
    Q_Recibo.SQLAdd(QStringLiteral("           AND ") +
                    CondicaoMovimentos(QStringLiteral("PAGAMENTO_TITULO.SEQUENCIAL_MOVIMENTO_BANCARIO"), movimentos));
    // Where the company demands the paying bank on every payable title, a title
    // without one is not paid by cheque: it stays out of the receipt.
    if (ValorConfiguracao(QStringLiteral("obrigatorio_banco_pagar")).toInt() == 1)
        Q_Recibo.SQLAdd(QStringLiteral("           AND TITULO_PAGAR.CODIGO_BANCO IS not NULL"));
    // Everything added before this line still filters the payments that get summed.
    Q_Recibo.SQLAdd(QString::fromUtf8(kSomasFim));
    Q_Recibo.SQLAdd(QString::fromUtf8(kSemTitulos));
    Q_Recibo.SQLAdd(QStringLiteral("   AND ") +
                    CondicaoMovimentos(QStringLiteral("MB.SEQUENCIAL_MOVIMENTO_BANCARIO"), movimentos));
    // Applies to the whole union by its column names, so receipts come out by cheque number, then
    // date.
    Q_Recibo.SQLAdd(QStringLiteral("ORDER BY DOCUMENTO, DATA"));
}

// Each value column gets both the number and its Brazilian text. EXTENSO spells out LIQUIDO in
// capitals via MaiusculasAZ. LOCAL_DATA combines the company's city with the movement's date.
void TF_Recibo_Cheque::Abre()
{
    Q_Recibo.Open();
    LoadRows(Q_Recibo);
    TExtenso extenso;
    for (report::Row& row : Rows) {
        for (const char* campo : kCamposValor) {
            const QString nome = QString::fromLatin1(campo);
            const double valor = row.Value(nome).toDouble();
            row.Set(nome, valor, ValorBrasileiro(valor));
        }
        extenso.SetValue(row.Value(QStringLiteral("LIQUIDO")).toDouble());
        row.Set(QStringLiteral("EXTENSO"), MaiusculasAZ(extenso.Text()));
        row.Set(QStringLiteral("LOCAL_DATA"), LocalEData(row.Text(QStringLiteral("CIDADE_EMPRESA")),
                                                         DataDe(row.Value(QStringLiteral("DATA")))));
    }
    // The logo is read at most once per object, even when Abre runs again. When LogotipoEmpresa
    // returns nothing, Logotipo keeps whatever it held.
    if (LogotipoEnabled && !logotipoLido_) {
        logotipoLido_ = true;
        if (const std::optional<QImage> logo = LogotipoEmpresa())
            Logotipo = *logo;
    }
    // Must run after the rows and the logo are in place. The text heights depend on every row, and
    // the image element is added only when Logotipo is set.
    montaRecibo();
}

void TF_Recibo_Cheque::Visualiza(QWidget* parent)
{
    report::Preview(*this, parent);
}

void TF_Recibo_Cheque::Imprime(QWidget* parent)
{
    report::Print(*this, parent);
}

// One receipt is the detail band. Its two wrapped texts (the amount in words and
// what was paid) get the room the longest of the run needs, so that nothing
// under them is overwritten and every receipt of the run looks the same.
void TF_Recibo_Cheque::montaRecibo()
{
    using report::Element;
    using report::Font;
    const Font normal(kFonte);
    const Font negrito(kFonte, true);
    const Font bloco(kFonteBloco);
    const Font blocoNegrito(kFonteBloco, true);
    // The dotted labels of the values line up only in a fixed-pitch font.
    const Font valores(kFonteBloco, false, false, QStringLiteral("Courier New"));
    const Font valoresNegrito(kFonteBloco, true, false, QStringLiteral("Courier New"));
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignVCenter;

    const double xTexto = kMargem + kRotulo;
    const double larguraTexto = kCorpo - kRotulo - 2;
    // WrappedHeight of "X" is one line, so each text starts with room for two lines. The loop then
    // grows each height to the tallest row's text.
    double alturaExtenso = 2 * report::WrappedHeight(QStringLiteral("X"), negrito, larguraTexto);
    double alturaRelacao = 2 * report::WrappedHeight(QStringLiteral("X"), normal, larguraTexto);
    for (const report::Row& row : Rows) {
        alturaExtenso =
            std::max(alturaExtenso, report::WrappedHeight(row.Text(QStringLiteral("EXTENSO")), negrito, larguraTexto));
        alturaRelacao = std::max(alturaRelacao, report::WrappedHeight(row.Text(QStringLiteral("RELACAO_TITULOS")),
                                                                      normal, larguraTexto));
    }

    // Reset so that a second call, from Abre after the constructor, does not stack the elements
    // twice.
    Detail = report::Band();
    report::Band& b = Detail;

    // Heading: the logo, "R E C I B O" and the amount.
    if (!Logotipo.isNull())
        b.Add(Element::MakeImage(QRectF(kMargem, 3, 30, 15), Logotipo));
    b.Add(Texto(QRectF(kLargura / 2 - 47.5, 5, 95, 10), QStringLiteral("R E C I B O"), Font(18, true), centro));
    // 190 - 5 - 42 = 143 mm, so the amount box ends at 185 mm, level with the inner margin.
    const double xQuantia = kLargura - kMargem - 42;
    b.Add(Caixa(QRectF(xQuantia, 5, 42, 10)));
    b.Add(Texto(QRectF(xQuantia + 1.5, 5, 8, 10), QStringLiteral("R$"), Font(12, true)));
    b.Add(Campo(QRectF(xQuantia + 9.5, 5, 30.5, 10), "LIQUIDO", Font(12, true), direita));

    double y = 20;
    // Built per row when printed, since the prefix must join the company name in one line.
    b.Add(Element::MakeComputed(
        QRectF(kMargem, y, kCorpo, 6),
        [](const report::Row& row) {
            return QStringLiteral("Recebemos de ") + row.Text(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).toUpper();
        },
        normal));

    y += 8;
    b.Add(Texto(QRectF(kMargem, y + 0.8, kRotulo, 5), QStringLiteral("A Importância de :"), normal,
                Qt::AlignLeft | Qt::AlignTop));
    // The frame reaches 1.5 mm past the text on each side and 0.8 mm above and below it, hence the
    // + 3 and + 1.6.
    b.Add(Caixa(QRectF(xTexto - 1.5, y, larguraTexto + 3, alturaExtenso + 1.6)));
    Element extenso = Campo(QRectF(xTexto, y + 0.8, larguraTexto, alturaExtenso), "EXTENSO", negrito,
                            Qt::AlignLeft | Qt::AlignTop);
    extenso.wordWrap = true;
    b.Add(extenso);

    // Moves past the frame, plus a 3 mm gap before "Referente a:".
    y += alturaExtenso + 1.6 + 3;
    b.Add(Texto(QRectF(kMargem, y + 0.8, kRotulo, 5), QStringLiteral("Referente a:"), normal,
                Qt::AlignLeft | Qt::AlignTop));
    Element relacao = Campo(QRectF(xTexto, y + 0.8, larguraTexto, alturaRelacao), "RELACAO_TITULOS", normal,
                            Qt::AlignLeft | Qt::AlignTop);
    relacao.wordWrap = true;
    b.Add(relacao);

    // The list of titles has no frame. A 4 mm gap follows, then the rule that separates the payee
    // and value blocks.
    y += alturaRelacao + 4;
    b.Add(Element::MakeLine(kMargem, y, kCorpo));
    y += 2.5;

    // The payee, the cheque and the bank on the left; the values on the right.
    const double xValores = kMargem + 98;
    const double larguraRotulo = 46;
    // 190 - 5 - 103 - 46 = 36 mm, so the value column also ends at 185 mm.
    const double larguraValor = kLargura - kMargem - xValores - larguraRotulo;
    b.Add(Campo(QRectF(kMargem, y, 94, kLinha), "RAZAO_SOCIAL", blocoNegrito));
    b.Add(Campo(QRectF(kMargem, y + kLinha, 94, kLinha), "ENDERECO", bloco));
    b.Add(Campo(QRectF(kMargem, y + 2 * kLinha, 60, kLinha), "CIDADE", bloco));
    b.Add(Campo(QRectF(kMargem + 62, y + 2 * kLinha, 12, kLinha), "UF", bloco));
    b.Add(Texto(QRectF(kMargem, y + 3 * kLinha, 20, kLinha), QStringLiteral("CNPJ/CPF"), blocoNegrito));
    b.Add(Campo(QRectF(kMargem + 20, y + 3 * kLinha, 74, kLinha), "CGC", bloco));
    b.Add(Texto(QRectF(kMargem, y + 4 * kLinha, 42, kLinha), QStringLiteral("NUMERO DO CHEQUE:"), blocoNegrito));
    b.Add(Campo(QRectF(kMargem + 42, y + 4 * kLinha, 52, kLinha), "DOCUMENTO", bloco));
    b.Add(Element::MakeComputed(
        QRectF(kMargem, y + 5 * kLinha, 94, kLinha),
        [](const report::Row& row) { return QStringLiteral("Banco: ") + row.Text(QStringLiteral("NOME_BANCO")); },
        bloco));

    struct LinhaValor {
        const char* rotulo;
        const char* campo;
    };
    // The second addition and the second deduction have dotted labels with no word, reading as
    // continuation lines of the row above.
    const LinhaValor linhas[] = {
        {"VALOR............... R$", "VALOR_BRUTO"},   {"ACRÉSCIMOS.......... R$", "ACRESCIMO1"},
        {".....................R$", "ACRESCIMO2"},    {"DESCONTOS........... R$", "DESCONTO1"},
        {".....................R$", "DESCONTO2"},     {"LÍQUIDO............. R$", "VALOR_LIQUIDO"},
    };
    // Six value rows, matching the six payee rows (name to bank), so both blocks end at y + 6 *
    // kLinha.
    for (int i = 0; i < 6; ++i) {
        const bool liquido = i == 5;
        const double yl = y + i * kLinha;
        // Only the net line gets a rule over its value column and the bold font, marking it as the
        // result of the rows above.
        if (liquido)
            b.Add(Element::MakeLine(xValores + larguraRotulo, yl, larguraValor));
        b.Add(Texto(QRectF(xValores, yl, larguraRotulo, kLinha), QString::fromUtf8(linhas[i].rotulo),
                    liquido ? valoresNegrito : valores));
        b.Add(Campo(QRectF(xValores + larguraRotulo, yl, larguraValor, kLinha), linhas[i].campo,
                    liquido ? valoresNegrito : valores, direita));
    }

    y += 6 * kLinha + 4;
    b.Add(Campo(QRectF(kMargem, y, kCorpo, 6), "LOCAL_DATA", normal, direita));

    // Room to sign, the line and the payee's name under it.
    y += 16;
    // 190 - 5 - 95 = 90 mm: a 95 mm line aligned to the right margin, with the payee's name and
    // CNPJ/CPF centred under it.
    const double xAssinatura = kLargura - kMargem - 95;
    b.Add(Element::MakeLine(xAssinatura, y, 95));
    b.Add(Campo(QRectF(xAssinatura, y + 0.8, 95, 4.5), "RAZAO_SOCIAL", Font(8), centro));
    b.Add(Campo(QRectF(xAssinatura, y + 5.3, 95, 4.5), "CGC", Font(8), centro));

    y += 11;
    // The frame spans the whole receipt. The band height adds kEspacoEntreRecibos outside it, so
    // consecutive receipts on a sheet are 6 mm apart where they are cut.
    b.Add(Caixa(QRectF(0, 0, kLargura, y)));
    b.height = y + kEspacoEntreRecibos;
}

}  // namespace kovra::cheques
