// The boleto run shared by every form.
#include "printing/boletos.h"

#include <QLocale>

#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::boletos {

// Each accessor looks the field up in the dataset held by reference, so the value comes from
// whatever row the run is on when an item is evaluated, not from the row current when the Contexto
// was built.
QString Contexto::Texto(const QString& campo) const { return dados_.FieldByName(campo).AsString(); }
QString Contexto::Exibicao(const QString& campo) const { return dados_.FieldByName(campo).DisplayText(); }
double Contexto::Valor(const QString& campo) const { return dados_.FieldByName(campo).AsFloat(); }

// Two decimals with thousands grouping; the header shows the regional result, 1.234,56.
QString FormatoValor(double v) { return FormatFloat(QStringLiteral(",0.00"), v); }

QString FormatoDinheiro(double v)
{
    // The symbol comes from the default QLocale and is followed by one space, so 1234.56 prints as
    // the symbol, a space and FormatoValor's text.
    return QLocale().currencySymbol(QLocale::CurrencySymbol) + QLatin1Char(' ') + FormatoValor(v);
}

QString FormatoNumero(double v) { return FormatFloat(QStringLiteral(",0"), v); }
QString FormatoTaxa(double v) { return FormatFloat(QStringLiteral("###,##0.00"), v); }

// The text then ends exactly at column `ate`: with ate 80 and "1.234,56" (8 characters), 80 + 1 -
// 8 = 73, so it fills columns 73 to 80.
int ColunaAlinhadaDireita(int ate, const QString& texto) { return ate + 1 - static_cast<int>(texto.size()); }

QStringList NotaCooperativa(qint64 sequencialTituloReceber)
{
    // A missing configuration value, or one whose trimmed text is not above zero, leaves the form
    // without note lines.
    const QVariant codigo = ValorConfiguracao(QStringLiteral("CODIGO_COOPERATIVA"));
    if (codigo.isNull() || StrToFloatDef(codigo.toString().trimmed(), 0) <= 0)
        return {};
    // Every observation row of the title is read, in the order the query returns them.
    db::Query q;
    q.SQLAdd(QStringLiteral("Select Observacao2 from Kovra_Fin.Titulo_Receber_Observacao  where "
                             "sequencial_titulo_receber = :seq "));
    q.ParamByName(QStringLiteral("seq")).SetAsInteger(sequencialTituloReceber);
    q.Open();
    // With no observation the list is empty, and Contexto::Nota then yields empty text for both
    // lines.
    if (q.Eof())
        return {};
    // Rows are joined with '/': observations "123" and "456" give "Nota Fiscal: 123/456".
    QString nota = QStringLiteral("Nota Fiscal: ") + q.FieldByName(QStringLiteral("OBSERVACAO2")).AsString();
    for (q.Next(); !q.Eof(); q.Next())
        nota += QLatin1Char('/') + q.FieldByName(QStringLiteral("OBSERVACAO2")).AsString();
    // The joined note is cut into the two printed lines; text beyond them is dropped.
    return {Copy(nota, 1, 55), Copy(nota, 56, 111)};
}

