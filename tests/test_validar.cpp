// Reading bank files against the registry's record tables: every registered
// layout's golden file is clean, each injected fault is found at its line and
// field, a simulated return is explained with its codes, and the two commands.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileInfoList>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "../host/db/simulador.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "kovrabank/layouts.h"
#include "kovrabank/validacao.h"
#include "support/host_run.h"
#include "support/qt_printers.h"

using namespace kovra;
using leiautes::DescricaoCampo;
using leiautes::DescricaoRegistro;
using leiautes::Leiaute;

namespace {

QString Golden(const Leiaute& l)
{
    return QStringLiteral(KOVRA_LAYOUT_DATA "/%1/golden.rem").arg(l.pasta);
}

// The registered layouts that have record tables and a golden file.
std::vector<const Leiaute*> ComGolden()
{
    std::vector<const Leiaute*> r;
    for (const Leiaute& l : leiautes::Todos())
        if (l.registros && QFileInfo::exists(Golden(l)))
            r.push_back(&l);
    return r;
}

QList<QByteArray> Linhas(const QString& caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    QList<QByteArray> r = f.readAll().split('\n');
    if (!r.isEmpty() && r.last().isEmpty())
        r.removeLast();
    for (QByteArray& l : r)
        if (l.endsWith('\r'))
            l.chop(1);
    return r;
}

QString Grava(const QString& pasta, const QString& nome, const QList<QByteArray>& linhas)
{
    const QString caminho = pasta + QLatin1Char('/') + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    for (const QByteArray& l : linhas)
        f.write(l + "\r\n");
    return caminho;
}

const DescricaoRegistro* Tabela(const std::vector<DescricaoRegistro>& rs, const QStringList& nomes)
{
    for (const QString& n : nomes)
        for (const DescricaoRegistro& r : rs)
            if (r.nome == n)
                return &r;
    return nullptr;
}

// The table of the file's first line (the header; PAY/TRL has none: its first PAY).
const DescricaoRegistro* TabelaDaPrimeira(const std::vector<DescricaoRegistro>& rs)
{
    return Tabela(rs, {QStringLiteral("header de arquivo"), QStringLiteral("header"), QStringLiteral("PAY")});
}

bool EhData(const DescricaoCampo& c)
{
    const int n = c.fim - c.inicio + 1;
    return c.numerico && (n == 6 || n == 8) && c.nome.startsWith(QStringLiteral("data"));
}

void Troca(QByteArray& linha, const DescricaoCampo& c, const QByteArray& valor)
{
    linha.replace(c.inicio - 1, c.fim - c.inicio + 1, valor);
}

QString Descreve(const validacao::Resultado& r)
{
    QString s;
    for (const validacao::Problema& p : r.problemas)
        s += p.mensagem + QLatin1Char('\n');
    return s;
}

// Whether a fault (not a warning) is reported at `linha`, on `campo` when given.
bool Achou(const validacao::Resultado& r, int linha, const QString& campo = {})
{
    for (const validacao::Problema& p : r.problemas)
        if (!p.aviso && p.linha == linha && (campo.isEmpty() || p.campo == campo))
            return true;
    return false;
}

}  // namespace

TEST(Validar, CadaGoldenDoRegistroValidaLimpoEReconhecido)
{
    const auto leiautes = ComGolden();
    ASSERT_FALSE(leiautes.empty());
    for (const Leiaute* l : leiautes) {
        SCOPED_TRACE(l->sufixo.toStdString());
        const validacao::Resultado r = validacao::Valida(Golden(*l));
        EXPECT_EQ(r.sufixo, l->sufixo) << "leiaute reconhecido pelo arquivo";
        EXPECT_TRUE(r.Limpo()) << Descreve(r).toStdString();
        EXPECT_FALSE(r.retorno);
        EXPECT_EQ(r.linhas, Linhas(Golden(*l)).size());
    }
}

