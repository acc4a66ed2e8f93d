// The host side of duplicata printing: the selection, the screen object, the
// printer port for the run, and the export's call in the host's transaction.
#include "duplicatas_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

#include "kovrabank/error.h"
#include "kovrabank/impressora.h"
#include "kovrabank/rdprint.h"

namespace kovra::hostdb {

namespace {

// One base name serves two places: the Dorvalena component's output path in PreparaTelaDuplicata
// and the pattern relatoriosNovos matches. Both follow this constant, so changing it keeps them in
// step.
const QString kBaseDorvalena = QStringLiteral("duplicata-dorvalena");

// Never returns, so a failed prepare or exec can call it as its whole branch. The message pairs
// the caller's text with the query's last driver error.
[[noreturn]] void falhaBanco(const QString& texto, const QSqlQuery& q)
{
    throw DatabaseError(texto, q.lastError().text());
}

// The select list and joins both base texts share: one row per open title of an
// invoice. The address joins its number only when there is one: '||' keeps a
// NULL on the embedded engines, where Oracle would skip it.
const char* const kSelectDuplicata =
    "SELECT nf.data_emissao, nf.nota_saida, tr.valor, tr.numero_titulo,\n"
    "       CASE WHEN cfg.impressao_vencimento_fat = 'O' THEN tr.data_vencimento_original\n"
    "            ELSE tr.data_vencimento END data_vencimento,\n"
    "       c.razao_social,\n"
    "       CASE WHEN c.numero IS NULL THEN c.endereco\n"
    "            ELSE NVL(c.endereco, '') || ', ' || c.numero END endereco,\n"
    "       c.cidade descricao, c.uf, c.cep, c.cgc, c.inscricao_estadual, tr.sequencial_titulo_receber\n"
    "  FROM KOVRA_MAT.NOTA_SAIDA nf\n"
    "  JOIN KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt ON rt.sequencial_nota_saida = nf.sequencial_nota_saida\n"
    "  JOIN KOVRA_FIN.TITULO_RECEBER tr ON tr.sequencial_titulo_receber = rt.sequencial_titulo_receber\n"
    "  JOIN KOVRA_FIN.CLIENTE c ON c.codigo_cliente = tr.codigo_cliente\n"
    "  CROSS JOIN KOVRA.CONFIG_KOVRA cfg\n";

// ":K1, :K2, ..." bound to `chaves`.
QString lista(int n)
{
    // For n = 3 this gives ":K1, :K2, :K3". The names are 1-based to match the K%1 parameters that
    // chaves binds. For n = 0 it gives an empty string, so callers return before building an IN
    // list from an empty selection.
    QStringList p;
    for (int i = 1; i <= n; ++i)
        p << QStringLiteral(":K%1").arg(i);
    return p.join(QStringLiteral(", "));
}

// Binds valores[i] to :K(i+1), and :ROMANEIO only when romaneio > 0. It then collects the CHAVE
// column of every row in the order the SQL gives, so every query passed here must alias its key
// column as CHAVE.
QList<qint64> chaves(const QString& sql, const QList<qint64>& valores = {}, qint64 romaneio = 0)
{
    db::Query q;
    q.SetSQL(sql);
    for (int i = 0; i < valores.size(); ++i)
        q.ParamByName(QStringLiteral("K%1").arg(i + 1)).SetAsInteger(valores[i]);
    if (romaneio > 0)
        q.ParamByName(QStringLiteral("ROMANEIO")).SetAsInteger(romaneio);
    q.Open();
    QList<qint64> out;
    for (q.First(); !q.Eof(); q.Next())
        out << std::llround(q.FieldByName(QStringLiteral("CHAVE")).AsFloat());
    q.Close();
    return out;
}

// Every job of a run that prints to files goes into the folder as the printer's
// bytes, under the layout's name and never over an earlier file (the next free
// name, base-2, base-3, ... as the matrix component does).
QString gravaTrabalho(const QString& pasta, const QString& nome, const QByteArray& dados)
{
    const QDir dir(pasta);
    // n = 1 tries <nome>.prn, then <nome>-2.prn, <nome>-3.prn and so on. The loop ends only by
    // returning a path or by throwing.
    for (int n = 1;; ++n) {
        const QString caminho =
            dir.absoluteFilePath(n == 1 ? nome + QStringLiteral(".prn") : QStringLiteral("%1-%2.prn").arg(nome).arg(n));
        QFile f(caminho);
        if (f.exists())
            continue;
        // NewOnly: a file made by someone else in between is not overwritten either.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // The open failed but the file now exists, so another writer took this name between
            // the check and the open. The loop moves on to the next number, and any other failure
            // is reported.
            if (f.exists())
                continue;
            throw Error(QStringLiteral("Não foi possível gravar o trabalho de impressão em %1.")
                            .arg(QDir::toNativeSeparators(caminho)),
                        f.errorString());
        }
        // A short write or a failed flush raises with the file's error text. The partly written
        // file is not removed.
        if (f.write(dados) != dados.size() || !f.flush())
            throw Error(QStringLiteral("Não foi possível gravar o trabalho de impressão em %1.")
                            .arg(QDir::toNativeSeparators(caminho)),
                        f.errorString());
        return caminho;
    }
}

// The printer port as the run wants it, and as it was again afterwards.
class PortaDaImpressao {
public:
    // A queue destination only sets the default queue. A folder sets the working folder and routes
    // each job's bytes through gravaTrabalho, appending the path to *arquivos. The lambda copies
    // pasta and nome but holds the list by pointer, so the list must outlive this object;
    // ImprimeDuplicatas declares the list first.
    PortaDaImpressao(const LeiauteDuplicata& leiaute, const DestinoDuplicatas& destino, QStringList* arquivos)
    {
        if (destino.impressora) {
            impressora::DefineFilaPadrao(destino.fila);
            return;
        }
        impressora::DefinePastaTrabalho(destino.pasta);
        const QString pasta = destino.pasta;
        const QString nome = QStringLiteral("duplicatas-") + leiaute.nome;
        impressora::DefineDestinoTrabalhos(
            [pasta, nome, arquivos](const QByteArray& dados, const QString&, const QString&) {
                const QString caminho = gravaTrabalho(pasta, nome, dados);
                *arquivos << caminho;
                return caminho;
            });
    }
    // Runs on every exit, including while an exception unwinds, and clears all three settings even
    // when the constructor set only the queue. The next run therefore starts from the defaults.
    ~PortaDaImpressao()
    {
        impressora::DefineDestinoTrabalhos({});
        impressora::DefinePastaTrabalho({});
        impressora::DefineFilaPadrao({});
    }
    // Copying is disabled because a copy's destructor would reset the port while the original
    // still depends on it.
    PortaDaImpressao(const PortaDaImpressao&) = delete;
    PortaDaImpressao& operator=(const PortaDaImpressao&) = delete;
};

// The Dorvalena component's reports that appeared in `pasta` (base, base-2, ...;
// .prn, .pdf, .txt each), in the order they were written. The component tells
// only its last report's files, so the folder is compared with what it held.
QStringList relatoriosNovos(const QString& pasta, const QSet<QString>& antes)
{
    // Matches the base name, an optional -N and one of three extensions. For example,
    // "duplicata-dorvalena-3.pdf" gives n = 3 and extension index 1.
    static const QRegularExpression nome(QStringLiteral("^%1(?:-(\\d+))?\\.(prn|pdf|txt)$").arg(kBaseDorvalena));
    const QStringList extensoes{QStringLiteral("prn"), QStringLiteral("pdf"), QStringLiteral("txt")};
    QList<std::pair<std::pair<int, int>, QString>> achados;
    const QDir dir(pasta);
    for (const QString& f : dir.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = nome.match(f);
        // Files that were in the folder before the run are skipped, so only this run's reports are
        // listed.
        if (!m.hasMatch() || antes.contains(f))
            continue;
        // A name with no suffix counts as report 1, the first file the component writes.
        const int n = m.capturedLength(1) > 0 ? m.captured(1).toInt() : 1;
        achados.append({{n, int(extensoes.indexOf(m.captured(2)))}, dir.absoluteFilePath(f)});
    }
    // Sorts by (n, extension index) and then by path. Report 1's .prn, .pdf and .txt therefore
    // come before report 2's.
    std::sort(achados.begin(), achados.end());
    QStringList out;
    for (const auto& a : achados)
        out << a.second;
    return out;
}

}  // namespace