namespace {

// Marks the title issued with its boleto number and commits, as the ERP's other
// screens see it at once. `numerados` are the boletos marked before this one.
void MarcaTitulo(double numero, double sequencial, int numerados, double primeiro)
{
    // Every failure goes through here, so the message always says how many boletos were already
    // committed. With numerados 3 and primeiro 1000 it reports numbers 1.000 to 1.002.
    const auto falha = [&](const QString& motivo, const QString& detalhe) {
        QString resumo = numerados == 0
                             ? QStringLiteral("Nenhum boleto foi numerado antes deste.")
                             : QStringLiteral("%1 boleto(s) foram numerados e marcados como emitidos antes deste (nº %2 a %3).")
                                   .arg(numerados)
                                   .arg(FormatoNumero(primeiro), FormatoNumero(primeiro + numerados - 1));
        throw Error(QStringLiteral("O título a receber %1 não foi marcado como emitido (boleto nº %2): %3\n%4\n"
                                   "A impressão foi interrompida; nada foi enviado à impressora.")
                        .arg(FormatFloat(QStringLiteral("0"), sequencial), FormatoNumero(numero), motivo, resumo),
                    detalhe);
    };
    db::Query q;
    q.SQLAdd(QStringLiteral("update KOVRA_FIN.TITULO_RECEBER"));
    q.SQLAdd(QStringLiteral("set NUMERO_TITULO_BANCO = :numero_titulo_banco, SITUACAO = 'I'"));
    q.SQLAdd(QStringLiteral("where SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"));
    q.ParamByName(QStringLiteral("numero_titulo_banco")).SetAsFloat(numero);
    q.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetAsFloat(sequencial);
    // A database error is rethrown with the run's summary; its detail is kept as the error's
    // detail.
    try {
        q.ExecSQL();
    } catch (const Error& e) {
        falha(e.Message(), e.Detail());
    }
    // A boleto whose number is stored nowhere could never be matched when paid.
    if (q.RowsAffected() == 0)
        falha(QStringLiteral("o título não existe no banco de dados."), {});
    // The commit is sent on the same query object, right after the update, so each marked title is
    // durable before the next boleto is composed.
    q.SQLClear();
    q.SQLAdd(QStringLiteral("commit"));
    try {
        q.ExecSQL();
    } catch (const Error& e) {
        falha(e.Message(), e.Detail());
    }
}

// Items are printed in the form's order, and each one reads the current row through ctx.
void ImprimeItem(TRDprint& rd, const Item& item, const Contexto& ctx)
{
    const std::optional<QString> texto = item.conteudo(ctx);
    // Content returning nullopt skips the item entirely, which is how conditional lines such as
    // Bradesco's fee are left out.
    if (!texto)
        return;
    // Right alignment wins whenever `ate` is set; `coluna` then plays no part.
    const int coluna = item.ate > 0 ? ColunaAlinhadaDireita(item.ate, *texto) : item.coluna;
    // An empty font set uses Imp, the default pitch; any font goes through ImpF.
    if (item.fontes.Vazio())
        rd.Imp(item.linha, coluna, *texto);
    else
        rd.ImpF(item.linha, coluna, *texto, item.fontes);
}

}  // namespace

void Imprime(db::Query& dados, TRDprint& rd, const Formulario& f)
{
    // The first boleto number is read from the first row only; every later boleto gets the
    // previous number plus one.
    dados.Open();
    double numero = dados.FieldByName(QStringLiteral("numero_primeiro_boleto")).AsFloat();
    const double primeiro = numero;
    // The query is brought back to its first row before the loop, so reading
    // numero_primeiro_boleto does not move the start.
    dados.First();
    // Geometry must be set before Abrir; a form without it keeps what the host configured on the
    // component.
    if (f.geometria) {
        rd.FonteTamanhoPadrao = f.geometria->fonte;
        rd.TamanhoQteColunas = f.geometria->colunas;
        rd.TamanhoQteLinhas = f.geometria->linhas;
        // Lines per inch are touched only when the form gives them.
        if (f.geometria->lpp)
            rd.TamanhoQteLPP = *f.geometria->lpp;
    }
    rd.Titulo = f.titulo;
    rd.Abrir();
    int numerados = 0;
    while (!dados.Eof()) {
        const double sequencial = dados.FieldByName(QStringLiteral("sequencial_titulo_receber")).AsFloat();
        QStringList nota;
        // The note is looked up per title, and only on forms that print it.
        if (f.notaCooperativa)
            nota = NotaCooperativa(dados.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger());
        // A new Contexto per row carries that row's boleto number and note.
        const Contexto ctx(dados, numero, nota);
        for (const Item& item : f.itens)
            ImprimeItem(rd, item, ctx);
        // Marking follows the row's items, and its exception leaves the loop before Setup, so
        // nothing composed reaches the printer. Titles already marked stay committed.
        MarcaTitulo(numero, sequencial, numerados, primeiro);
        ++numerados;
        dados.Next();
        numero += 1;
        // No page is started after the last row, which avoids a blank page at the end.
        if (dados.Eof())
            break;
        rd.Novapagina();
    }
    // Setup comes only after every row has been composed and marked.
    rd.Setup();
    rd.Fechar();
}

}  // namespace kovra::boletos
