// Boletos of outgoing invoices: each form's page against its golden picture, the
// numbering and the title updates, the Bradesco fee line and the cooperative
// note, on SQLite and PostgreSQL.
#include <QDate>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/rdprint.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

using namespace kovra;

namespace {

struct Titulo {
    int sequencial;
    QString numero;
    double valor;
    QString cliente;
};

const char* const kCampos[] = {
    "numero_primeiro_boleto", "sequencial_titulo_receber", "DATA_VENCIMENTO", "DATA_EMISSAO", "DATA_DESCONTO",
    "NUMERO_TITULO", "VALOR", "MORA_DIARIA", "MORA", "VALOR_DESCONTO", "VALOR_MINIMO_BOLETO", "TAXA_ADICIONAL",
    "observacao_especie", "CNPJ", "NOME_CGC_CLIENTE", "RAZAO_SOCIAL", "CNPJ_CLIENTE", "ENDERECO", "BAIRRO", "CEP",
    "CIDADE", "UF", "CODIGO_CLIENTE", "CODIGO_REPRESENTANTE", "CODIGO_CLIENTE_REPRESENTANTE"};

db::FieldType TipoDo(const QString& campo)
{
    if (campo.startsWith(QLatin1String("DATA_")))
        return db::FieldType::Date;
    if (campo == QLatin1String("NUMERO_TITULO") || campo.startsWith(QLatin1String("CODIGO")) ||
        campo == QLatin1String("observacao_especie") || campo.contains(QLatin1String("CNPJ")) ||
        campo.contains(QLatin1String("NOME")) || campo.contains(QLatin1String("RAZAO")) || campo == QLatin1String("ENDERECO") ||
        campo == QLatin1String("BAIRRO") || campo == QLatin1String("CEP") || campo == QLatin1String("CIDADE") ||
        campo == QLatin1String("UF"))
        return db::FieldType::String;
    return db::FieldType::Float;
}

class BoletosTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        rd.Opcoes.arquivo = pasta.filePath(QStringLiteral("boletos"));
    }

    void Exec(const QString& oracle) { test::ExecOracle(db(), oracle); }
    QVariant Scalar(const QString& oracle) { return test::ScalarOracle(db(), oracle); }

    // Titles in the database and the host's dataset of their boletos.
    void Prepara(const std::vector<Titulo>& titulos, double primeiro)
    {
        for (const char* c : kCampos)
            dados.AddFieldDef(QString::fromLatin1(c), TipoDo(QString::fromLatin1(c)));
        dados.Open();
        for (const Titulo& t : titulos) {
            Exec(QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, "
                                "CODIGO_CLIENTE, NUMERO_TITULO, VALOR, SITUACAO) VALUES (%1, 1, 1, '%2', %3, 'G')")
                     .arg(t.sequencial)
                     .arg(t.numero)
                     .arg(t.valor, 0, 'f', 2));
            dados.Append();
            const auto set = [&](const char* campo, const QVariant& v) { dados.FieldByName(QString::fromLatin1(campo)).SetValue(v); };
            set("numero_primeiro_boleto", primeiro);
            set("sequencial_titulo_receber", t.sequencial);
            set("DATA_VENCIMENTO", QDate(2025, 4, 9));
            set("DATA_EMISSAO", QDate(2025, 3, 3));
            set("DATA_DESCONTO", QDate(2025, 4, 2));
            set("NUMERO_TITULO", t.numero);
            set("VALOR", t.valor);
            set("MORA_DIARIA", 1.62);
            set("MORA", 0.0003);
            set("VALOR_DESCONTO", 97.0);
            set("VALOR_MINIMO_BOLETO", 50.0);
            set("TAXA_ADICIONAL", 2.9);
            set("observacao_especie", QStringLiteral("Duplicata mercantil"));
            set("CNPJ", QStringLiteral("12.345.678/0001-95"));
            set("NOME_CGC_CLIENTE", t.cliente + QStringLiteral(" - 08.532.417/0001-07"));
            set("RAZAO_SOCIAL", t.cliente);
            set("CNPJ_CLIENTE", QStringLiteral("08.532.417/0001-07"));
            set("ENDERECO", QStringLiteral("Rodovia Armando de Salles Oliveira, Km 312"));
            set("BAIRRO", QStringLiteral("Zona Rural"));
            set("CEP", QStringLiteral("14175-000"));
            set("CIDADE", QStringLiteral("Sertãozinho"));
            set("UF", QStringLiteral("SP"));
            set("CODIGO_CLIENTE", QStringLiteral("1"));
            set("CODIGO_REPRESENTANTE", QStringLiteral("10"));
            set("CODIGO_CLIENTE_REPRESENTANTE", QStringLiteral("1/10"));
            dados.Post();
        }
        dados.First();
    }

    void Observacoes(int titulo, const QStringList& notas)
    {
        for (const QString& n : notas)
            Exec(QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO (SEQUENCIAL_OBSERVACAO, "
                                "SEQUENCIAL_TITULO_RECEBER, OBSERVACAO2) VALUES (%1, %2, '%3')")
                     .arg(++observacao)
                     .arg(titulo)
                     .arg(n));
    }

    void Cooperativa(const QString& codigo) { Exec(QStringLiteral("UPDATE KOVRA.CONFIG_KOVRA SET CODIGO_COOPERATIVA = ") + codigo); }

    void Roda(ExportaBoletos exporta)
    {
        db::Query* d = &dados;
        TRDprint* r = &rd;
        exporta(&d, &r);
    }

    // The texts placed on a page, by row and column.
    QString Em(int pagina, int linha, int coluna) const
    {
        for (const matricial::Celula& c : rd.Documento().paginas.at(pagina - 1).celulas)
            if (c.linha == linha && c.coluna == coluna)
                return c.texto;
        return QStringLiteral("<nada>");
    }
    bool LinhaVazia(int pagina, int linha) const
    {
        for (const matricial::Celula& c : rd.Documento().paginas.at(pagina - 1).celulas)
            if (c.linha == linha && !c.texto.isEmpty())
                return false;
        return true;
    }

    db::Query dados;
    TRDprint rd;
    int observacao = 9000;
};

