#include "cheques/C_Rel_Cheque_Emitido.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "kovrabank/text.h"

namespace kovra::cheques {

namespace {

constexpr int kItensPorLista = 1000;  // Oracle's limit for one IN list

// Widths of the columns, mm (190 mm of an A4 portrait page).
constexpr double kContaContabil = 24;
constexpr double kNumeroTitulo = 24;
constexpr double kNumeroBanco = 26;
constexpr double kData = 21;
constexpr double kCheque = 17;
constexpr double kFavorecido = 53;  // a long payee wraps
constexpr double kValor = 25;

// Titles paid by the listed cheques; then the listed cheques that paid no title.
// A title paid to a customer (a refund) has no supplier: the customer stands in
// for it in the ledger account, the name and the code.
const char* const kSelectTitulos =
    "SELECT MB.DOCUMENTO,\n"
    "       CASE WHEN TP.CODIGO_CLIENTE IS NOT NULL THEN CL.CODIGO_CONTA_CONTABIL\n"
    "            ELSE F.CODIGO_CONTA_CONTABIL END CODIGO_CONTA_CONTABIL,\n"
    "       CASE WHEN TP.CODIGO_FORNECEDOR IS NULL THEN CL.RAZAO_SOCIAL\n"
    "            ELSE F.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,\n"
    "       CASE WHEN TP.CODIGO_FORNECEDOR IS NULL THEN TP.CODIGO_CLIENTE\n"
    "            ELSE TP.CODIGO_FORNECEDOR END CODIGO_FORNECEDOR,\n"
    "       MB.NOMINAL, PT.VALOR_LIQUIDO VALOR, TP.SEQUENCIAL_TITULO_PAGAR, TP.NUMERO_TITULO,\n"
    "       TP.NUMERO_TITULO_BANCO, TP.DATA_VENCIMENTO, MB.DATA\n"
    "  FROM KOVRA_FIN.MOVIMENTO_BANCARIO MB\n"
    "  JOIN KOVRA_FIN.PAGAMENTO_TITULO PT ON PT.SEQUENCIAL_MOVIMENTO_BANCARIO = MB.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "  JOIN KOVRA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = PT.SEQUENCIAL_TITULO_PAGAR\n"
    "  LEFT JOIN KOVRA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = TP.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KOVRA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = TP.CODIGO_CLIENTE\n"
    " WHERE PT.SEQUENCIAL_TITULO_PAGAR > 0\n";

const char* const kSelectSemTitulos =
    "UNION ALL\n"
    "SELECT MB.DOCUMENTO, 0 CODIGO_CONTA_CONTABIL, MB.NOMINAL RAZAO_SOCIAL_FORNECEDOR, 0 CODIGO_FORNECEDOR,\n"
    "       MB.NOMINAL, MB.VALOR, 0 SEQUENCIAL_TITULO_PAGAR, '' NUMERO_TITULO, '' NUMERO_TITULO_BANCO,\n"
    "       NULL DATA_VENCIMENTO, MB.DATA\n"
    "  FROM KOVRA_FIN.MOVIMENTO_BANCARIO MB\n"
    " WHERE NOT EXISTS (SELECT 1 FROM KOVRA_FIN.PAGAMENTO_TITULO PT\n"
    "                    WHERE PT.SEQUENCIAL_MOVIMENTO_BANCARIO = MB.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "                      AND PT.SEQUENCIAL_TITULO_PAGAR > 0)\n";

qint64 Inteiro(const QVariant& v)
{
    return qint64(std::llround(v.toDouble()));
}

// A group is one supplier: its code and its name. The name counts too because
// every cheque without titles has code 0 (each stands under its own payee), and
// a customer's code may equal a supplier's.
QString ChaveGrupo(const report::Row& row)
{
    return QString::number(Inteiro(row.Value(QStringLiteral("CODIGO_FORNECEDOR")))) + QLatin1Char('\n') +
           row.Text(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

QString Valor(const report::Row& row, const QString& campo)
{
    return ValorBrasileiro(row.Value(campo).toDouble());
}

}  // namespace

QString ValorBrasileiro(double valor)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(double(Centavos(valor)) / 100.0, 'f', 2);
}

QString CondicaoMovimentos(const QString& coluna, const QList<qint64>& movimentos)
{
    QList<qint64> chaves = movimentos;
    std::sort(chaves.begin(), chaves.end());
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    if (chaves.isEmpty())
        return QStringLiteral("1 = 0");
    QStringList partes;
    for (qsizetype i = 0; i < chaves.size(); i += kItensPorLista) {
        QStringList numeros;
        for (qsizetype j = i; j < std::min(chaves.size(), i + kItensPorLista); ++j)
            numeros << QString::number(chaves[j]);
        partes << coluna + QStringLiteral(" IN (") + numeros.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (partes.size() == 1)
        return partes.front();
    return QLatin1Char('(') + partes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

TF_Rel_Cheque_Emitido::TF_Rel_Cheque_Emitido(const QString& nomeBanco) : nomeBanco_(nomeBanco)
{
    SetTitulo(QStringLiteral("Relação Cheques Emitidos"));
    montaBandas();
    DefineTamanhoFonte(8);
}

void TF_Rel_Cheque_Emitido::montaBandas()
{
    using report::Element;
    using report::Font;
    const double largura = Page.Width();
    const Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;

    // Under the title, above the rule of the base's header.
    banco_ = int(PageHeader.elements.size());
    PageHeader.Add(Element::MakeText(QRectF(32, 11.5, largura - 64, 5), QStringLiteral("Banco: ") + nomeBanco_,
                                     Font(8, true), Qt::AlignHCenter | Qt::AlignVCenter));

    ColumnHeaderHeight = 6;
    DetailHeight = 4.5;
    AddColumn(QStringLiteral("Cta. Contabil"), QStringLiteral("CODIGO_CONTA_CONTABIL"), kContaContabil);
    AddColumn(QStringLiteral("No. Título"), QStringLiteral("NUMERO_TITULO"), kNumeroTitulo);
    AddColumn(QStringLiteral("No. Tit. Banco"), QStringLiteral("NUMERO_TITULO_BANCO"), kNumeroBanco);
    AddColumn(QStringLiteral("Data"), QStringLiteral("DATA"), kData);
    AddColumn(QStringLiteral("Cheque"), QStringLiteral("DOCUMENTO"), kCheque);
    AddColumn(QStringLiteral("Favorecido"), QStringLiteral("NOMINAL"), kFavorecido, Qt::AlignLeft, true);
    AddColumn(QStringLiteral("Valor"), [](const report::Row& row) { return Valor(row, QStringLiteral("VALOR")); },
              kValor, Qt::AlignRight);
    ColumnHeader.height = ColumnHeaderHeight + 1;
    ColumnHeader.Add(Element::MakeLine(0, ColumnHeaderHeight + 0.3, largura));

    // The totals stand under the column "Valor" (whose last 3 mm are the gap
    // AddColumn leaves after every column).
    const double xValor = kContaContabil + kNumeroTitulo + kNumeroBanco + kData + kCheque + kFavorecido;
    const QRectF valor(xValor, 1.2, kValor - 3, 4.5);

    report::Group fornecedor;
    fornecedor.key = ChaveGrupo;
    fornecedor.header.height = 7;
    fornecedor.header.Add(Element::MakeText(QRectF(0, 2, 20, 4.5), QStringLiteral("Fornecedor"), Font(8, true)));
    fornecedor.header.Add(
        Element::MakeField(QRectF(20, 2, largura - 20, 4.5), QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), Font(8, true)));
    fornecedor.footer.height = 7;
    fornecedor.footer.Add(Element::MakeLine(xValor, 0.6, kValor - 3));
    fornecedor.footer.Add(Element::MakeComputed(
        valor, [](const report::Row& row) { return Valor(row, QStringLiteral("TOTAL_GRUPO")); }, Font(8, true),
        direita));
    Groups.push_back(fornecedor);

    Summary.height = 9;
    Summary.Add(Element::MakeLine(xValor, 1, kValor - 3));
    Summary.Add(Element::MakeLine(xValor, 1.6, kValor - 3));
    totalGeral_ = int(Summary.elements.size());
    Summary.Add(Element::MakeText(valor.translated(0, 1.2), ValorBrasileiro(0), Font(8, true), direita));
}

void TF_Rel_Cheque_Emitido::DefineTamanhoFonte(double pontos)
{
    auto ajusta = [pontos](report::Band& banda) {
        for (report::Element& e : banda.elements)
            e.font.pointSize = pontos;
    };
    ajusta(ColumnHeader);
    ajusta(Detail);
    for (report::Group& g : Groups) {
        ajusta(g.header);
        ajusta(g.footer);
    }
    ajusta(Summary);
    PageHeader.elements[size_t(banco_)].font.pointSize = pontos;
    ColumnHeaderFont.pointSize = pontos;
    DetailFont.pointSize = pontos;
}

void TF_Rel_Cheque_Emitido::DefineMovimentos(const QList<qint64>& movimentos)
{
    Q_Relatorio.SQLClear();
    Q_Relatorio.SQLAdd(QString::fromUtf8(kSelectTitulos));
    Q_Relatorio.SQLAdd(QStringLiteral("   AND ") + CondicaoMovimentos(QStringLiteral("MB.SEQUENCIAL_MOVIMENTO_BANCARIO"), movimentos));
    Q_Relatorio.SQLAdd(QString::fromUtf8(kSelectSemTitulos));
    Q_Relatorio.SQLAdd(QStringLiteral("   AND ") + CondicaoMovimentos(QStringLiteral("MB.SEQUENCIAL_MOVIMENTO_BANCARIO"), movimentos));
    Q_Relatorio.SQLAdd(QStringLiteral("ORDER BY Data, Codigo_Fornecedor, Documento"));
    Q_Relatorio.Open();
    LoadRows(Q_Relatorio);

    // The group footer sees the last row of its group: each row carries the total
    // of its group so far.
    // Summed in centavos, so the groups add up to the total to the centavo.
    qint64 total = 0;
    qint64 grupo = 0;
    QString chave;
    for (size_t i = 0; i < Rows.size(); ++i) {
        report::Row& row = Rows[i];
        const QString k = ChaveGrupo(row);
        if (i == 0 || k != chave)
            grupo = 0;
        chave = k;
        const qint64 valor = Centavos(row.Value(QStringLiteral("VALOR")).toDouble());
        grupo += valor;
        total += valor;
        row.Set(QStringLiteral("TOTAL_GRUPO"), double(grupo) / 100.0);
    }
    total_ = double(total) / 100.0;
    Summary.elements[size_t(totalGeral_)].text = ValorBrasileiro(total_);
}

}  // namespace kovra::cheques
