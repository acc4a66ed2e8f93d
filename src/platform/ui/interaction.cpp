// The current interaction service, button captions, and the scripted service
// the tests use.
#include "answers.h"

#include "kovrabank/text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <utility>

namespace kovra::ui {

// The Portuguese captions used on the buttons. ButtonFromAnswer also matches typed answers against
// them, so changing a caption changes which answers are recognised. None has no caption.
QString ButtonText(Button b)
{
    switch (b) {
    case Button::None: return {};
    case Button::Ok: return u"OK"_qs;
    case Button::Cancel: return u"Cancelar"_qs;
    case Button::Yes: return u"Sim"_qs;
    case Button::No: return u"Não"_qs;
    case Button::Abort: return u"Abortar"_qs;
    case Button::Retry: return u"Repetir"_qs;
    case Button::Ignore: return u"Ignorar"_qs;
    case Button::All: return u"Todos"_qs;
    case Button::YesToAll: return u"Sim para todos"_qs;
    case Button::NoToAll: return u"Não para todos"_qs;
    }
    return {};
}

namespace {

Interaction*& Installed()
{
    // A function-local static, created on first call. Returning a reference lets SetCurrent assign
    // through it, and null means nothing is installed.
    static Interaction* service = nullptr;
    return service;
}

}  // namespace

// With nothing installed, one ConsoleInteraction, created on the first such call, is handed out
// every time.
Interaction& Current()
{
    if (Interaction* service = Installed())
        return *service;
    static ConsoleInteraction console;
    return console;
}

// Only the pointer is stored, so the caller keeps the service alive for as long as it is
// installed. Passing nullptr returns to the console fallback.
void SetCurrent(Interaction* service)
{
    Installed() = service;
}

// Remembers whatever was installed before, possibly null, and puts it back on destruction, so
// nested scopes unwind in reverse order.
ScopedInteraction::ScopedInteraction(Interaction* service) : previous_(Installed())
{
    SetCurrent(service);
}

ScopedInteraction::~ScopedInteraction()
{
    SetCurrent(previous_);
}

// Binds to the service that is current at construction, so EndTask reaches the same service that
// got BeginTask even if another one is installed meanwhile.
LongTask::LongTask(const QString& title) : service_(&Current())
{
    service_->BeginTask(title);
}

LongTask::~LongTask()
{
    End();
}

void LongTask::End()
{
    // exchange clears the pointer before the call, so an explicit End() followed by the destructor
    // ends the task only once.
    if (service_)
        std::exchange(service_, nullptr)->EndTask();
}

// --- shared helpers -----------------------------------------------------------

QString DestinoText(OpcoesImpressao::Destino destino)
{
    // Lowercase destination words. The same words are accepted as keys by AplicaRespostaImpressao
    // and appear in ResumoImpressao.
    switch (destino) {
    case OpcoesImpressao::Destino::Impressora: return u"impressora"_qs;
    case OpcoesImpressao::Destino::Arquivo: return u"arquivo"_qs;
    case OpcoesImpressao::Destino::Visualizar: return u"visualizar"_qs;
    }
    return {};
}

namespace detail {

// An explicit default wins. Otherwise the first offered button is used, and Ok for an empty list,
// which is the only button QtInteraction::Confirm shows in that case.
Button DefaultOf(const QList<Button>& buttons, Button defaultButton)
{
    if (defaultButton != Button::None)
        return defaultButton;
    return buttons.isEmpty() ? Button::Ok : buttons.first();
}

QString NormalizeAnswer(const QString& answer)
{
    return RemoveAcentos(answer.trimmed().toLower());
}

// Maps a typed answer to a button of the box. The normalised answer is compared with each
// normalised caption, then "s" and "n" override as shortcuts for Yes and No. A match the box does
// not offer falls back to its partner: "sim" on an Ok/Cancel box gives Ok, "cancelar" on a Yes/No
// box gives No, and "abortar" on a Yes/No box gives None.
Button ButtonFromAnswer(const QString& answer, const QList<Button>& buttons)
{
    const QString a = NormalizeAnswer(answer);
    Button b = Button::None;
    static constexpr Button kTodos[] = {Button::Ok,    Button::Cancel, Button::Yes,
                                        Button::No,    Button::Abort,  Button::Retry,
                                        Button::Ignore, Button::All,   Button::YesToAll,
                                        Button::NoToAll};
    for (Button candidato : kTodos)
        if (a == NormalizeAnswer(ButtonText(candidato)))
            b = candidato;
    if (a == u"s")
        b = Button::Yes;
    else if (a == u"n")
        b = Button::No;
    if (b == Button::None || buttons.contains(b))
        return b;
    // The answer names the other button of a pair the box offers.
    switch (b) {
    case Button::Yes: return buttons.contains(Button::Ok) ? Button::Ok : Button::None;
    case Button::Ok: return buttons.contains(Button::Yes) ? Button::Yes : Button::None;
    case Button::No: return buttons.contains(Button::Cancel) ? Button::Cancel : Button::None;
    case Button::Cancel: return buttons.contains(Button::No) ? Button::No : Button::None;
    default: return Button::None;
    }
}

// Applies space-separated options such as "arquivo=saida.prn paginas=2-5 copias=3" to a copy, and
// copies it back only when every token is valid, so one bad token leaves opcoes untouched. Keys
// are normalised; values are taken as typed and cannot contain spaces. An empty answer, or a lone
// "ok", succeeds with no change.
bool AplicaRespostaImpressao(const QString& resposta, OpcoesImpressao& opcoes, QString* erro)
{
    OpcoesImpressao nova = opcoes;
    const QStringList partes = resposta.split(u' ', Qt::SkipEmptyParts);
    for (const QString& parte : partes) {
        const qsizetype igual = parte.indexOf(u'=');
        const QString chave = NormalizeAnswer(igual < 0 ? parte : parte.left(igual));
        const QString valor = igual < 0 ? QString() : parte.mid(igual + 1);
        bool ok = true;
        if (chave == u"ok" && igual < 0) {
        } else if (chave == u"impressora") {
            nova.destino = OpcoesImpressao::Destino::Impressora;
            // A bare "impressora" keeps the stored queue, while "impressora=" with nothing after
            // it clears it.
            if (igual >= 0)
                nova.fila = valor;
        } else if (chave == u"arquivo" && !valor.isEmpty()) {
            nova.destino = OpcoesImpressao::Destino::Arquivo;
            nova.arquivo = valor;
        } else if (chave == u"visualizar" && igual < 0) {
            nova.destino = OpcoesImpressao::Destino::Visualizar;
        } else if (chave == u"paginas") {
            const QStringList ab = valor.split(u'-');
            bool ok2 = true;
            nova.paginaInicial = ab.value(0).toInt(&ok);
            // A single number is a one-page range: "paginas=4" sets both ends to 4. Both ends must
            // parse, be at least 1 and be in order, and there may be at most one dash.
            nova.paginaFinal = ab.size() > 1 ? ab.value(1).toInt(&ok2) : nova.paginaInicial;
            ok = ok && ok2 && ab.size() <= 2 && nova.paginaInicial >= 1 && nova.paginaFinal >= nova.paginaInicial;
        } else if (chave == u"copias") {
            nova.copias = valor.toInt(&ok);
            ok = ok && nova.copias >= 1;
        } else {
            ok = false;
        }
        if (!ok) {
            if (erro)
                *erro = u"Opção de impressão não reconhecida: \""_qs + parte + u"\"."_qs;
            return false;
        }
    }
    opcoes = nova;
    return true;
}

// One-line summary of the options, where paginaFinal 0 shows the last page as totalPaginas. For 12
// pages to the default queue from page 1 with two copies, it reads "12 página(s) -> impressora
// (padrão) (páginas 1-12, 2 cópia(s))".
QString ResumoImpressao(const OpcoesImpressao& o)
{
    QString destino = DestinoText(o.destino);
    if (o.destino == OpcoesImpressao::Destino::Impressora)
        destino += u' ' + (o.fila.isEmpty() ? u"(padrão)"_qs : o.fila);
    else if (o.destino == OpcoesImpressao::Destino::Arquivo)
        destino += u' ' + o.arquivo;
    const int ultima = o.paginaFinal > 0 ? o.paginaFinal : o.totalPaginas;
    return u"%1 página(s) -> %2 (páginas %3-%4, %5 cópia(s))"_qs.arg(o.totalPaginas)
        .arg(destino)
        .arg(o.paginaInicial)
        .arg(ultima)
        .arg(o.copias);
}

// Gathers the texts of every label or text-edit descendant of form, in the order findChildren
// lists them, and skips blank ones. A null form gives an empty list.
QStringList FormTexts(QWidget* form)
{
    QStringList textos;
    if (!form)
        return textos;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        QString t;
        if (auto* label = qobject_cast<QLabel*>(w))
            t = label->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            t = plain->toPlainText();
        else if (auto* edit = qobject_cast<QTextEdit*>(w))
            t = edit->toPlainText();
        if (!t.trimmed().isEmpty())
            textos << t;
    }
    return textos;
}

}  // namespace detail