const std::vector<Titulo> kDois{{901, QStringLiteral("004512/1"), 1234.56, QStringLiteral("Agropecuária Três Irmãos Ltda.")},
                                {902, QStringLiteral("004513/1"), 49.99, QStringLiteral("José Antônio Simões")}};

}  // namespace

// Each form's pages against the picture checked by hand against its layout
// table (KOVRA_GRAVA_GOLDEN=1 writes them again from the SQLite case).
TEST_P(BoletosTest, EachFormPrintsItsLayout)
{
    const struct {
        const char* nome;
        ExportaBoletos exporta;
    } formularios[] = {
        {"brasil", ex_imprime_boletos_nota_saida_banco_do_brasil},
        {"bradesco", ex_imprime_boletos_nota_saida_bradesco},
        {"pradelvia", ex_imprime_boletos_nota_saida_pradelvia},
        {"real", ex_imprime_boletos_nota_saida_real},
        {"ostrivo", ex_impressao_boleto_ostrivo},
    };
    Prepara(kDois, 1234);
    Cooperativa(QStringLiteral("3041"));
    Observacoes(902, {QStringLiteral("000123"), QStringLiteral("000124"), QStringLiteral("000125")});
    for (const auto& f : formularios) {
        SCOPED_TRACE(f.nome);
        if (f.exporta == ex_impressao_boleto_ostrivo) {  // keeps the host's geometry
            rd.FonteTamanhoPadrao = TFonteTamanho::S10cpp;
            rd.TamanhoQteColunas = 80;
            rd.TamanhoQteLinhas = 24;
            rd.TamanhoQteLPP = TLPP::Seis;
        }
        Exec(QStringLiteral("UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO = 'G' WHERE SEQUENCIAL_TITULO_RECEBER > 900"));
        dados.First();
        Roda(f.exporta);
        ASSERT_EQ(rd.ArquivosGerados().size(), 3);
        QFile txt(rd.ArquivosGerados()[2]);
        ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
        const QByteArray obtido = txt.readAll();
        const QString golden = QStringLiteral(KOVRA_TEST_DATA "/boletos/%1.txt").arg(QLatin1String(f.nome));
        if (qEnvironmentVariableIntValue("KOVRA_GRAVA_GOLDEN") == 1 && GetParam() == db::Engine::SQLite) {
            QDir().mkpath(QFileInfo(golden).path());
            QFile g(golden);
            ASSERT_TRUE(g.open(QIODevice::WriteOnly));
            g.write(obtido);
            continue;
        }
        QFile g(golden);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(QString::fromUtf8(obtido).toStdString(), QString::fromUtf8(g.readAll()).toStdString());
    }
    // Fonts and spacing the picture cannot show.
    const matricial::Documento& ostrivo = rd.Documento();
    EXPECT_EQ(ostrivo.colunas, 80);
    Roda(ex_imprime_boletos_nota_saida_pradelvia);
    EXPECT_EQ(rd.Documento().lpp, TLPP::Oito);
    EXPECT_EQ(rd.Documento().linhas, 32);
    for (const matricial::Celula& c : rd.Documento().paginas[0].celulas) {
        if (c.linha == 3)
            EXPECT_EQ(c.fontes, (Fontes{Fonte::negrito, Fonte::comp12}));
        if (c.linha == 7 && c.coluna == 44)
            EXPECT_EQ(c.fontes, Fontes(Fonte::comp17));
        if (c.linha >= 15)
            EXPECT_EQ(c.fontes, Fontes(Fonte::comp20));
    }
}