// Each fault injected into each golden, where the fault applies, is reported at
// the line and field where it was put.
TEST(Validar, FalhasInjetadasSaoApontadasNaLinhaENoCampo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Falha {
        const char* nome;
        bool so240;
        // Changes the lines; returns the line (1-based) and field the fault must be
        // reported at (0: not applicable to this file).
        std::function<std::pair<int, QString>(QList<QByteArray>&, const std::vector<DescricaoRegistro>&)> injeta;
    };
    const auto tipo = [](const QByteArray& l) { return l.mid(7, 1); };
    const std::vector<Falha> falhas{
        {"letra em campo numérico", false,
         [](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>& rs) -> std::pair<int, QString> {
             const DescricaoRegistro* t = TabelaDaPrimeira(rs);
             for (const DescricaoCampo& c : t->campos)
                 if (c.numerico && c.inicio > 8 && !EhData(c)) {
                     ls[0][c.inicio - 1] = 'X';
                     return {1, c.nome};
                 }
             return {0, {}};
         }},
        {"data impossível", false,
         [](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>& rs) -> std::pair<int, QString> {
             const DescricaoRegistro* t = TabelaDaPrimeira(rs);
             for (const DescricaoCampo& c : t->campos)
                 if (EhData(c)) {
                     Troca(ls[0], c, QByteArray(c.fim - c.inicio + 1, '9'));
                     return {1, c.nome};
                 }
             return {0, {}};
         }},
        {"quantidade errada no trailer de lote", true,
         [&](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>&) -> std::pair<int, QString> {
             for (int i = 0; i < ls.size(); ++i)
                 if (tipo(ls[i]) == "5") {
                     const int n = ls[i].mid(17, 6).toInt() + 1;
                     ls[i].replace(17, 6, QByteArray::number(n).rightJustified(6, '0'));
                     return {i + 1, QStringLiteral("quantidade_registros")};
                 }
             return {0, {}};
         }},
        {"soma errada no trailer de lote", true,
         [&](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>&) -> std::pair<int, QString> {
             // A lot of transfers (segment A): its trailer sums at 24-41 in every layout.
             bool loteA = false;
             for (int i = 0; i < ls.size(); ++i) {
                 if (tipo(ls[i]) == "1")
                     loteA = false;
                 if (tipo(ls[i]) == "3" && ls[i].mid(13, 1) == "A")
                     loteA = true;
                 if (tipo(ls[i]) == "5" && loteA) {
                     const int ultimo = 40;
                     ls[i][ultimo] = ls[i][ultimo] == '9' ? '8' : char(ls[i][ultimo] + 1);
                     return {i + 1, QStringLiteral("somatoria_valores")};
                 }
             }
             return {0, {}};
         }},
        {"registro fora de ordem no lote", true,
         [&](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>&) -> std::pair<int, QString> {
             for (int i = 1; i < ls.size(); ++i)
                 if (tipo(ls[i]) == "3" && tipo(ls[i - 1]) == "3") {
                     ls[i].replace(8, 5, "00009");
                     return {i + 1, QStringLiteral("sequencial_registro")};
                 }
             return {0, {}};
         }},
        {"trailer ausente", false,
         [](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>&) -> std::pair<int, QString> {
             ls.removeLast();
             return {int(ls.size()), {}};
         }},
        {"linha com um caractere a menos", false,
         [](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>&) -> std::pair<int, QString> {
             ls[1].chop(1);
             return {2, {}};
         }},
        {"acento em UTF-8", false,
         [](QList<QByteArray>& ls, const std::vector<DescricaoRegistro>& rs) -> std::pair<int, QString> {
             const DescricaoRegistro* t = TabelaDaPrimeira(rs);
             for (const DescricaoCampo& c : t->campos)
                 if (!c.numerico && c.fim - c.inicio >= 3 && c.inicio > 3) {
                     ls[0].replace(c.inicio - 1, 2, QByteArray("\xC3\x89"));  // "É", two bytes
                     return {1, c.nome};
                 }
             return {0, {}};
         }},
    };
    for (const Leiaute* l : ComGolden()) {
        const std::vector<DescricaoRegistro> rs = l->registros();
        for (const Falha& f : falhas) {
            if (f.so240 && l->familia != leiautes::Familia::Cnab240)
                continue;
            SCOPED_TRACE(l->sufixo.toStdString() + ": " + f.nome);
            QList<QByteArray> ls = Linhas(Golden(*l));
            const auto [linha, campo] = f.injeta(ls, rs);
            if (linha == 0)
                continue;
            const validacao::Resultado r = validacao::Valida(Grava(dir.path(), l->pasta + QStringLiteral(".rem"), ls), l->sufixo);
            EXPECT_FALSE(r.Limpo());
            EXPECT_TRUE(Achou(r, linha, campo)) << "esperado na linha " << linha << " campo " << campo.toStdString()
                                                << "\n" << Descreve(r).toStdString();
        }
    }
}

