#include "cheques/impressao_cheque.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "cheques/extenso_cheque.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "kovrabank/extenso.h"
#include "kovrabank/text.h"

namespace kovra::cheques {

namespace {

// The amounts follow the process locale, as ExtensoDoCheque does for the amount
// it puts in the first line of words: the box and the words always agree.
const QString kValorCheque = QStringLiteral("###,###,##0.00");
const QString kValorCopia = QStringLiteral("#,###,##0.00");

// What the payee is padded to with asterisks, so nothing can be added after it.
constexpr int kLarguraNominal = 55;

QString B(int n) { return Espacos(n); }

QString NomeDoMes(int mes)
{
    static const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                         "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    return QString::fromUtf8(kMeses[mes - 1]);
}

// Characters `inicio`..`inicio + tamanho - 1` (1-based) of `texto`. The last
// slice a text has room for ends with "..." when the text goes on past it, so
// the reader sees that something was left out rather than a list or an amount
// that looks complete.
QString Fatia(const QString& texto, int inicio, int tamanho, bool ultima)
{
    QString f = Copy(texto, inicio, tamanho);
    if (ultima && texto.size() > inicio - 1 + tamanho)
        f = f.left(tamanho - 3) + QStringLiteral("...");
    return f;
}

// A number right-aligned in `largura` columns. A longer one is kept whole and
// pushes the rest of its line to the right: a cut number would read as another
// title or another cheque, a shifted column is only untidy.
QString Direita(const QString& texto, int largura)
{
    const QString t = Trim(texto);
    return B(largura - int(t.size())) + t;
}

}  // namespace

void ConfiguraFolha(TRDprint& rd, const LeiauteCheque& l, bool espacamento)
{
    rd.TamanhoQteColunas = l.largura * l.quantidadeCheques;
    rd.TamanhoQteLinhas = l.quantidadeLinhas;
    if (espacamento)
        rd.TamanhoQteLPP = l.oitavos ? TLPP::Oito : TLPP::Seis;
}

void ImprimeCheque(TRDprint& rd, const LeiauteCheque& l, int posicao, const ChequeImpresso& c, const QString& cidade)
{
    if (!c.data.isValid())
        throw Error(QStringLiteral("O cheque %1 não tem data de movimento.").arg(c.numero));
    const int d = l.largura * posicao;
    const LinhasExtenso extenso = ExtensoDoCheque(c.valor, c.valorNoExtenso);
    const QString nominal = Trim(c.nominal);
    rd.Imp(l.linhaValor, l.colunaValor + d, QLatin1Char('(') + FormatFloat(kValorCheque, c.valor) + QLatin1Char(')'));
    rd.Imp(l.linhaExtenso1, l.colunaExtenso1 + d, extenso.linha1);
    rd.Imp(l.linhaExtenso2, l.colunaExtenso2 + d, extenso.linha2);
    rd.Imp(l.linhaNominal, l.colunaNominal + d, nominal + Replica(u'*', kLarguraNominal - int(nominal.size())));
    rd.Imp(l.linhaData, l.colunaData + d,
           cidade + QStringLiteral(", ") + QStringLiteral("%1").arg(c.data.day(), 2, 10, QLatin1Char('0')) + B(4) +
               NomeDoMes(c.data.month()));
    rd.Imp(l.linhaAno, l.colunaAno + d, QStringLiteral("%1").arg(c.data.year(), 4, 10, QLatin1Char('0')));
}

void ImprimeCheques(TRDprint& rd, const LeiauteCheque& l, const std::vector<ChequeImpresso>& cheques,
                    const QString& cidade)
{
    const int porPagina = std::max(1, l.quantidadeCheques);
    int k = 0;
    for (const ChequeImpresso& c : cheques) {
        if (k == porPagina) {
            rd.Novapagina();
            k = 0;
        }
        ImprimeCheque(rd, l, k, c, cidade);
        ++k;
    }
}

QString ListaTitulosVerso(const std::vector<TituloPago>& titulos)
{
    QStringList itens;
    for (const TituloPago& t : titulos) {
        QString numero = Trim(t.numeroTituloBanco);
        // "." and "-" are what is typed when the bank gave the title no number.
        if (numero.isEmpty() || numero == QLatin1String(".") || numero == QLatin1String("-"))
            numero = Trim(t.numeroTitulo);
        itens << Trim(Trim(t.especie) + QLatin1Char('-') + numero);
    }
    return itens.join(QStringLiteral(", "));
}

void ImprimeVerso(TRDprint& rd, const LeiauteCheque& l, int posicao, const QString& lista)
{
    // The sentence and the first 20 characters share the row of the first line of
    // words; the rest goes on in five rows of 60 below it, 320 characters in all.
    constexpr int kPrimeira = 20, kLinha = 60, kLinhasSeguintes = 5;
    const int c = posicao * l.largura + 5;
    rd.Imp(l.linhaExtenso1, c, QStringLiteral("Este cheque destina-se ao pagamento de: "));
    const QString inicio = Fatia(lista, 1, kPrimeira, false);
    if (!inicio.isEmpty())
        rd.Imp(l.linhaExtenso1, c + 41, inicio);
    for (int i = 0; i < kLinhasSeguintes; ++i) {
        const QString f = Fatia(lista, kPrimeira + 1 + i * kLinha, kLinha, i == kLinhasSeguintes - 1);
        if (!f.isEmpty())
            rd.Imp(l.linhaExtenso1 + 1 + i, c, f);
    }
}

void ImprimeVersos(TRDprint& rd, const LeiauteCheque& l, const std::vector<QString>& listas)
{
    const int porPagina = std::max(1, l.quantidadeCheques);
    int k = 0;
    for (const QString& lista : listas) {
        if (k == porPagina) {
            rd.Novapagina();
            k = 0;
        }
        // A cheque that paid no title keeps its place with a blank back: the backs
        // are printed on the reverse of the cheques just printed, and every back
        // after a skipped one would land on the wrong cheque.
        if (!Trim(lista).isEmpty())
            ImprimeVerso(rd, l, k, lista);
        ++k;
    }
}

namespace {

// Every page of a copy has 34 lines, so that copies printed on continuous paper
// stay on their forms. The first page has a header of 12 lines and 22 lines for
// titles; a continuation page a header of 13 lines and 21 for titles. A page that
// is followed by another closes with 8 lines (4 empty, "CONTINUA NA PROXIMA
// COPIA", 3 empty), so it holds 22 - 8 = 14 titles on the first page and
// 21 - 8 = 13 on a continuation page; the last page is filled up with empty lines.
// A page breaks only when titles remain: 14 titles fit the first page alone, 15
// give 14 + 1, 27 give 14 + 13, 28 and 29 go on to a third page (14 + 13 + 1 and
// 14 + 13 + 2). Fourteen titles on a continuation page would make it 35 lines
// long and move every following copy by one line.
constexpr int kLinhasPagina = 34;
constexpr int kAreaPrimeira = 22;
constexpr int kAreaContinuacao = 21;
constexpr int kFechoPagina = 8;

QString LinhaTitulo(const TituloPago& t)
{
    return B(3) + Direita(t.especie, 5) + QLatin1Char(' ') + Direita(t.numeroTitulo, 8) + QLatin1Char(' ') +
           PreencheEspacosDireita(Copy(Trim(t.descricao), 1, 40), 40) + QLatin1Char(' ') +
           Direita(FormatFloat(kValorCopia, t.valorLiquido), 12);
}

// The lines of one copy (without line ends).
QStringList LinhasCopia(const CopiaCheque& copia, int numero)
{
    const ChequeImpresso& ch = copia.cheque;
    const QString extenso = MaiusculasAZ(TExtenso().GetExtenso(ch.valor));
    const QString banco = B(12) + Copy(Trim(copia.nomeBanco), 1, 40);
    const QString agencia = B(12) + copia.agencia + B(44) + ch.data.toString(QStringLiteral("dd/MM/yyyy"));
    const QString valor = B(8) + Direita(ch.numero, 10) + B(30) + FormatFloat(kValorCopia, ch.valor);
    const QString extenso1 = B(7) + Copy(extenso, 1, 65);
    const QString extenso2 = B(7) + Fatia(extenso, 66, 100, true);
    const QString nominal = B(29) + Copy(Trim(ch.nominal), 1, 45);
    const QString traco = B(5) + Replica(u'=', 69);

    int pagina = 1;
    QStringList out{B(46) + QStringLiteral("Copia: %1/%2").arg(numero).arg(pagina),
                    banco,
                    agencia,
                    QString(),
                    QString(),
                    valor,
                    QString(),
                    extenso1,
                    extenso2,
                    QString(),
                    nominal,
                    traco};
    int area = kAreaPrimeira;
    const int total = int(copia.linhas.size());
    int i = 0;
    for (;;) {
        const int nestaPagina = std::min(total - i, area - kFechoPagina);
        for (int n = 0; n < nestaPagina; ++n)
            out << LinhaTitulo(copia.linhas[i++]);
        if (i == total) {
            for (int n = nestaPagina; n < area; ++n)
                out << QString();
            break;
        }
        out << QString() << QString() << QString() << QString() << QStringLiteral("       CONTINUA NA PROXIMA COPIA")
            << QString() << QString() << QString();
        ++pagina;
        // The continuation page repeats what identifies the cheque (bank, agency,
        // date, number, amount and its words, payee) on the lines the first page
        // has them, so a page that comes apart from the first still says which
        // cheque it belongs to.
        out << QStringLiteral("       CONTINUACAO DA COPIA ANTERIOR         Copia: %1/%2").arg(numero).arg(pagina)
            << banco << agencia << QString() << QString() << valor << QString() << extenso1 << extenso2 << QString()
            << QString() << nominal << traco;
        area = kAreaContinuacao;
    }
    Q_ASSERT(out.size() % kLinhasPagina == 0);
    return out;
}

}  // namespace

QByteArray CopiasCheque(const std::vector<CopiaCheque>& copias, int primeiraCopia)
{
    QString texto;
    int numero = primeiraCopia - 1;
    for (const CopiaCheque& c : copias) {
        if (c.linhas.empty())
            continue;
        for (QString linha : LinhasCopia(c, ++numero)) {
            // A line end inside a field would break the copy's line count.
            for (QChar& ch : linha)
                if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
                    ch = QLatin1Char(' ');
            texto += linha + QStringLiteral("\r\n");
        }
    }
    return ParaCp1252(texto);
}

void GravaCopias(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    const auto falha = [&] {
        return Error(QStringLiteral("Não foi possível gravar a cópia dos cheques no arquivo %1: %2")
                         .arg(caminho, f.errorString()));
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size() || !f.flush())
        throw falha();
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw falha();
}

}  // namespace kovra::cheques