TEST_P(BoletosTest, NumbersEveryBoletoAndMarksItsTitleInDatasetOrder)
{
    Prepara({{903, QStringLiteral("1"), 10, QStringLiteral("A")},
             {901, QStringLiteral("2"), 20, QStringLiteral("B")},
             {902, QStringLiteral("3"), 30, QStringLiteral("C")}},
            12344);
    Roda(ex_imprime_boletos_nota_saida_banco_do_brasil);

    EXPECT_EQ(rd.Documento().paginas.size(), 3u);
    EXPECT_EQ(Em(1, 8, 2), QStringLiteral("12.344"));
    EXPECT_EQ(Em(3, 8, 2), QStringLiteral("12.346"));
    const QByteArray prn = [&] {
        QFile f(pasta.filePath(QStringLiteral("boletos.prn")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(prn.count('\x0c'), 3);  // one form feed closing each form
    const struct {
        int titulo;
        int numero;
    } esperados[] = {{903, 12344}, {901, 12345}, {902, 12346}};
    for (const auto& e : esperados) {
        EXPECT_EQ(Scalar(QStringLiteral("SELECT NUMERO_TITULO_BANCO FROM KOVRA_FIN.TITULO_RECEBER WHERE "
                                        "SEQUENCIAL_TITULO_RECEBER = %1").arg(e.titulo)).toInt(), e.numero);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT SITUACAO FROM KOVRA_FIN.TITULO_RECEBER WHERE "
                                        "SEQUENCIAL_TITULO_RECEBER = %1").arg(e.titulo)).toString(), QStringLiteral("I"));
    }
    // The amount ends at column 80 whatever its length: 1.234,56 would start at 73.
    EXPECT_EQ(Em(2, 6, 80 + 1 - 5), QStringLiteral("20,00"));
    EXPECT_EQ(Em(1, 9, 2), QStringLiteral("Permanencia por dia: R$ 1,62"));
}

TEST_P(BoletosTest, AnEmptyDatasetPrintsNothingButStillAsks)
{
    Prepara({}, 1);
    Roda(ex_imprime_boletos_nota_saida_bradesco);
    ASSERT_FALSE(tela.shown.empty());
    EXPECT_EQ(tela.shown.back().kind, QStringLiteral("print"));
    EXPECT_FALSE(rd.Aberto());
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KOVRA_FIN.TITULO_RECEBER WHERE SITUACAO = 'I'")).toInt(), 0);
}

TEST_P(BoletosTest, BradescoFeeLineOnlyBelowTheMinimum)
{
    Prepara({{901, QStringLiteral("1"), 50.00, QStringLiteral("A")}, {902, QStringLiteral("2"), 49.99, QStringLiteral("B")}}, 1);
    Roda(ex_imprime_boletos_nota_saida_bradesco);
    EXPECT_TRUE(LinhaVazia(1, 13));
    EXPECT_EQ(Em(2, 13, 1), QStringLiteral("Taxa Adicional: 2,90"));
    EXPECT_EQ(Em(1, 6, 77 + 1 - 5), QStringLiteral("50,00"));
}

TEST_P(BoletosTest, CooperativeNoteFollowsTheConfiguredCode)
{
    Prepara({{901, QStringLiteral("1"), 10, QStringLiteral("A")}, {902, QStringLiteral("2"), 10, QStringLiteral("B")}}, 1);
    Observacoes(901, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // 13 + 29 * 6 = 187 characters: cut after the 166th.
    QStringList muitas;
    for (int i = 0; i < 29; ++i)
        muitas << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
    Observacoes(902, muitas);
    const QString inteira = QStringLiteral("Nota Fiscal: ") + muitas.join(QLatin1Char('/'));

    for (const QString codigo : {QStringLiteral("NULL"), QStringLiteral("0")}) {
        Cooperativa(codigo);
        dados.First();
        Roda(ex_imprime_boletos_nota_saida_real);
        EXPECT_TRUE(LinhaVazia(1, 12)) << codigo.toStdString();
        EXPECT_TRUE(LinhaVazia(2, 13)) << codigo.toStdString();
    }
    Cooperativa(QStringLiteral("3041"));
    dados.First();
    Roda(ex_imprime_boletos_nota_saida_pradelvia);
    EXPECT_EQ(Em(1, 15, 1), QStringLiteral("Nota Fiscal: a/b/c"));
    EXPECT_TRUE(LinhaVazia(1, 16));
    EXPECT_EQ(Em(2, 15, 1), inteira.left(55));
    EXPECT_EQ(Em(2, 16, 1), inteira.mid(55, 111));
    EXPECT_TRUE(rd.Documento().avisos.empty());
}

TEST_P(BoletosTest, ATitleThatCannotBeMarkedStopsTheRunAndSaysWhatWasNumbered)
{
    Prepara({{901, QStringLiteral("1"), 10, QStringLiteral("A")},
             {902, QStringLiteral("2"), 20, QStringLiteral("B")},
             {903, QStringLiteral("3"), 30, QStringLiteral("C")}},
            500);
    Exec(QStringLiteral("DELETE FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 902"));
    try {
        Roda(ex_imprime_boletos_nota_saida_banco_do_brasil);
        FAIL() << "o título inexistente passou";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("O título a receber 902 não foi marcado como emitido (boleto nº 501)")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("1 boleto(s) foram numerados e marcados como emitidos antes deste (nº 500 a 500)")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NUMERO_TITULO_BANCO FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 901")).toInt(), 500);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT SITUACAO FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 903")).toString(),
              QStringLiteral("G"));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Motores, BoletosTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);
