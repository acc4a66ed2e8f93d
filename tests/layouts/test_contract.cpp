// The contract every bank layout of the registry keeps, checked the same way for
// each: its record tables cover every position with named fields, the reader and
// the simulator read and write inside the writer's fields, its fixture batch
// writes its golden file, the file passes the run's final check (and a damaged
// copy does not), and the bank's simulated answer comes back through the return
// run with every title item once. A new layout adds its registry row and its
// folder tests/layouts/<folder>/ (lote.json, golden.rem); these cases then run
// for it too.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/layouts.h"
#include "remittance/remessa.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

namespace kovra {
namespace {

using leiautes::CampoLido;
using leiautes::DescricaoRegistro;
using leiautes::Leiaute;

std::vector<const Leiaute*> Prontos()
{
    std::vector<const Leiaute*> r;
    for (const Leiaute& l : leiautes::Todos())
        if (l.situacao == leiautes::Situacao::Pronto)
            r.push_back(&l);
    return r;
}

QString Pasta(const Leiaute& l)
{
    return QStringLiteral(KOVRA_LAYOUT_DATA "/") + l.pasta;
}

// Empty when the record covers 1..tamanho with fields in order, each named once
// and with its width; otherwise the first fault.
QString Cobertura(const DescricaoRegistro& r, int tamanho)
{
    int proxima = 1;
    QSet<QString> nomes;
    for (const leiautes::DescricaoCampo& c : r.campos) {
        const QString faixa = QStringLiteral("%1-%2").arg(c.inicio).arg(c.fim);
        if (c.nome.isEmpty())
            return QStringLiteral("campo %1 sem nome").arg(faixa);
        if (nomes.contains(c.nome))
            return QStringLiteral("nome \"%1\" repetido em %2").arg(c.nome, faixa);
        nomes.insert(c.nome);
        if (c.inicio != proxima || c.fim < c.inicio)
            return QStringLiteral("campo %1 (%2) não começa na posição %3").arg(faixa, c.nome).arg(proxima);
        if (!c.numerico && c.decimais != 0)
            return QStringLiteral("campo alfanumérico %1 com decimais").arg(c.nome);
        proxima = c.fim + 1;
    }
    if (proxima != tamanho + 1)
        return QStringLiteral("termina na posição %1, não em %2").arg(proxima - 1).arg(tamanho);
    return {};
}

// Empty when `lido` lies inside the writer's field it names.
QString Dentro(const std::vector<DescricaoRegistro>& registros, const CampoLido& lido)
{
    const auto r = std::find_if(registros.begin(), registros.end(),
                                [&](const DescricaoRegistro& d) { return d.nome == lido.registro; });
    if (r == registros.end())
        return QStringLiteral("registro \"%1\" não existe").arg(lido.registro);
    for (const leiautes::DescricaoCampo& c : r->campos) {
        if (c.nome != lido.campo)
            continue;
        if (lido.tamanho < 1 || lido.inicio < c.inicio || lido.inicio + lido.tamanho - 1 > c.fim)
            return QStringLiteral("%1/%2: posições %3+%4 fora de %5-%6")
                .arg(lido.registro, lido.campo)
                .arg(lido.inicio)
                .arg(lido.tamanho)
                .arg(c.inicio)
                .arg(c.fim);
        return {};
    }
    return QStringLiteral("registro \"%1\" não tem o campo \"%2\"").arg(lido.registro, lido.campo);
}

// --- without a database ----------------------------------------------------------------

TEST(ContratoDosLeiautes, RegistroCoerente)
{
    QSet<QString> sufixos;
    for (const Leiaute& l : leiautes::Todos()) {
        SCOPED_TRACE(l.sufixo.toStdString());
        EXPECT_FALSE(sufixos.contains(l.sufixo));
        sufixos.insert(l.sufixo);
        EXPECT_EQ(leiautes::PorSufixo(l.sufixo.toUpper()), &l);
        if (l.situacao == leiautes::Situacao::Pronto) {
            EXPECT_TRUE(l.TemRemessa());
            EXPECT_TRUE(l.registros);
            // A bank without a return reader has no simulated answer either.
            EXPECT_EQ(l.reconhece && l.responde, l.TemRetorno());
            EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KOVRA_SOURCE_DIR "/src/layouts/") + l.pasta));
            EXPECT_TRUE(QFileInfo::exists(Pasta(l) + QStringLiteral("/lote.json")));
            EXPECT_TRUE(QFileInfo::exists(Pasta(l) + QStringLiteral("/golden.rem")));
            if (!l.loteDemo.isEmpty()) {
                EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KOVRA_DEMO_DIR "/") + l.loteDemo));
            }
        } else {
            EXPECT_FALSE(l.TemRemessa() || l.TemRetorno());
        }
        // Every (bank, layout name) pair the final check recognises leads to this row.
        for (const leiautes::Identificacao& id : l.identificacoes) {
            const leiautes::Conferencia c = leiautes::ConferenciaPara(id.banco, id.leiaute);
            EXPECT_EQ(c.estrutura, l.conferencia.estrutura);
            EXPECT_EQ(c.tamanho, l.tamanhoRegistro);
        }
    }
    EXPECT_EQ(leiautes::PorSufixo(QStringLiteral("nenhum")), nullptr);
}

