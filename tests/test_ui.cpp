// The interaction services: current service, console, scripted and Qt.
#include "kovrabank/ui.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace kovra::ui;

TEST(Interaction, ButtonTextsArePortuguese)
{
    const std::vector<std::pair<Button, QString>> casos = {
        {Button::Ok, u"OK"_qs},         {Button::Cancel, u"Cancelar"_qs},
        {Button::Yes, u"Sim"_qs},       {Button::No, u"Não"_qs},
        {Button::Abort, u"Abortar"_qs}, {Button::Retry, u"Repetir"_qs},
        {Button::Ignore, u"Ignorar"_qs}, {Button::All, u"Todos"_qs},
        {Button::YesToAll, u"Sim para todos"_qs}, {Button::NoToAll, u"Não para todos"_qs},
    };
    for (const auto& [b, texto] : casos)
        EXPECT_EQ(ButtonText(b), texto);
}

TEST(Interaction, CurrentDefaultsToTheConsoleAndScopesNest)
{
    Interaction* padrao = &Current();
    EXPECT_NE(dynamic_cast<ConsoleInteraction*>(padrao), nullptr);
    ScriptedInteraction a;
    ScriptedInteraction b;
    {
        ScopedInteraction sa(&a);
        EXPECT_EQ(&Current(), &a);
        {
            ScopedInteraction sb(&b);
            EXPECT_EQ(&Current(), &b);
        }
        EXPECT_EQ(&Current(), &a);
    }
    EXPECT_EQ(&Current(), padrao);
    SetCurrent(&a);
    SetCurrent(nullptr);
    EXPECT_EQ(&Current(), padrao);
}

TEST(ScriptedInteraction, RecordsAndAnswers)
{
    ScriptedInteraction s;
    s.buttons = {Button::No};
    s.texts = {u"ARQ.REM"_qs, std::nullopt};

    s.Message(u"Arquivo gerado !"_qs, Icon::Information);
    EXPECT_EQ(s.Confirm(u"Continuar?"_qs, {Button::Yes, Button::No}, Icon::Question, Button::Yes),
              Button::No);
    // The queue is empty: the default button.
    EXPECT_EQ(s.Confirm(u"De novo?"_qs, {Button::Yes, Button::No}, Icon::Question, Button::Yes),
              Button::Yes);
    EXPECT_EQ(s.InputBox(u"Nome"_qs, u"Informe o nome"_qs, u"PG.REM"_qs), u"ARQ.REM"_qs);
    EXPECT_EQ(s.OpenFile(u"Retorno"_qs, u"/tmp/x.RET"_qs, {}), std::nullopt);
    EXPECT_EQ(s.SaveFile(u"Salvar"_qs, u"/tmp/y"_qs, {}), std::nullopt);  // nothing queued

    QWidget form;
    form.setWindowTitle(u"Cheques"_qs);
    EXPECT_EQ(s.ShowModal(&form), 1);
    s.onModal = [](QWidget*) { return 2; };
    EXPECT_EQ(s.ShowModal(&form), 2);
    s.Show(&form);
    s.SetClipboard(u"copiado"_qs);
    EXPECT_EQ(s.Clipboard(), u"copiado"_qs);

    QStringList tipos;
    for (const auto& item : s.shown)
        tipos << item.kind;
    EXPECT_EQ(tipos, QStringList({u"message"_qs, u"confirm"_qs, u"confirm"_qs, u"input"_qs,
                                  u"open"_qs, u"save"_qs, u"form"_qs, u"form"_qs, u"show"_qs}));
    EXPECT_EQ(s.shown[0].icon, Icon::Information);
    EXPECT_EQ(s.shown[3].text, u"Informe o nome"_qs);
    EXPECT_EQ(s.shown[3].detail, u"PG.REM"_qs);
    EXPECT_EQ(s.shown[4].detail, u"/tmp/x.RET"_qs);
    EXPECT_EQ(s.shown[6].text, u"Cheques"_qs);
    EXPECT_EQ(s.Messages(), QStringList({u"Arquivo gerado !"_qs}));
}

// --- console ------------------------------------------------------------------

namespace {

struct Console {
    explicit Console(bool json, QStringList respostas = {}, const QString& digitado = {})
        : entrada(digitado), in(&entrada, QIODevice::ReadOnly), out(&saida),
          console(&out, digitado.isNull() ? nullptr : &in, json, respostas)
    {
    }
    QStringList Linhas() const { return saida.split(u'\n', Qt::SkipEmptyParts); }

    QString entrada;
    QString saida;
    QTextStream in;
    QTextStream out;
    ConsoleInteraction console;
};

}  // namespace

TEST(ConsoleInteraction, PrintsMessagesWithTheirKind)
{
    Console c(false);
    c.console.Message(u"Arquivo gerado !"_qs, Icon::Information);
    c.console.Message(u"Cuidado"_qs, Icon::Warning);
    c.console.Message(u"Falhou"_qs, Icon::Error);
    c.console.Print(u"item"_qs, u"123 pago"_qs);
    EXPECT_EQ(c.Linhas(), QStringList({u"[Informação] Arquivo gerado !"_qs, u"[Aviso] Cuidado"_qs,
                                       u"[Erro] Falhou"_qs, u"[item] 123 pago"_qs}));
}

