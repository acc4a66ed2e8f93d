// Windows-1252 conversion and the bank file writer and reader.
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kovra;

namespace {

QByteArray Conteudo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return "<não abriu>";
    return f.readAll();
}

void Grava(const QString& caminho, const QByteArray& bytes)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(Cp1252, EveryByteRoundTrips)
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos += char(b);
    const QString texto = DeCp1252(todos);
    ASSERT_EQ(texto.size(), 256);
    EXPECT_EQ(ParaCp1252(texto), todos);
}

TEST(Cp1252, TheWindowsRange)
{
    // Every defined character of 0x80-0x9F, in byte order.
    const QString janela = u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"_qs;
    const QByteArray bytes("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                           "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F");
    EXPECT_EQ(ParaCp1252(janela), bytes);
    EXPECT_EQ(DeCp1252(bytes), janela);
    // The five undefined bytes read as the C1 control of the same value.
    EXPECT_EQ(DeCp1252("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D"_qs);
    // Latin-1 is the same in both.
    EXPECT_EQ(ParaCp1252(u"Ação ÿ"_qs), QByteArray("A\xE7\xE3o \xFF"));
}

TEST(Cp1252, UnmappableCharactersBecomeQuestionMarks)
{
    // One '?' per character, also for characters outside the BMP.
    EXPECT_EQ(ParaCp1252(u"a\u0100b\u4E2Dc\U0001F600d\u0080"_qs), QByteArray("a?b?c?d?"));
}

TEST(ArquivoTexto, WritesCp1252WithCrLfInBlocks)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"PG0101.REM"_qs);
    ArquivoTexto arquivo;
    arquivo.Rewrite(caminho);
    EXPECT_TRUE(arquivo.IsOpen());
    arquivo.Write(u"CABEÇALHO"_qs);
    arquivo.WriteLn(u" 001"_qs);
    arquivo.WriteLn();
    arquivo.WriteLn(u"€"_qs);
    // A large file reaches the system while it is being written, not all at the end.
    const QString linha(498, u'9');
    for (int i = 0; i < 200; ++i)
        arquivo.WriteLn(linha);
    EXPECT_GE(Conteudo(caminho).size(), 64 * 1024);
    arquivo.Conclui();
    EXPECT_FALSE(arquivo.IsOpen());
    const QByteArray tudo = Conteudo(caminho);
    EXPECT_EQ(tudo.size(), 20 + 200 * 500);
    EXPECT_TRUE(tudo.startsWith(QByteArray("CABE\xC7" "ALHO 001\r\n\r\n\x80\r\n")));
    EXPECT_THROW(arquivo.Write(u"x"_qs), Error);
}

TEST(ArquivoTexto, RewriteReplacesTheFileAndCloseWritesTheRest)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"a.txt"_qs);
    Grava(caminho, "conteudo antigo e mais longo\r\n");
    ArquivoTexto arquivo;
    arquivo.Rewrite(caminho);
    arquivo.WriteLn(u"novo"_qs);
    arquivo.Close();
    EXPECT_EQ(Conteudo(caminho), QByteArray("novo\r\n"));
}

TEST(ArquivoTexto, RewriteFailsWithTheUserText)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"nao/existe/ARQ.REM"_qs);
    ArquivoTexto arquivo;
    try {
        arquivo.Rewrite(caminho);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), u"Não foi possível criar o arquivo "_qs + caminho + u"."_qs);
    }
    EXPECT_FALSE(arquivo.IsOpen());
}

TEST(LeitorTexto, LineEnds)
{
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QStringList linhas;
    };
    const std::vector<Caso> casos = {
        {"crlf", "A\r\nB\r\n", {u"A"_qs, u"B"_qs}},
        {"lf", "A\nB\n", {u"A"_qs, u"B"_qs}},
        {"cr", "A\rB\r", {u"A"_qs, u"B"_qs}},
        {"mixed", "A\r\nB\nC\rD", {u"A"_qs, u"B"_qs, u"C"_qs, u"D"_qs}},
        {"no terminator", "A\r\nB", {u"A"_qs, u"B"_qs}},
        {"empty lines kept", "A\r\n\r\nB\r\n", {u"A"_qs, u""_qs, u"B"_qs}},
        {"cr cr lf", "A\r\r\nB", {u"A"_qs, u""_qs, u"B"_qs}},
        {"empty file", "", {}},
        {"only a line end", "\r\n", {u""_qs}},
        // Ctrl-Z used to end the file wherever it was, hiding the rest: it is data
        // now, but for the one DOS end-of-file mark after the last line end.
        {"ctrl-z after the last line end", "A\r\nB\r\n\x1A", {u"A"_qs, u"B"_qs}},
        {"ctrl-z inside a line is data", "A\x1A\r\nB\r\n", {u"A\x1A"_qs, u"B"_qs}},
        {"ctrl-z does not hide what follows", "A\r\n\x1A\r\nB\r\n", {u"A"_qs, u"\x1A"_qs, u"B"_qs}},
        {"ctrl-z ending a line is data", "A\r\nB\x1A", {u"A"_qs, u"B\x1A"_qs}},
        {"only one ctrl-z is a mark", "A\r\n\x1A\x1A", {u"A"_qs, u"\x1A\x1A"_qs}},
        {"cp1252", "S\xC3O PAULO \x80\r\n", {u"SÃO PAULO €"_qs}},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        const QString caminho = dir.filePath(QString::fromLatin1(c.nome));
        Grava(caminho, c.bytes);
        EXPECT_EQ(LeitorTexto::LeLinhas(caminho), c.linhas) << c.nome;
    }
}

TEST(LeitorTexto, ReadsLineByLine)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"RET.RET"_qs);
    Grava(caminho, "0HEADER\r\n1DETALHE\r\n9TRAILER");
    LeitorTexto leitor;
    leitor.Reset(caminho);
    QStringList lidas;
    while (!leitor.Eof())
        lidas << leitor.ReadLn();
    EXPECT_EQ(lidas, QStringList({u"0HEADER"_qs, u"1DETALHE"_qs, u"9TRAILER"_qs}));
    EXPECT_EQ(leitor.LinhasLidas(), 3);
    EXPECT_EQ(leitor.ReadLn(), QString());  // past the end: empty, no error

    // Reset starts over.
    leitor.Reset(caminho);
    EXPECT_EQ(leitor.ReadLn(), u"0HEADER"_qs);
}

TEST(LeitorTexto, ResetFailsWithTheUserText)
{
    QTemporaryDir dir;
    for (const QString& caminho : {dir.filePath(u"nao-existe.RET"_qs), dir.path()}) {
        LeitorTexto leitor;
        try {
            leitor.Reset(caminho);
            ADD_FAILURE() << "no error for " << caminho.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), u"Não foi possível abrir o arquivo "_qs + caminho + u"."_qs);
        }
    }
}

TEST(BankFile, WriterAndReaderRoundTrip)
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"volta.REM"_qs);
    const QStringList linhas = {u"JOSÉ D'ÁVILA ‰ Œ"_qs, QString(), u"ÿ€"_qs};
    {
        ArquivoTexto arquivo;
        arquivo.Rewrite(caminho);
        for (const QString& l : linhas)
            arquivo.WriteLn(l);
    }  // the destructor closes
    EXPECT_EQ(LeitorTexto::LeLinhas(caminho), linhas);
}