TEST(ContratoDosLeiautes, TabelasCobremORegistroComCamposNomeados)
{
    for (const Leiaute* l : Prontos()) {
        SCOPED_TRACE(l->sufixo.toStdString());
        const std::vector<DescricaoRegistro> registros = l->registros();
        ASSERT_FALSE(registros.empty());
        QSet<QString> nomes;
        for (const DescricaoRegistro& r : registros) {
            EXPECT_FALSE(nomes.contains(r.nome)) << r.nome.toStdString();
            nomes.insert(r.nome);
            // The length the final check measures for it: the record length, but a
            // PAY/TRL file's trailer is shorter (its lines are told by their first
            // characters, the tables' names).
            const int tamanho = l->familia == leiautes::Familia::PayTrl
                                    ? remessa::TamanhoEsperadoLinha(l->identificacoes.at(0).banco,
                                                                    l->identificacoes.at(0).leiaute, r.nome)
                                    : l->tamanhoRegistro;
            EXPECT_EQ(Cobertura(r, tamanho), QString()) << r.nome.toStdString();
        }
    }
}

TEST(ContratoDosLeiautes, LeitorESimuladorDentroDosCamposDoGerador)
{
    for (const Leiaute* l : Prontos()) {
        SCOPED_TRACE(l->sufixo.toStdString());
        const std::vector<DescricaoRegistro> registros = l->registros();
        const std::vector<CampoLido> lidos = l->camposLidos ? l->camposLidos() : std::vector<CampoLido>{};
        const std::vector<CampoLido> simulados =
            l->camposSimulados ? l->camposSimulados() : std::vector<CampoLido>{};
        EXPECT_EQ(lidos.empty(), !l->TemRetorno());
        EXPECT_EQ(simulados.empty(), !l->TemRetorno());
        for (const CampoLido& c : lidos)
            EXPECT_EQ(Dentro(registros, c), QString()) << "leitor";
        for (const CampoLido& c : simulados)
            EXPECT_EQ(Dentro(registros, c), QString()) << "simulador";
    }
}

// --- on each engine -----------------------------------------------------------------

class ContratoTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());  // the golden files carry it
    }

    // The fixture batch of `l` sent through its export; the written file's path.
    QString Remessa(const Leiaute& l)
    {
        for (const QString& f : QDir(pasta.path()).entryList(QDir::Files))
            QFile::remove(pasta.filePath(f));
        tela.shown.clear();
        GeraRemessa(l.sufixo, test::RemessaDe(l.sufixo), LeLote(Pasta(l) + QStringLiteral("/lote.json")));
        const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
        return arquivos.size() == 1 ? pasta.filePath(arquivos.first()) : QString();
    }

    // The item keys of the batch's titles.
    QStringList ChavesDosTitulos()
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT SEQUENCIAL_ITEM_PAGAMENTO FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                                 "WHERE SEQUENCIAL_PAGAMENTO = ? ORDER BY 1"));
        q.addBindValue(sequencial);
        EXPECT_TRUE(q.exec());
        QStringList k;
        while (q.next())
            k << q.value(0).toString();
        return k;
    }
};