const std::vector<LeiauteDuplicata>& LeiautesDuplicata()
{
    // Fields follow the struct order: nome, descricao, exporta, chave, porNota. Grelmorant takes
    // CLAUSULA_IN key 0 and selects invoices; Dorvalena takes key 2 and selects titles. The table
    // is static, so returned references and pointers stay valid.
    static const std::vector<LeiauteDuplicata> l{
        {QStringLiteral("grelmorant"), QStringLiteral("Grelmorant"), QStringLiteral("ex_impressao_duplicata_grelmorant"),
         0, true},
        {QStringLiteral("dorvalena"), QStringLiteral("Dorvalena"), QStringLiteral("ex_impressao_duplicata_dorvalena"), 2,
         false},
    };
    return l;
}

const LeiauteDuplicata* LeiauteDuplicataPorNome(const QString& nome)
{
    // The name is trimmed and compared without case, so " Dorvalena " finds dorvalena.
    for (const LeiauteDuplicata& l : LeiautesDuplicata())
        if (l.nome.compare(nome.trimmed(), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString NomesLeiautesDuplicata()
{
    QStringList n;
    for (const LeiauteDuplicata& l : LeiautesDuplicata())
        n << l.nome;
    return n.join(QStringLiteral(", "));
}

QString SqlDuplicata()
{
    return QLatin1String(kSelectDuplicata) + QStringLiteral(" WHERE tr.data_baixa IS NULL");
}

// The shipping-list key is an integer written straight into the text, so no parameter is bound for
// it. The NOT EXISTS tests key 0, Grelmorant's key in CLAUSULA_IN, so the shipping-list branch
// applies only while no invoice is selected under that key.
QString SqlDuplicataRomaneio(qint64 romaneio)
{
    // (the shipping list's open titles, when nothing is selected)
    //   OR (the open titles of the selected invoices: the export's line ends it)
    return QLatin1String(kSelectDuplicata) +
           QStringLiteral(" WHERE tr.data_baixa IS NULL AND nf.sequencial_romaneio = %1\n"
                          "   AND NOT EXISTS (SELECT 1 FROM KOVRA.CLAUSULA_IN ci WHERE ci.CHAVE = 0)\n"
                          "    OR tr.data_baixa IS NULL")
               .arg(romaneio);
}

QString SqlRomaneio()
{
    return QStringLiteral("SELECT SEQUENCIAL_ROMANEIO, NUMERO_ROMANEIO, DATA_ROMANEIO\n"
                          "  FROM KOVRA_MAT.ROMANEIO\n"
                          " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
}

QString SqlQuantidadeRomaneio()
{
    return QStringLiteral("SELECT COUNT(*) QUANTIDADE\n"
                          "  FROM KOVRA_MAT.NOTA_SAIDA\n"
                          " WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
}

QList<qint64> ChavesDaSelecao(const LeiauteDuplicata& leiaute, const SelecaoDuplicatas& selecao)
{
    using Origem = SelecaoDuplicatas::Origem;
    const QList<qint64>& dados = selecao.chaves;
    // Filter shared by both pending queries: the current company, situation 'G' and not settled.
    // It refers to alias tr, so any query that appends it must join TITULO_RECEBER as tr.
    const QString pendentes = QStringLiteral(
        " WHERE tr.CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA\n"
        "   AND tr.SITUACAO_DUPLICATA = 'G' AND tr.DATA_BAIXA IS NULL\n");
    if (leiaute.porNota) {
        switch (selecao.origem) {
        case Origem::Notas:
            return dados;
        case Origem::Romaneio:
            // Returns nothing so that key 0 has no rows. The shipping-list base text's NOT EXISTS
            // branch then takes effect.
            return {};
        case Origem::Titulos:
            // An empty list would produce "IN ()", so the function returns before building the
            // query.
            if (dados.isEmpty())
                return {};
            return chaves(QStringLiteral("SELECT DISTINCT rt.SEQUENCIAL_NOTA_SAIDA CHAVE\n"
                                         "  FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
                                         " WHERE rt.SEQUENCIAL_TITULO_RECEBER IN (%1)\n"
                                         "   AND rt.SEQUENCIAL_NOTA_SAIDA IS NOT NULL\n"
                                         " ORDER BY 1")
                              .arg(lista(int(dados.size()))),
                          dados);
        case Origem::Pendentes:
            return chaves(QStringLiteral("SELECT DISTINCT rt.SEQUENCIAL_NOTA_SAIDA CHAVE\n"
                                         "  FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
                                         "  JOIN KOVRA_FIN.TITULO_RECEBER tr\n"
                                         "    ON tr.SEQUENCIAL_TITULO_RECEBER = rt.SEQUENCIAL_TITULO_RECEBER\n") +
                          pendentes +
                          QStringLiteral("   AND rt.SEQUENCIAL_NOTA_SAIDA IS NOT NULL\n"
                                         " ORDER BY 1"));
        }
    }
    switch (selecao.origem) {
    case Origem::Titulos:
        return dados;
    case Origem::Notas:
        if (dados.isEmpty())
            return {};
        return chaves(QStringLiteral("SELECT rt.SEQUENCIAL_TITULO_RECEBER CHAVE\n"
                                     "  FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
                                     "  JOIN KOVRA_FIN.TITULO_RECEBER tr\n"
                                     "    ON tr.SEQUENCIAL_TITULO_RECEBER = rt.SEQUENCIAL_TITULO_RECEBER\n"
                                     " WHERE rt.SEQUENCIAL_NOTA_SAIDA IN (%1) AND tr.DATA_BAIXA IS NULL\n"
                                     " ORDER BY 1")
                          .arg(lista(int(dados.size()))),
                      dados);
    case Origem::Romaneio:
        // Only the first key is used as the shipping list. For an empty list, value(0) gives 0,
        // and chaves binds :ROMANEIO only when it is above 0.
        return chaves(QStringLiteral("SELECT rt.SEQUENCIAL_TITULO_RECEBER CHAVE\n"
                                     "  FROM KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt\n"
                                     "  JOIN KOVRA_MAT.NOTA_SAIDA nf\n"
                                     "    ON nf.SEQUENCIAL_NOTA_SAIDA = rt.SEQUENCIAL_NOTA_SAIDA\n"
                                     "  JOIN KOVRA_FIN.TITULO_RECEBER tr\n"
                                     "    ON tr.SEQUENCIAL_TITULO_RECEBER = rt.SEQUENCIAL_TITULO_RECEBER\n"
                                     " WHERE nf.SEQUENCIAL_ROMANEIO = :ROMANEIO AND tr.DATA_BAIXA IS NULL\n"
                                     " ORDER BY 1"),
                      {}, dados.value(0));
    case Origem::Pendentes:
        return chaves(QStringLiteral("SELECT tr.SEQUENCIAL_TITULO_RECEBER CHAVE\n"
                                     "  FROM KOVRA_FIN.TITULO_RECEBER tr\n") +
                      pendentes + QStringLiteral(" ORDER BY 1"));
    }
    // Every enum case returns above, so only a value outside the enum reaches this line.
    return {};
}

// Deletes and then inserts, preparing one statement for each phase. An empty `numeros` only clears
// the key, which is how ImprimeDuplicatas drops the selection after the export. A failure midway
// is undone only by the caller's transaction.
void GravaSelecao(const QSqlDatabase& db, int chave, const QList<qint64>& numeros)
{
    const QString erro = QStringLiteral("Não foi possível gravar a seleção de duplicatas.");
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("DELETE FROM KOVRA.CLAUSULA_IN WHERE CHAVE = ?")))
        falhaBanco(erro, q);
    q.addBindValue(chave);
    if (!q.exec())
        falhaBanco(erro, q);
    // Preparing again replaces the delete statement. Each exec then uses the two values bound just
    // before it.
    if (!q.prepare(QStringLiteral("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (?, ?)")))
        falhaBanco(erro, q);
    for (qint64 n : numeros) {
        q.addBindValue(chave);
        q.addBindValue(n);
        if (!q.exec())
            falhaBanco(erro, q);
    }
}

// Looks up each key in input order with a single prepared query. finish() releases the result so
// the same query can run again. A missing key given twice is listed twice.
QList<qint64> NotasInexistentes(const QSqlDatabase& db, const QList<qint64>& notas)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM KOVRA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?")))
        falhaBanco(QStringLiteral("Não foi possível ler as notas de saída."), q);
    QList<qint64> faltam;
    for (qint64 n : notas) {
        q.addBindValue(n);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível ler as notas de saída."), q);
        if (!q.next())
            faltam << n;
        q.finish();
    }
    return faltam;
}

bool RomaneioExiste(const QSqlDatabase& db, qint64 romaneio)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM KOVRA_MAT.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = ?")))
        falhaBanco(QStringLiteral("Não foi possível ler os romaneios."), q);
    q.addBindValue(romaneio);
    if (!q.exec())
        falhaBanco(QStringLiteral("Não foi possível ler os romaneios."), q);
    const bool existe = q.next();
    q.finish();
    return existe;
}

void PreparaTelaDuplicata(TF_Duplicata& tela, const LeiauteDuplicata& leiaute, qint64 romaneio,
                          const DestinoDuplicatas& destino)
{
    tela.sSQLDuplicata = SqlDuplicata();
    // The shipping-list component keeps its base text for its current row.
    tela.sSQLDuplicataRomaneio = romaneio > 0 ? SqlDuplicataRomaneio(romaneio) : QString();
    // Closed before its text is set, so a shipping list from an earlier call does not stay open.
    // With romaneio 0 it stays closed, meaning no shipping list is current.
    tela.Q_Romaneio.Close();
    tela.Q_Romaneio.SetSQL(SqlRomaneio());
    if (romaneio > 0) {
        tela.Q_Romaneio.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsInteger(romaneio);
        tela.Q_Romaneio.Open();
    }
    // Only the text is set here; the dataset is not opened.
    tela.Q_QuantidadeRomaneio.Close();
    tela.Q_QuantidadeRomaneio.SetSQL(SqlQuantidadeRomaneio());

    // The Dorvalena form: rows 1-33 of the layout and observation rows from row
    // 13 on, texts up to column 80; a 6-inch form at 6 lpi, 8 inches of 10 cpi.
    TRDprint& rd = tela.RDprint;
    // 36 lines at 6 lpi make the 6-inch form, and 80 columns at 10 cpi make its 8 inches of width.
    rd.FonteTamanhoPadrao = TFonteTamanho::S10cpp;
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 36;
    rd.TamanhoQteLPP = TLPP::Seis;
    rd.Titulo = QStringLiteral("Duplicata - ") + leiaute.descricao;
    rd.Opcoes.titulo = rd.Titulo;
    if (destino.impressora) {
        rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Impressora;
        rd.Opcoes.fila = destino.fila;
    } else {
        rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        // The path is given without an extension; relatoriosNovos looks for this base with .prn,
        // .pdf or .txt.
        rd.Opcoes.arquivo = QDir(destino.pasta).absoluteFilePath(kBaseDorvalena);
    }
}

ResultadoDuplicatas ImprimeDuplicatas(const QSqlDatabase& db, ExportaDuplicatas exporta,
                                      const LeiauteDuplicata& leiaute, const SelecaoDuplicatas& selecao,
                                      TF_Duplicata& tela, const DestinoDuplicatas& destino)
{
    ResultadoDuplicatas r;
    QStringList trabalhosEmArquivo;
    // Declared after trabalhosEmArquivo, so the list the port writes into outlives it. The port is
    // reset on every exit from this function.
    const PortaDaImpressao porta(leiaute, destino, &trabalhosEmArquivo);
    // Takes a snapshot of the folder before anything is written, so relatoriosNovos can pick out
    // this run's reports.
    QSet<QString> antes;
    if (!destino.impressora)
        for (const QString& f : QDir(destino.pasta).entryList(QDir::Files))
            antes << f;
    const qint64 romaneio =
        selecao.origem == SelecaoDuplicatas::Origem::Romaneio ? selecao.chaves.value(0) : 0;

    // Works on a copy of the handle because transaction, commit and rollback are not available on
    // the const reference.
    QSqlDatabase conexao = db;
    // Already in a transaction (a caller's): that one decides.
    const bool propria = conexao.transaction();
    try {
        // The selection is written before the screen is prepared and the export is called, so the
        // export's SQL finds it in CLAUSULA_IN.
        r.selecionados = ChavesDaSelecao(leiaute, selecao);
        GravaSelecao(db, leiaute.chave, r.selecionados);
        PreparaTelaDuplicata(tela, leiaute, romaneio, destino);
        // Counts each report the component closes during the export. The callback captures r by
        // reference, so it is cleared right after the export and again in the catch.
        tela.RDprint.AoFechar = [&r](const matricial::Documento&) { ++r.relatorios; };
        TF_Duplicata* ref = &tela;
        exporta(&ref);
        tela.RDprint.AoFechar = nullptr;
        db::Query& q = tela.Q_Duplicata;
        // Titles are read back only if the export left its dataset open, in that dataset's row
        // order.
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next())
                r.titulos << std::llround(q.FieldByName(QStringLiteral("sequencial_titulo_receber")).AsFloat());
        // The selection lives as long as the run, as in the ERP's session table.
        GravaSelecao(db, leiaute.chave, {});
        // Commits only a transaction this function began. A failed commit throws inside the try,
        // so the catch rolls it back.
        if (propria && !conexao.commit())
            throw DatabaseError(QStringLiteral("Não foi possível gravar a situação das duplicatas impressas."),
                                conexao.lastError().text());
    } catch (...) {
        // On any failure the callback is detached, only a transaction of this function is rolled
        // back, and the exception is rethrown unchanged.
        tela.RDprint.AoFechar = nullptr;
        if (propria)
            conexao.rollback();
        throw;
    }

    // Files are listed in this order: jobs the port wrote, then the new Dorvalena reports in
    // sorted order, then any file the component names that is not listed yet.
    r.arquivos = trabalhosEmArquivo;
    if (!destino.impressora)
        r.arquivos << relatoriosNovos(destino.pasta, antes);
    for (const QString& f : tela.RDprint.ArquivosGerados())
        if (!r.arquivos.contains(f))
            r.arquivos << f;
    // For a queue, the result takes the screen's own job and the component's last sent job, each
    // only when it is not empty.
    if (destino.impressora) {
        if (!tela.TrabalhoImpressao.isEmpty())
            r.trabalhos << tela.TrabalhoImpressao;
        if (!tela.RDprint.TrabalhoEnviado().isEmpty())
            r.trabalhos << tela.RDprint.TrabalhoEnviado();
    }
    return r;
}

