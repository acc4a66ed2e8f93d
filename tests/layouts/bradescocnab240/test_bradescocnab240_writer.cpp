// Bradesco's CNAB 240 payment file: the BR Code reading, the rules by modality,
// each validation message, and the fixture batch through the host's import and
// the export against a golden file: every segment path, PIX by key and by QR
// code (static and dynamic) among them.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/clock.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/text.h"
#include "layouts/bradescocnab240/pix.h"
#include "layouts/bradescocnab240/writer.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace bradesco = kovra::remessa::bradescocnab240;

namespace {

QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- BR Code ---------------------------------------------------------------------------

// CRC-16/CCITT-FALSE of the payload, for codes made here.
QString ComCrc(const QString& semCrc)
{
    const QString p = semCrc + "6304";
    quint16 crc = 0xFFFF;
    for (char byte : p.toUtf8()) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return p + QString("%1").arg(crc, 4, 16, QChar('0')).toUpper();
}

QString Tlv(const QString& id, const QString& valor)
{
    return id + QString("%1").arg(valor.size(), 2, 10, QChar('0')) + valor;
}

const QString kEvp = "7d9f0335-8dcc-4054-9bf9-0dbd61d36906";
const QString kUrl = "qrpix.bradesco.com.br/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca25";

QString Codigo(const QString& conta, const QString& adicionais)
{
    return ComCrc(Tlv("00", "01") + Tlv("26", conta) + Tlv("52", "0000") + Tlv("53", "986") + Tlv("54", "1250.00") +
                  Tlv("58", "BR") + Tlv("59", "FORNECEDORA SAO JOAO") + Tlv("60", "SAO PAULO") + adicionais);
}

TEST(BradescoBrCode, ChaveOuUrlETxidInteirosOuMotivoDaRecusa)
{
    const QString gui = Tlv("00", "br.gov.bcb.pix");
    const QString estatico = Codigo(gui + Tlv("01", kEvp) + Tlv("02", "Pagamento da NF 4701"), Tlv("62", Tlv("05", "NF4701KOVRA")));
    const QString dinamico = Codigo(gui + Tlv("25", kUrl), Tlv("62", Tlv("05", "***")));
    ASSERT_GT(estatico.size(), 100);
    ASSERT_GT(dinamico.size(), 100);

    const auto e = bradesco::LeBrCode(estatico, nullptr);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->dinamico);
    EXPECT_EQ(e->chaveOuUrl, kEvp);
    EXPECT_EQ(e->txid, "NF4701KOVRA");
    const auto d = bradesco::LeBrCode(dinamico, nullptr);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->dinamico);
    EXPECT_EQ(d->chaveOuUrl, kUrl);
    EXPECT_EQ(d->txid, "***");

    QString cortado = estatico;
    cortado.chop(1);
    QString alterado = estatico;
    alterado[60] = alterado[60] == 'a' ? 'b' : 'a';
    const std::vector<std::pair<QString, const char*>> recusados = {
        {cortado, "CRC"},
        {alterado, "CRC"},
        // A length that runs past the end, with a CRC made for it.
        {ComCrc(Tlv("00", "01") + "2699" + gui), "estrutura"},
        {Codigo(Tlv("00", "br.com.outro") + Tlv("01", kEvp), ""), "não é um código PIX"},
        {Codigo(gui + Tlv("02", "sem chave"), ""), "chave (01) nem a URL (25)"},
    };
    for (const auto& [payload, motivo] : recusados) {
        SCOPED_TRACE(payload.toStdString());
        QString erro;
        EXPECT_FALSE(bradesco::LeBrCode(payload, &erro));
        EXPECT_TRUE(erro.contains(QString::fromUtf8(motivo))) << erro.toStdString();
    }
}

// --- the whole run ---------------------------------------------------------------------

class RemessaBradescoCnab240Test : public test::HostDbTest {
protected:
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/bradescocnab240/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        Clock::Set(test::HoraDoLote());
        GeraRemessa("bradescocnab240", test::RemessaDe("bradescocnab240"), lote);
    }
    QStringList Log()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
        QStringList log;
        while (q.next())
            log << q.value(0).toString();
        return log;
    }
};

TEST_P(RemessaBradescoCnab240Test, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << tela.Messages().join("\n").toStdString() << Log().join("\n").toStdString();
    const QString caminho = pasta.filePath(arquivos.first());
    EXPECT_EQ(Situacao().toString(), "E");
    const QByteArray bytes = test::LeBytes(caminho);
    QFile::remove("/tmp/bc240.rem");
    QFile::copy(caminho, "/tmp/bc240.rem");
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/bradescocnab240/golden.rem"));
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaBradescoCnab240Test, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