TEST(ConsoleInteraction, JsonIsOneCompactObjectPerLine)
{
    Console c(true);
    c.console.Message(u"Linha 1\n\"aspas\" ç"_qs, Icon::Information);
    c.console.Print(u"resultado"_qs, u"ok"_qs);
    c.console.PrintFields(u"item"_qs, {{u"documento"_qs, u"123"_qs}, {u"valor"_qs, 10.5},
                                       {u"parcela"_qs, 2}, {u"baixa"_qs, QVariant()}});
    const QStringList linhas = c.Linhas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0],
              uR"({"tipo":"mensagem","icone":"informacao","texto":"Linha 1\n\"aspas\" ç"})"_qs);
    EXPECT_EQ(linhas[1], uR"({"tipo":"resultado","texto":"ok"})"_qs);
    EXPECT_EQ(linhas[2],
              uR"({"tipo":"item","documento":"123","valor":10.5,"parcela":2,"baixa":null})"_qs);
    for (const QString& l : linhas)
        EXPECT_TRUE(QJsonDocument::fromJson(l.toUtf8()).isObject()) << l.toStdString();
}

TEST(ConsoleInteraction, QueuedAnswersInOrder)
{
    Console c(false, {u"nao"_qs, u"Sim"_qs, u"ok"_qs, u"cancelar"_qs, u"ARQ2.REM"_qs,
                      u"cancelar"_qs, u"/tmp/r.RET"_qs, u"ok"_qs, u"talvez"_qs});
    const QList<Button> simNao = {Button::Yes, Button::No};
    auto& ui = c.console;
    EXPECT_EQ(ui.Confirm(u"Q1"_qs, simNao, Icon::Question, Button::Yes), Button::No);
    EXPECT_EQ(ui.Confirm(u"Q2"_qs, simNao, Icon::Question, Button::No), Button::Yes);
    // "ok" to a yes/no box is yes; "cancelar" to an OK/Cancel box is cancel.
    EXPECT_EQ(ui.Confirm(u"Q3"_qs, simNao, Icon::Question, Button::No), Button::Yes);
    EXPECT_EQ(ui.Confirm(u"Q4"_qs, {Button::Ok, Button::Cancel}, Icon::Question, Button::Ok),
              Button::Cancel);
    EXPECT_EQ(ui.InputBox(u"Nome"_qs, u"Arquivo"_qs, u"ARQ1.REM"_qs), u"ARQ2.REM"_qs);
    EXPECT_EQ(ui.InputBox(u"Nome"_qs, u"Arquivo"_qs, u"ARQ1.REM"_qs), std::nullopt);
    EXPECT_EQ(ui.OpenFile(u"Retorno"_qs, {}, {}), u"/tmp/r.RET"_qs);
    EXPECT_EQ(ui.SaveFile(u"Salvar"_qs, u"/tmp/proposto.txt"_qs, {}), u"/tmp/proposto.txt"_qs);
    // An answer that names no offered button is used up; the default stands.
    EXPECT_EQ(ui.Confirm(u"Q5"_qs, simNao, Icon::Warning, Button::No), Button::No);
    // Nothing queued and no terminal: default button, cancelled input.
    EXPECT_EQ(ui.Confirm(u"Q6"_qs, simNao, Icon::Question, Button::Yes), Button::Yes);
    EXPECT_EQ(ui.InputBox(u"Nome"_qs, u"Arquivo"_qs, u"X"_qs), std::nullopt);

    const QStringList linhas = c.Linhas();
    EXPECT_EQ(linhas[0], u"[Pergunta] Q1 [Sim/Não]"_qs);
    EXPECT_EQ(linhas[1], u"[Resposta] Não"_qs);
}

TEST(ConsoleInteraction, TypedAnswersWhenTheQueueIsEmpty)
{
    Console c(true, {u"sim"_qs}, u"talvez\nn\n\nNOVO.REM\n"_qs);
    const QList<Button> simNao = {Button::Yes, Button::No};
    auto& ui = c.console;
    EXPECT_EQ(ui.Confirm(u"Q1"_qs, simNao, Icon::Question, Button::No), Button::Yes);  // queued
    // Typed: an unknown answer is asked again; "n" is no.
    EXPECT_EQ(ui.Confirm(u"Q2"_qs, simNao, Icon::Question, Button::Yes), Button::No);
    // An empty line takes the default.
    EXPECT_EQ(ui.Confirm(u"Q3"_qs, simNao, Icon::Question, Button::No), Button::No);
    EXPECT_EQ(ui.InputBox(u"Nome"_qs, u"Arquivo"_qs, u"A.REM"_qs), u"NOVO.REM"_qs);
    EXPECT_EQ(ui.InputBox(u"Nome"_qs, u"Arquivo"_qs, u"A.REM"_qs), std::nullopt);  // end of input

    const QStringList linhas = c.Linhas();
    ASSERT_EQ(linhas.size(), 5);  // one object per question, no prompt in JSON
    const QJsonObject q2 = QJsonDocument::fromJson(linhas[1].toUtf8()).object();
    EXPECT_EQ(q2[u"tipo"_qs].toString(), u"pergunta"_qs);
    EXPECT_EQ(q2[u"resposta"_qs].toString(), u"Não"_qs);
    const QJsonObject entrada = QJsonDocument::fromJson(linhas[3].toUtf8()).object();
    EXPECT_EQ(entrada[u"resposta"_qs].toString(), u"NOVO.REM"_qs);
    EXPECT_TRUE(QJsonDocument::fromJson(linhas[4].toUtf8()).object()[u"resposta"_qs].isNull());
}

