// kovra-host validar and explicar: the library's reading of any bank file of a
// registered layout, shown as rows (a table on a terminal, JSON with --json).
#include "validar_cmd.h"

#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "kovrabank/layouts.h"
#include "kovrabank/ui.h"
#include "kovrabank/validacao.h"

namespace kovra::host {

namespace {

// Checks the options before either command reads anything. --arquivo is required. A --banco value
// counts as unknown both when PorSufixo finds nothing and when the layout it finds has no records
// table, and the message then lists SufixosProntos. Usage faults throw ErroDeUso, while a missing
// file throws Error.
void exigeEntrada(const Options& o)
{
    if (o.arquivo.isEmpty())
        throw ErroDeUso(QStringLiteral("Informe o arquivo do banco com --arquivo F."));
    if (!o.banco.isEmpty()) {
        const leiautes::Leiaute* l = leiautes::PorSufixo(o.banco);
        if (!l || !l->registros)
            throw ErroDeUso(QStringLiteral("Banco desconhecido em --banco: %1 (bancos: %2).")
                                .arg(o.banco, leiautes::SufixosProntos()));
    }
    const QFileInfo f(o.arquivo);
    // A path to a directory exists but fails isFile, so it is reported as not found, like a
    // missing path.
    if (!f.exists() || !f.isFile())
        throw Error(QStringLiteral("O arquivo %1 não foi encontrado.").arg(o.arquivo));
}

// Empty text becomes a null QVariant, so empty fields reach PrintFields as a null value rather
// than as an empty string.
QVariant ouNulo(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// On a terminal the rows are a table (the columns that matter, cut to a width a
// screen holds); off a terminal and with --json, one line per row as every command.
bool emTabela(const Options& o)
{
    // Redirecting stdout to a file or a pipe is enough to get one record per row, even without
    // --json.
    return !o.json && isatty(fileno(stdout));
}

// Each column starts at its header's width and widens to its longest cell. Cells past the header
// count are ignored. Every column but the last is then capped at 48. For example, a 60-character
// field becomes 47 characters plus an ellipsis, filling the 48 columns exactly.
void imprimeTabela(const QStringList& cabecalho, const QList<QStringList>& linhas)
{
    constexpr int kMaximo = 48;
    QList<int> larguras;
    for (const QString& c : cabecalho)
        larguras << int(c.size());
    for (const QStringList& l : linhas)
        for (int i = 0; i < l.size() && i < larguras.size(); ++i)
            larguras[i] = std::max(larguras[i], int(l[i].size()));
    // The last column (the message, the codes) is never cut; the others are.
    for (int i = 0; i + 1 < larguras.size(); ++i)
        larguras[i] = std::min(kMaximo, larguras[i]);
    const auto linha = [&](const QStringList& celulas) {
        QStringList partes;
        for (int i = 0; i < larguras.size(); ++i) {
            QString c = celulas.value(i);
            // Only the last column is neither cut nor padded, so a long message stays whole and a
            // line carries no padding after it.
            if (c.size() > larguras[i] && i + 1 < larguras.size())
                c = c.left(larguras[i] - 1) + QChar(0x2026);
            partes << (i + 1 < larguras.size() ? c.leftJustified(larguras[i]) : c);
        }
        return partes.join(QStringLiteral(" | ")).trimmed() + QLatin1Char('\n');
    };
    QString t = linha(cabecalho);
    QStringList traco;
    for (int w : larguras)
        traco << QString(w, QLatin1Char('-'));
    // The dash line joins its pieces with "-+-", three characters like the " | " between cells, so
    // the crosses fall under the separators.
    t += traco.join(QStringLiteral("-+-")) + QLatin1Char('\n');
    for (const QStringList& l : linhas)
        t += linha(l);
    // Flushing first puts anything already buffered on stdout ahead of the table, and flushing
    // after pushes the table out at once.
    std::fflush(stdout);
    std::fputs(t.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The batch item an item of the file names: its item key ("D123", "T45", or the
// digits alone) in the own-number fields, looked up among the titles' and the
// transfers' items. Empty when none matches.
struct ItemDoLote {
    QVariant lote;
    QString item;
};

// Tries seuNumero first, then nossoNumero. The pattern takes an optional capital letter, drops
// leading zeros and keeps 1 to 10 digits. "T00045" looks up transfer item 45 and returns key
// "T45". "D123" or "123" looks up electronic item 123, and a bare number keeps no letter in the
// key. Any other letter also goes to the electronic items. "000" leaves the digit "0" and is
// skipped as zero.
ItemDoLote procuraItem(QSqlDatabase& db, const validacao::Item& it)
{
    static const QRegularExpression chave(QStringLiteral("^([A-Z]?)0*([0-9]{1,10})$"));
    for (const QString& texto : {it.seuNumero, it.nossoNumero}) {
        const QRegularExpressionMatch m = chave.match(texto.trimmed());
        if (!m.hasMatch() || m.captured(2).toLongLong() == 0)
            continue;
        const bool transferencia = m.captured(1) == QStringLiteral("T");
        QSqlQuery q(db);
        q.prepare(transferencia ? QStringLiteral("SELECT SEQUENCIAL_PAGAMENTO FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA "
                                                 "WHERE ID_ITEM_PAGAMENTO_TRANSF = ?")
                                : QStringLiteral("SELECT SEQUENCIAL_PAGAMENTO FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                                                 "WHERE SEQUENCIAL_ITEM_PAGAMENTO = ?"));
        q.addBindValue(m.captured(2).toLongLong());
        if (!q.exec())
            throw DatabaseError(QStringLiteral("Não foi possível procurar o item %1 no banco de dados.").arg(texto.trimmed()),
                                q.lastError().text());
        if (q.next())
            return {q.value(0), m.captured(1) + m.captured(2)};
    }
    // A tracked title (PagFor's modality 30) comes back with its tracking code.
    if (!it.seuNumero.trimmed().isEmpty()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT I.SEQUENCIAL_PAGAMENTO, I.SEQUENCIAL_ITEM_PAGAMENTO FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I "
                                 "JOIN KOVRA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE "
                                 "WHERE M.CODIGO_RASTREAMENTO = ?"));
        q.addBindValue(it.seuNumero.trimmed());
        if (!q.exec())
            throw DatabaseError(QStringLiteral("Não foi possível procurar o título de rastreamento %1 no banco de dados.")
                                    .arg(it.seuNumero.trimmed()),
                                q.lastError().text());
        if (q.next())
            return {q.value(0), QStringLiteral("D") + q.value(1).toString()};
    }
    // A null lote with an empty item, which cmdExplicar shows as "nenhum".
    return {};
}

}  // namespace

// Problems become a table only on a terminal and only when there are any. Otherwise each one is
// printed as a record, which also carries the expected value that the table leaves out. Positions
// appear only when inicio is non-zero, as "inicio-fim", for example "10-17". The summary record is
// always printed last.
int cmdValidar(HostSession& s)
{
    const Options& o = s.Opts();
    exigeEntrada(o);
    const validacao::Resultado r = validacao::Valida(o.arquivo, o.banco);
    if (emTabela(o) && !r.problemas.empty()) {
        QList<QStringList> linhas;
        for (const validacao::Problema& p : r.problemas)
            linhas << QStringList{QString::number(p.linha), p.aviso ? QStringLiteral("aviso") : QStringLiteral("problema"),
                                  p.registro, p.campo, p.inicio ? QStringLiteral("%1-%2").arg(p.inicio).arg(p.fim) : QString(),
                                  p.encontrado, p.mensagem};
        imprimeTabela({QStringLiteral("linha"), QStringLiteral("tipo"), QStringLiteral("registro"), QStringLiteral("campo"),
                       QStringLiteral("posições"), QStringLiteral("encontrado"), QStringLiteral("mensagem")},
                      linhas);
    } else {
        for (const validacao::Problema& p : r.problemas)
            s.Console().PrintFields(p.aviso ? QStringLiteral("aviso") : QStringLiteral("problema"),
                                    {{QStringLiteral("linha"), p.linha},
                                     {QStringLiteral("registro"), ouNulo(p.registro)},
                                     {QStringLiteral("campo"), ouNulo(p.campo)},
                                     {QStringLiteral("posicoes"), p.inicio ? QVariant(QStringLiteral("%1-%2").arg(p.inicio).arg(p.fim)) : QVariant()},
                                     {QStringLiteral("encontrado"), ouNulo(p.encontrado)},
                                     {QStringLiteral("esperado"), ouNulo(p.esperado)},
                                     {QStringLiteral("mensagem"), p.mensagem}});
    }
    // Only non-warning entries count as faults. For example, 5 entries of which 2 are warnings
    // give problemas 3 and avisos 2.
    const int faltas = int(std::count_if(r.problemas.cbegin(), r.problemas.cend(),
                                         [](const validacao::Problema& p) { return !p.aviso; }));
    s.Console().PrintFields(QStringLiteral("resultado"),
                            {{QStringLiteral("arquivo"), o.arquivo},
                             {QStringLiteral("leiaute"), ouNulo(r.sufixo)},
                             {QStringLiteral("nome"), ouNulo(r.leiaute)},
                             {QStringLiteral("natureza"), r.sufixo.isEmpty() ? QVariant() : QVariant(r.retorno ? QStringLiteral("retorno") : QStringLiteral("remessa"))},
                             {QStringLiteral("linhas"), r.linhas},
                             {QStringLiteral("problemas"), faltas},
                             {QStringLiteral("avisos"), int(r.problemas.size()) - faltas},
                             {QStringLiteral("situacao"), r.Limpo() ? QStringLiteral("arquivo sem problemas")
                                                                    : QStringLiteral("arquivo com problemas")}});
    // The exit status follows r.Limpo(), not the fault count computed above.
    return r.Limpo() ? 0 : 1;
}

// The file is explained before the database is touched, so a bad file fails without needing --db.
// With --db, the database must already exist before it is opened, and then each item is matched to
// its batch item.
int cmdExplicar(HostSession& s)
{
    const Options& o = s.Opts();
    exigeEntrada(o);
    const validacao::Explicacao e = validacao::Explica(o.arquivo, o.banco);
    // Matching runs only when --db was given, so without it the lote fields are left out of every
    // item.
    const bool comDb = !o.db.isEmpty();
    if (comDb) {
        if (!s.DatabaseExists())
            throw Error(QStringLiteral("Não há banco de dados em %1.").arg(s.DbDescricao()));
        s.OpenDatabase(false);
    }
    QList<QStringList> tabela;
    for (const validacao::Item& it : e.itens) {
        QList<QPair<QString, QVariant>> lote;
        if (comDb) {
            const ItemDoLote x = procuraItem(s.Db(), it);
            lote = {{QStringLiteral("lote"), x.lote},
                    {QStringLiteral("item_lote"), x.item.isEmpty() ? QStringLiteral("nenhum") : x.item}};
        }
        QStringList codigos;
        // Each occurrence code is shown with the layout's description, or marked as having none.
        // The codes are joined with "; ".
        for (const validacao::CodigoExplicado& c : it.ocorrencias)
            codigos << (c.descricao.isEmpty() ? c.codigo + QStringLiteral(" (sem descrição no leiaute)")
                                              : c.codigo + QStringLiteral(" ") + c.descricao);
        QList<QPair<QString, QVariant>> campos{{QStringLiteral("linha"), it.linha},
                                               {QStringLiteral("registro"), it.registro},
                                              {QStringLiteral("forma"), it.forma},
                                               {QStringLiteral("nosso_numero"), ouNulo(it.nossoNumero)},
                                               {QStringLiteral("seu_numero"), ouNulo(it.seuNumero)}};
        // The lote fields sit between seu_numero and favorecido, and only when the database is
        // used.
        campos += lote;
        campos += QList<QPair<QString, QVariant>>{{QStringLiteral("favorecido"), ouNulo(it.favorecido)},
                                                   {QStringLiteral("valor"), it.valor},
                                                   {QStringLiteral("data"), ouNulo(it.data)},
                                                   {QStringLiteral("vencimento"), ouNulo(it.vencimento)},
                                                   {QStringLiteral("ocorrencias"), ouNulo(codigos.join(QStringLiteral("; ")))}};
        // On a terminal, rows are collected and printed once after the loop, and the item records
        // are skipped. The lote/item cell reads "nenhum" when no lote was found, otherwise lote
        // and item joined by a slash, for example "812/T45".
        if (emTabela(o)) {
            QStringList l{QString::number(it.linha), it.forma, it.nossoNumero, it.seuNumero};
            if (comDb)
                l << (lote.value(0).second.isNull() ? QStringLiteral("nenhum")
                                                    : lote.value(0).second.toString() + QLatin1Char('/') + lote.value(1).second.toString());
            l << it.favorecido << QString::number(it.valor, 'f', 2) << it.data << codigos.join(QStringLiteral("; "));
            tabela << l;
            continue;
        }
        s.Console().PrintFields(QStringLiteral("item"), campos);
    }
    // A file with no items prints no table at all, not even the header.
    if (!tabela.isEmpty()) {
        QStringList cabecalho{QStringLiteral("linha"), QStringLiteral("forma"), QStringLiteral("nosso número"),
                              QStringLiteral("seu número")};
        if (comDb)
            cabecalho << QStringLiteral("lote/item");
        cabecalho << QStringLiteral("favorecido") << QStringLiteral("valor") << QStringLiteral("data")
                  << QStringLiteral("ocorrências");
        imprimeTabela(cabecalho, tabela);
    }
    s.Console().PrintFields(QStringLiteral("resultado"),
                            {{QStringLiteral("arquivo"), o.arquivo},
                             {QStringLiteral("leiaute"), e.sufixo},
                             {QStringLiteral("nome"), e.leiaute},
                             {QStringLiteral("natureza"), e.retorno ? QStringLiteral("retorno") : QStringLiteral("remessa")},
                             {QStringLiteral("itens"), int(e.itens.size())}});
    // Always 0: occurrence codes in the file do not change the exit status.
    return 0;
}

}  // namespace kovra::host