// --- ScriptedInteraction ------------------------------------------------------

void ScriptedInteraction::Message(const QString& text, Icon icon)
{
    // Every call on the scripted service appends to shown, which gives the sequence of what would
    // have appeared on screen.
    shown.push_back({u"message"_qs, text, icon, {}});
}

Button ScriptedInteraction::Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                                    Button defaultButton)
{
    shown.push_back({u"confirm"_qs, text, icon, {}});
    // Scripted answers are used front-first, whether or not the box offers them. Once they run
    // out, the box's default is the answer.
    if (this->buttons.empty())
        return detail::DefaultOf(buttons, defaultButton);
    const Button b = this->buttons.front();
    this->buttons.pop_front();
    return b;
}

namespace {

// One queue serves InputBox, OpenFile and SaveFile in call order. An empty queue cancels, and a
// nullopt entry scripts a cancel and is consumed like any other entry.
std::optional<QString> Take(std::deque<std::optional<QString>>& texts)
{
    if (texts.empty())
        return std::nullopt;
    const bool cancela = !texts.front().has_value();
    const QString t = texts.front().value_or(QString());
    texts.pop_front();
    if (cancela)
        return std::nullopt;
    return t;
}

}  // namespace

std::optional<QString> ScriptedInteraction::InputBox(const QString& caption, const QString& prompt,
                                                     const QString& defaultText)
{
    shown.push_back({u"input"_qs, prompt, Icon::None, defaultText});
    return Take(texts);
}