TEST_P(ContratoTest, LoteDoFixtureGeraOGoldenQuePassaNaVerificacaoFinal)
{
    for (const Leiaute* l : Prontos()) {
        SCOPED_TRACE(l->sufixo.toStdString());
        const QString caminho = Remessa(*l);
        ASSERT_FALSE(caminho.isEmpty()) << tela.Messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(Situacao().toString(), QStringLiteral("E")) << tela.Messages().join(QStringLiteral(" | ")).toStdString();
        ConfereGolden(test::LeBytes(caminho), Pasta(*l) + QStringLiteral("/golden.rem"));

        // The same check on a copy whose first item record lost a position: the
        // message names the line and the item.
        const auto banco = l->gerador();
        QStringList linhas = test::LinhasDoArquivo(test::LeBytes(caminho));
        int alvo = 0;
        while (alvo < linhas.size() && banco->ItemDaLinha(linhas[alvo]).isEmpty())
            ++alvo;
        ASSERT_LT(alvo, linhas.size()) << "nenhuma linha de item";
        const QString item = banco->ItemDaLinha(linhas[alvo]);
        linhas[alvo].chop(1);
        const QString copia = pasta.filePath(QStringLiteral("danificado.rem"));
        QFile f(copia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.close();
        TF_Enviar_Pagamento_Banco form;
        hostdb::PreparaFormRemessa(form, l->sufixo, sequencial);
        tela.shown.clear();
        remessa::VerificaArquivoRemessa(form, gerador, copia, banco.get());
        EXPECT_TRUE(remessa::ErroRemessa);
        EXPECT_TRUE(tela.Messages().value(0).startsWith(
            QStringLiteral("Arquivo com erro na linha %1 (Tamanho inválido).\nItem %2: a linha tem %3 posições")
                .arg(alvo + 1)
                .arg(item)
                .arg(l->tamanhoRegistro - 1)))
            << tela.Messages().join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_P(ContratoTest, RespostaSimuladaVoltaPeloRetornoComCadaTituloUmaVez)
{
    for (const Leiaute* l : Prontos()) {
        if (!l->TemRetorno())
            continue;
        SCOPED_TRACE(l->sufixo.toStdString());
        const QString remessaArquivo = Remessa(*l);
        ASSERT_FALSE(remessaArquivo.isEmpty());
        const QStringList titulos = ChavesDosTitulos();
        ASSERT_FALSE(titulos.isEmpty());

        const QString retornoArquivo = pasta.filePath(QStringLiteral("resposta.ret"));
        const hostdb::ResultadoSimulacao s = hostdb::SimulaRetorno(remessaArquivo, retornoArquivo, {});
        EXPECT_EQ(s.leiaute, l->nome);

        TF_Processar_Retorno form;
        hostdb::PreparaFormRetorno(form, retornoArquivo);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe(l->sufixo)(&p);
        EXPECT_TRUE(form.b_processa.Enabled);

        QStringList listados;
        for (const QJsonObject& linha : hostdb::LinhasRetorno(form, db())) {
            if (linha.value(QStringLiteral("TIPO")).toString() == QStringLiteral("T"))
                continue;  // transfers are numbered apart
            listados << linha.value(QStringLiteral("NUMERO_PAGAMENTO")).toString();
            EXPECT_EQ(linha.value(QStringLiteral("SITUACAO")).toString(), QStringLiteral("OK"))
                << linha.value(QStringLiteral("NUMERO_PAGAMENTO")).toString().toStdString();
        }
        QStringList semZeros;
        for (const QString& k : listados)
            semZeros << QString::number(k.toLongLong());
        semZeros.sort();
        QStringList esperados = titulos;
        std::sort(esperados.begin(), esperados.end(),
                  [](const QString& a, const QString& b) { return a < b; });
        EXPECT_EQ(semZeros, esperados);
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, ContratoTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
}  // namespace kovra