TEST(ConsoleInteraction, ShowModalPrintsTheFormAndItsTexts)
{
    QWidget form;
    form.setWindowTitle(u"Erro"_qs);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(u"Ocorreu um erro"_qs));
    auto* detalhe = new QPlainTextEdit;
    detalhe->setPlainText(u"ORA-00942"_qs);
    layout->addWidget(detalhe);
    layout->addWidget(new QLabel);  // empty texts are left out

    Console texto(false);
    EXPECT_EQ(texto.console.ShowModal(&form), 1);
    EXPECT_EQ(texto.Linhas(),
              QStringList({u"[Formulário] Erro"_qs, u"Ocorreu um erro"_qs, u"ORA-00942"_qs}));

    Console json(true);
    json.console.ShowModal(&form);
    EXPECT_EQ(json.Linhas(),
              QStringList({uR"({"tipo":"formulario","titulo":"Erro","modal":true,"textos":["Ocorreu um erro","ORA-00942"]})"_qs}));
}

// --- Qt -----------------------------------------------------------------------

namespace {

// Acts on the modal widget that the next call opens, once it is up.
void QuandoAbrir(std::function<void(QWidget*)> acao)
{
    auto tentativa = std::make_shared<std::function<void()>>();
    *tentativa = [acao, tentativa]() {
        if (QWidget* w = QApplication::activeModalWidget()) {
            acao(w);
            return;
        }
        QTimer::singleShot(10, *tentativa);
    };
    QTimer::singleShot(0, *tentativa);
}

QPushButton* BotaoComTexto(QWidget* w, const QString& texto)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

}  // namespace

TEST(QtInteraction, MessageBoxesInPortuguese)
{
    QtInteraction ui;
    QString titulo, texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QStringList botoes;
    QuandoAbrir([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        titulo = box->windowTitle();
        texto = box->text();
        icone = box->icon();
        for (QAbstractButton* b : box->buttons())
            botoes << b->text();
        box->buttons().first()->click();
    });
    ui.Message(u"Arquivo gerado !"_qs, Icon::Warning);
    EXPECT_EQ(titulo, u"Aviso"_qs);
    EXPECT_EQ(texto, u"Arquivo gerado !"_qs);
    EXPECT_EQ(icone, QMessageBox::Warning);
    EXPECT_EQ(botoes, QStringList({u"OK"_qs}));

    QuandoAbrir([](QWidget* w) { BotaoComTexto(w, u"Não"_qs)->click(); });
    EXPECT_EQ(ui.Confirm(u"Continuar?"_qs, {Button::Yes, Button::No}, Icon::Question, Button::Yes),
              Button::No);

    // Escape answers Cancel.
    QuandoAbrir([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(ui.Confirm(u"Gravar?"_qs, {Button::Yes, Button::No, Button::Cancel}, Icon::Question,
                         Button::Yes),
              Button::Cancel);
}

TEST(QtInteraction, InputBox)
{
    QtInteraction ui;
    QuandoAbrir([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textValue(), u"PG.REM"_qs);
        EXPECT_NE(BotaoComTexto(d, u"Cancelar"_qs), nullptr);
        d->setTextValue(u"OUTRO.REM"_qs);
        d->accept();
    });
    EXPECT_EQ(ui.InputBox(u"Arquivo"_qs, u"Nome do arquivo"_qs, u"PG.REM"_qs), u"OUTRO.REM"_qs);

    QuandoAbrir([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(ui.InputBox(u"Arquivo"_qs, u"Nome do arquivo"_qs, u"PG.REM"_qs), std::nullopt);
}

TEST(QtInteraction, ShowModalWaitsForAPlainWidget)
{
    QtInteraction ui;
    QDialog dialogo;
    QuandoAbrir([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    EXPECT_EQ(ui.ShowModal(&dialogo), QDialog::Accepted);

    QWidget form;
    form.setWindowTitle(u"Transferências"_qs);
    QuandoAbrir([&form](QWidget* w) {
        EXPECT_EQ(w, &form);
        form.setProperty("modalResult", 1);
        form.close();
    });
    EXPECT_EQ(ui.ShowModal(&form), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(QtInteraction, Clipboard)
{
    QtInteraction ui;
    ui.SetClipboard(u"ORA-00942"_qs);
    EXPECT_EQ(ui.Clipboard(), u"ORA-00942"_qs);
}