QList<TituloDuplicata> LeTitulosDuplicata(const QSqlDatabase& db, const QList<qint64>& titulos)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT NUMERO_TITULO, SITUACAO_DUPLICATA FROM KOVRA_FIN.TITULO_RECEBER "
                                  "WHERE SEQUENCIAL_TITULO_RECEBER = ?")))
        falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
    QList<TituloDuplicata> lidos;
    for (qint64 t : titulos) {
        q.addBindValue(t);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível ler os títulos a receber."), q);
        if (q.next())
            lidos.push_back({t, q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
        q.finish();
    }
    return lidos;
}

void ReabreDuplicatas(const QSqlDatabase& db, const QList<qint64>& titulos)
{
    QSqlQuery q(db);
    // Only SITUACAO_DUPLICATA is reset. A key with no title updates nothing and is not reported.
    if (!q.prepare(QStringLiteral("UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO_DUPLICATA = 'G' "
                                  "WHERE SEQUENCIAL_TITULO_RECEBER = ?")))
        falhaBanco(QStringLiteral("Não foi possível reabrir as duplicatas de demonstração."), q);
    for (qint64 t : titulos) {
        q.addBindValue(t);
        if (!q.exec())
            falhaBanco(QStringLiteral("Não foi possível reabrir as duplicatas de demonstração."), q);
    }
}

QList<qint64> DuplicatasDeDemonstracao()
{
    return {1, 2, 3, 4, 5, 6, 7};
}

}  // namespace kovra::hostdb