TEST(Validar, FimDeLinhaSoLfEArquivoDeOutroLeiaute)
{
    QTemporaryDir dir;
    const Leiaute* l = leiautes::PorSufixo(QStringLiteral("itau"));
    ASSERT_TRUE(l);
    QList<QByteArray> ls = Linhas(Golden(*l));
    QByteArray bytes;
    for (const QByteArray& x : ls)
        bytes += x + "\n";
    const QString lf = dir.filePath(QStringLiteral("lf.rem"));
    QFile f(lf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const validacao::Resultado r = validacao::Valida(lf);
    EXPECT_EQ(r.sufixo, QStringLiteral("itau"));
    EXPECT_TRUE(Achou(r, 1)) << Descreve(r).toStdString();
    EXPECT_NE(r.problemas.front().mensagem.indexOf(QStringLiteral("CR LF")), -1);

    // Not a bank file: one fault for the file, no layout.
    const QString lixo = Grava(dir.path(), QStringLiteral("lixo.txt"), {"isto nao e um arquivo de banco"});
    const validacao::Resultado x = validacao::Valida(lixo);
    EXPECT_TRUE(x.sufixo.isEmpty());
    ASSERT_EQ(x.problemas.size(), 1u);
    EXPECT_EQ(x.problemas.front().linha, 0);
    EXPECT_THROW(validacao::Explica(lixo), Error);
}

// A CNAB 240 file of a bank with no layout of its own is read as FEBRABAN's.
TEST(Validar, BancoSemLeiauteProprioEhLidoComoFebraban)
{
    QTemporaryDir dir;
    const Leiaute* l = leiautes::PorSufixo(QStringLiteral("cnab240"));
    ASSERT_TRUE(l);
    QList<QByteArray> ls = Linhas(Golden(*l));
    for (QByteArray& x : ls)
        x.replace(0, 3, "104");
    const validacao::Resultado r = validacao::Valida(Grava(dir.path(), QStringLiteral("caixa.rem"), ls));
    EXPECT_EQ(r.sufixo, QStringLiteral("cnab240"));
    EXPECT_TRUE(r.Limpo()) << Descreve(r).toStdString();
}

// The bank's answer to each golden (the host's simulator) explained item by item,
// each code with its description from the layout.
TEST(Explicar, RetornoSimuladoComAsDescricoesDosCodigos)
{
    QTemporaryDir dir;
    int explicados = 0;
    for (const Leiaute* l : ComGolden()) {
        if (!l->responde || l->ocorrencias.empty())
            continue;
        SCOPED_TRACE(l->sufixo.toStdString());
        QStringList remessa;
        for (const QByteArray& x : Linhas(Golden(*l)))
            remessa << DeCp1252(x);
        hostdb::OpcoesSimulacao opcoes;
        QStringList retorno;
        try {
            retorno = hostdb::SimulaRetornoLinhas(remessa, opcoes);
        } catch (const Error& e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        QList<QByteArray> bytes;
        for (const QString& x : retorno)
            bytes << ParaCp1252(x);
        const QString caminho = Grava(dir.path(), l->pasta + QStringLiteral(".ret"), bytes);
        const validacao::Explicacao e = validacao::Explica(caminho);
        EXPECT_EQ(e.sufixo, l->sufixo);
        ASSERT_FALSE(e.itens.empty());
        // "00" as the layout describes it, or the list of the bank its codes
        // belong to (Bradesco CNAB 240 answers with FEBRABAN's).
        QString descricao00;
        for (const Leiaute& outro : leiautes::Todos())
            if (&outro == l || (l->bancoOcorrencias >= 0 && outro.bancoOcorrencias == l->bancoOcorrencias))
                for (const leiautes::Ocorrencia& o : outro.ocorrencias)
                    if (QString::fromUtf8(o.codigo) == QStringLiteral("00") && (descricao00.isEmpty() || &outro == l))
                        descricao00 = QString::fromUtf8(o.descricao);
        bool algum = false;
        for (const validacao::Item& it : e.itens)
            for (const validacao::CodigoExplicado& c : it.ocorrencias)
                if (c.codigo == QStringLiteral("00")) {
                    algum = true;
                    EXPECT_EQ(c.descricao, descricao00);
                }
        if (!descricao00.isEmpty()) {
            EXPECT_TRUE(algum) << "nenhum item com o código 00";
            EXPECT_TRUE(e.retorno);
            ++explicados;
        }

        // The bank's answer is itself a clean file of the layout; a code the
        // layout's list lacks is a fault at its line and field.
        const validacao::Resultado v = validacao::Valida(caminho);
        EXPECT_TRUE(v.Limpo()) << Descreve(v).toStdString();
        if (l->familia == leiautes::Familia::Cnab240) {
            const int linha = e.itens.front().linha;
            bytes[linha - 1].replace(230, 2, "Q9");
            const validacao::Resultado q = validacao::Valida(Grava(dir.path(), l->pasta + QStringLiteral("-q9.ret"), bytes));
            EXPECT_TRUE(Achou(q, linha, QStringLiteral("ocorrencias"))) << Descreve(q).toStdString();
        }
    }
    EXPECT_GT(explicados, 0);
}

TEST(Explicar, RemessaItemAItem)
{
    const Leiaute* l = leiautes::PorSufixo(QStringLiteral("bradesco"));
    ASSERT_TRUE(l);
    const validacao::Explicacao e = validacao::Explica(Golden(*l));
    EXPECT_FALSE(e.retorno);
    ASSERT_FALSE(e.itens.empty());
    for (const validacao::Item& it : e.itens) {
        EXPECT_GT(it.valor, 0) << it.linha;
        EXPECT_FALSE(it.favorecido.isEmpty()) << it.linha;
        EXPECT_FALSE(it.data.isEmpty()) << it.linha;
    }
}

TEST(HostValidar, CodigosDeSaidaEJson)
{
    QTemporaryDir dir;
    const Leiaute* l = leiautes::PorSufixo(QStringLiteral("santander"));
    ASSERT_TRUE(l);
    const auto limpo = test::RunHost({QStringLiteral("validar"), QStringLiteral("--arquivo"), Golden(*l), QStringLiteral("--json")},
                                     dir.path());
    EXPECT_EQ(limpo.code, 0) << limpo.text().toStdString();
    const auto resultado = test::Objetos(limpo, QStringLiteral("resultado"));
    ASSERT_EQ(resultado.size(), 1);
    EXPECT_EQ(resultado.front().value(QStringLiteral("leiaute")).toString(), QStringLiteral("santander"));
    EXPECT_EQ(resultado.front().value(QStringLiteral("problemas")).toInt(), 0);

    QList<QByteArray> ls = Linhas(Golden(*l));
    ls[2].chop(1);
    const QString ruim = Grava(dir.path(), QStringLiteral("ruim.rem"), ls);
    const auto falho = test::RunHost({QStringLiteral("validar"), QStringLiteral("--arquivo"), ruim, QStringLiteral("--json")}, dir.path());
    EXPECT_EQ(falho.code, 1);
    const auto problemas = test::Objetos(falho, QStringLiteral("problema"));
    ASSERT_FALSE(problemas.isEmpty()) << falho.text().toStdString();
    EXPECT_EQ(problemas.front().value(QStringLiteral("linha")).toInt(), 3);

    const auto semArquivo = test::RunHost({QStringLiteral("validar")}, dir.path());
    EXPECT_EQ(semArquivo.code, 2);
    const auto bancoRuim = test::RunHost({QStringLiteral("explicar"), QStringLiteral("--arquivo"), ruim, QStringLiteral("--banco"),
                                          QStringLiteral("xpto")},
                                         dir.path());
    EXPECT_EQ(bancoRuim.code, 2);
    EXPECT_NE(bancoRuim.err.indexOf(QStringLiteral("xpto")), -1);

    const auto explica = test::RunHost({QStringLiteral("explicar"), QStringLiteral("--arquivo"), Golden(*l)}, dir.path());
    EXPECT_EQ(explica.code, 0) << explica.text().toStdString();
    EXPECT_NE(explica.text().indexOf(QStringLiteral("[item]")), -1);
}

// With --db, each item of a return names the batch item it answers: the demo's
// returns all match; a file the database never sent matches nothing.
TEST(HostExplicar, ComDbCadaItemDoRetornoAchaSeuItemDoLote)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("db"));
    const auto demo = test::RunHost({QStringLiteral("demo"), QStringLiteral("--db"), db}, dir.path());
    ASSERT_EQ(demo.code, 0) << demo.text().toStdString();
    const QFileInfoList retornos = QDir(dir.filePath(QStringLiteral("saida"))).entryInfoList({QStringLiteral("*.RET")}, QDir::Files);
    ASSERT_FALSE(retornos.isEmpty());
    int itens = 0;
    for (const QFileInfo& f : retornos) {
        SCOPED_TRACE(f.fileName().toStdString());
        const auto r = test::RunHost({QStringLiteral("explicar"), QStringLiteral("--arquivo"), f.filePath(), QStringLiteral("--db"), db,
                                      QStringLiteral("--json")},
                                     dir.path());
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        for (const QJsonObject& o : test::Objetos(r, QStringLiteral("item"))) {
            ++itens;
            EXPECT_NE(o.value(QStringLiteral("item_lote")).toString(), QStringLiteral("nenhum")) << o.value(QStringLiteral("linha")).toInt();
            EXPECT_FALSE(o.value(QStringLiteral("lote")).isNull());
        }
    }
    EXPECT_GT(itens, 0);

    const Leiaute* l = leiautes::PorSufixo(QStringLiteral("itau"));
    ASSERT_TRUE(l);
    const auto alheio = test::RunHost({QStringLiteral("explicar"), QStringLiteral("--arquivo"), Golden(*l), QStringLiteral("--db"), db,
                                       QStringLiteral("--json")},
                                      dir.path());
    ASSERT_EQ(alheio.code, 0) << alheio.text().toStdString();
    for (const QJsonObject& o : test::Objetos(alheio, QStringLiteral("item")))
        EXPECT_EQ(o.value(QStringLiteral("item_lote")).toString(), QStringLiteral("nenhum"));
}