std::optional<QString> ScriptedInteraction::OpenFile(const QString& caption, const QString& initial,
                                                     const QString& filter)
{
    shown.push_back({u"open"_qs, caption, Icon::None, initial});
    return Take(texts);
}

std::optional<QString> ScriptedInteraction::SaveFile(const QString& caption, const QString& initial,
                                                     const QString& filter)
{
    shown.push_back({u"save"_qs, caption, Icon::None, initial});
    return Take(texts);
}

int ScriptedInteraction::ShowModal(QWidget* form)
{
    shown.push_back({u"form"_qs, form ? form->windowTitle() : QString(), Icon::None, {}});
    // Without an onModal hook every form counts as returning 1.
    return onModal ? onModal(form) : 1;
}

void ScriptedInteraction::Show(QWidget* form)
{
    shown.push_back({u"show"_qs, form ? form->windowTitle() : QString(), Icon::None, {}});
}

bool ScriptedInteraction::ConfiguraImpressao(OpcoesImpressao& opcoes)
{
    // The summary is recorded before onPrint runs, so it shows the options as offered. Without a
    // hook the print is accepted unchanged.
    shown.push_back({u"print"_qs, opcoes.titulo, Icon::None, detail::ResumoImpressao(opcoes)});
    return onPrint ? onPrint(opcoes) : true;
}

void ScriptedInteraction::BeginTask(const QString& title)
{
    tasks << title;
    // Tasks nest. Every title is recorded, but only the outermost BeginTask clears cancelled and
    // makes the task cancellable again.
    if (openTasks++ == 0) {
        cancelled = false;
        cancellable = true;
    }
}

bool ScriptedInteraction::Progress(const QString& step, qint64 done, qint64 total)
{
    reports.push_back({step, done, total, cancellable});
    // An empty cancelAtStep matches any step. Once set, cancelled stays true for every later
    // report until the next outermost BeginTask.
    if (cancelAtStep && (cancelAtStep->isEmpty() || *cancelAtStep == step) && done >= cancelAtDone)
        cancelled = true;
    return cancelled;
}

void ScriptedInteraction::EndTask()
{
    // Unbalanced EndTask calls are ignored rather than driving the count negative.
    if (openTasks > 0)
        --openTasks;
}

QStringList ScriptedInteraction::Messages() const
{
    QStringList r;
    // Lists only Message texts, in order. Confirm texts are recorded in shown but not listed here.
    for (const Shown& s : shown)
        if (s.kind == u"message")
            r << s.text;
    return r;
}

}  // namespace kovra::ui
