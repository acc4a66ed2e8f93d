#pragma once
// The interaction service: every text the library shows to a user, every question
// it asks and every file it lets the user pick goes through here. The reference host
// installs the console implementation, a real host the Qt one, tests the scripted one.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kovrabank/error.h"

class QTextStream;
class QWidget;

namespace kovra::ui {

enum class Icon { None, Information, Warning, Error, Question };

enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll };

// What a print dialog asks: where a printed report goes, which pages, how many
// copies. The caller fills it with the proposal; the dialog changes it.
struct OpcoesImpressao {
    enum class Destino { Impressora, Arquivo, Visualizar };
    Destino destino = Destino::Visualizar;
    QString fila;     // Impressora: the raw printer queue (empty: the default one)
    QString arquivo;  // Arquivo: the path without extension (.prn, .pdf and .txt are added)
    int paginaInicial = 1;
    int paginaFinal = 0;  // 0: up to the last page
    int copias = 1;
    // Shown, not changed by the dialog.
    QString titulo;
    int totalPaginas = 0;
    QStringList avisos;  // texts that did not fit the form
};

QString DestinoText(OpcoesImpressao::Destino destino);  // "impressora", "arquivo", "visualizar"

QString ButtonText(Button b);  // Portuguese caption ("OK", "Sim", "Não", "Cancelar", ...)

class Interaction {
public:
    virtual ~Interaction() = default;

    // A modal box with one OK button.
    virtual void Message(const QString& text, Icon icon) = 0;
    // A modal question; returns the button chosen (Button::Cancel when the box is closed).
    virtual Button Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                           Button defaultButton) = 0;
    // Single-line input box; nullopt when the user cancels.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& defaultText) = 0;
    // File dialogs; `initial` is the proposed path. nullopt when cancelled.
    virtual std::optional<QString> OpenFile(const QString& caption, const QString& initial,
                                            const QString& filter) = 0;
    virtual std::optional<QString> SaveFile(const QString& caption, const QString& initial,
                                            const QString& filter) = 0;
    virtual void SetClipboard(const QString& text) = 0;
    virtual QString Clipboard() = 0;
    // Shows one of the library's forms modally and returns its result
    // (QDialog::Accepted/Rejected or a form's own modal result).
    virtual int ShowModal(QWidget* form) = 0;
    // Shows a form without waiting.
    virtual void Show(QWidget* form) = 0;
    // The print dialog of a report about to be printed (destination, pages,
    // copies). Returns false when the user cancels. The default accepts the
    // proposal unchanged.
    virtual bool ConfiguraImpressao(OpcoesImpressao& opcoes) { return true; }

    // Long work. A run opens a task, reports how far each of its steps has gone
    // and closes it; tasks nest, and only the outermost one is shown. Progress is
    // cheap enough to call for every item: a service refreshes what it shows a few
    // times a second at most and reads no clock, writes nothing and handles no
    // events in between. `total` <= 0: a step of unknown size (only its name shows). Progress
    // returns what Cancelled() returns: whether the user asked to stop the task;
    // the run stops at its next safe point. Once a run commits its result it
    // calls SetCancellable(false): a cancel asked after that is not honoured (a
    // screen disables its button). The defaults show nothing and never cancel.
    virtual void BeginTask(const QString& title) {}
    virtual bool Progress(const QString& step, qint64 done, qint64 total) { return false; }
    virtual bool Cancelled() const { return false; }
    virtual void SetCancellable(bool cancellable) {}
    virtual void EndTask() {}
};

// A task of the current service for the lifetime of the object (or until End()).
class LongTask {
public:
    explicit LongTask(const QString& title);
    ~LongTask();
    LongTask(const LongTask&) = delete;
    LongTask& operator=(const LongTask&) = delete;
    void End();

private:
    Interaction* service_;
};

// A run the user cancelled; the message says what was left undone. It reaches
// the host as any other error does.
class CancelledByUser : public Error {
public:
    using Error::Error;
};

// The service in use. Never null: a console service on standard streams is
// installed until someone sets another. The caller keeps ownership.
Interaction& Current();
void SetCurrent(Interaction* service);  // nullptr restores the default

// Widgets through QMessageBox, QInputDialog, QFileDialog and QClipboard, with
// Portuguese captions. File filters may be given in Delphi's form
// ("Remessa|*.REM|Todos|*.*") or in Qt's ("Remessa (*.REM);;Todos (*)").
// ShowModal runs a QDialog with exec(); any other widget is shown application-
// modal and waited for until it is hidden, closed or destroyed; its result is its
// "modalResult" property when set, else 0.
//
// A long task shows a modal QProgressDialog with a "Cancelar" button once it has
// run for half a second, refreshed (and the application's events handled) at most
// ten times a second.
class QtInteraction : public Interaction {
public:
    QtInteraction();
    ~QtInteraction() override;
    void Message(const QString& text, Icon icon) override;
    Button Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                   Button defaultButton) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<QString> OpenFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    std::optional<QString> SaveFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    void SetClipboard(const QString& text) override;
    QString Clipboard() override;
    int ShowModal(QWidget* form) override;
    void Show(QWidget* form) override;
    // A dialog "Imprimir" with the destination (printer queue, file, preview),
    // the range of pages and the copies.
    bool ConfiguraImpressao(OpcoesImpressao& opcoes) override;
    void BeginTask(const QString& title) override;
    bool Progress(const QString& step, qint64 done, qint64 total) override;
    bool Cancelled() const override;
    void SetCancellable(bool cancellable) override;
    void EndTask() override;

private:
    struct Tarefa;
    std::unique_ptr<Tarefa> tarefa_;
};

// Text on standard output: "[Informação] texto", "[Aviso] ...", "[Erro] ...",
// "[Pergunta] ..." (or, with json = true, one compact JSON object per line:
// {"tipo":"mensagem","icone":"informacao","texto":"..."}).
// Questions take their answers from the queue given (--responder), then from
// standard input when it is a terminal; with neither, a question is answered
// with its default button / cancelled. Queued answers: "sim", "nao", "cancelar",
// "ok" (also "abortar", "repetir", "ignorar", "todos", "sim para todos",
// "nao para todos") choose a button; for an input box or a file dialog "cancelar"
// cancels, "ok" accepts the proposed text/path and any other text is the answer.
// ShowModal prints the form's title and the texts of its labels and text edits,
// and returns 1.
// A long task shows a progress line on standard error ("Gravando itens no
// arquivo: 12.345 de 100.000 (12%)", rewritten in place) when it is a terminal,
// after half a second and at most ten times a second; nothing in JSON mode or when
// standard error is not a terminal, unless SetProgressForced(true): then, off a
// terminal, one line a second at most (and the end of each step), as JSON
// objects {"tipo":"progresso",...} in JSON mode. During a task Ctrl-C (SIGINT)
// asks to cancel it; a second Ctrl-C acts as it did before the task.
class ConsoleInteraction : public Interaction {
public:
    explicit ConsoleInteraction(bool json = false, QStringList answers = {});
    // Writes to `out`; when `in` is given, questions left without a queued answer
    // read a line from it (as from a terminal). Neither stream is owned.
    ConsoleInteraction(QTextStream* out, QTextStream* in, bool json = false,
                       QStringList answers = {});
    ~ConsoleInteraction() override;
    void Message(const QString& text, Icon icon) override;
    Button Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                   Button defaultButton) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<QString> OpenFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    std::optional<QString> SaveFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    void SetClipboard(const QString& text) override;
    QString Clipboard() override;
    int ShowModal(QWidget* form) override;
    void Show(QWidget* form) override;
    // Prints "[Impressão] <title>: N páginas -> destination" and takes the next
    // answer: "cancelar" cancels, "ok" (or none) accepts, and a text of
    // blank-separated settings changes the proposal: "impressora[=FILA]",
    // "arquivo=CAMINHO", "visualizar", "paginas=2-3", "copias=2".
    bool ConfiguraImpressao(OpcoesImpressao& opcoes) override;

    bool Json() const { return json_; }
    void SetJson(bool json) { json_ = json; }
    void AddAnswers(const QStringList& answers);
    // Prints one result line the way messages are printed: "[kind] text", or
    // {"tipo":kind,"texto":text}.
    void Print(const QString& kind, const QString& text);
    // A result row of named values: "[kind] nome=valor, ..." or
    // {"tipo":kind,"nome":valor,...} (numbers and booleans as JSON values, null
    // for a null variant, text otherwise), in the order given.
    void PrintFields(const QString& kind, const QList<QPair<QString, QVariant>>& fields);

    void BeginTask(const QString& title) override;
    bool Progress(const QString& step, qint64 done, qint64 total) override;
    bool Cancelled() const override;
    void EndTask() override;
    void SetProgressForced(bool forced) { progressForced_ = forced; }
    // Where the progress goes (standard error unless told; the descriptor is not
    // owned), for a host that keeps its terminal elsewhere.
    void SetProgressDescriptor(int fd) { progressFd_ = fd; }

private:
    std::optional<QString> NextAnswer(const QString& prompt);
    std::optional<QString> AskText(const QString& kind, const QString& jsonKind,
                                   const QString& caption, const QString& prompt,
                                   const QString& proposed);
    void PrintForm(QWidget* form, bool modal);
    void Line(const QString& line);

    bool json_;
    std::deque<QString> answers_;
    QString clipboard_;
    std::unique_ptr<QTextStream> ownOut_;
    std::unique_ptr<QTextStream> ownIn_;
    QTextStream* out_ = nullptr;
    QTextStream* in_ = nullptr;  // null: standard input, when it is a terminal
    bool inGiven_ = false;

    struct Tarefa;
    void ClearProgress();
    bool progressForced_ = false;
    int progressFd_ = 2;
    std::unique_ptr<Tarefa> tarefa_;
};

// For tests: queued answers, and a record of everything shown.
class ScriptedInteraction : public Interaction {
public:
    struct Shown {
        QString kind;  // "message", "confirm", "input", "open", "save", "form", "show", "print"
        QString text;  // message text, prompt, dialog caption, or the form's window title
        Icon icon = Icon::None;
        QString detail;  // input: the default text; open/save: the proposed path
    };

    void Message(const QString& text, Icon icon) override;
    Button Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                   Button defaultButton) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<QString> OpenFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    std::optional<QString> SaveFile(const QString& caption, const QString& initial,
                                    const QString& filter) override;
    void SetClipboard(const QString& text) override { clipboard = text; }
    QString Clipboard() override { return clipboard; }
    int ShowModal(QWidget* form) override;
    void Show(QWidget* form) override;
    // Recorded as kind "print" (text: the report's title; detail: the destination).
    // Answered by `onPrint` when set (it may change the options), else accepted.
    bool ConfiguraImpressao(OpcoesImpressao& opcoes) override;
    std::function<bool(OpcoesImpressao&)> onPrint;

    // Answers, consumed in order by Confirm (a Button), InputBox/OpenFile/SaveFile
    // (a text; nullopt = cancel). A question with no queued answer takes its default
    // button / is cancelled.
    std::deque<Button> buttons;
    std::deque<std::optional<QString>> texts;
    // Called for ShowModal; its return is the modal result. Default: records and
    // returns 1 (accepted) without blocking.
    std::function<int(QWidget*)> onModal;

    std::vector<Shown> shown;
    QString clipboard;

    QStringList Messages() const;  // texts of kind "message", in order

    // Long tasks: every report is kept, in order, with whether a cancel would
    // still be honoured at that point.
    struct Report {
        QString step;
        qint64 done = 0;
        qint64 total = 0;
        bool cancellable = true;
    };
    void BeginTask(const QString& title) override;
    bool Progress(const QString& step, qint64 done, qint64 total) override;
    bool Cancelled() const override { return cancelled; }
    void SetCancellable(bool cancellable) override { this->cancellable = cancellable; }
    void EndTask() override;

    // The user's cancel: set when a report of `cancelAtStep` (any step, when
    // empty) reaches `cancelAtDone` done; or set `cancelled` directly.
    std::optional<QString> cancelAtStep;
    qint64 cancelAtDone = 0;
    bool cancelled = false;
    bool cancellable = true;
    std::vector<Report> reports;
    QStringList tasks;   // titles of the tasks begun, in order
    int openTasks = 0;   // begun and not yet ended
};

// Installs a service for the lifetime of the object (tests).
class ScopedInteraction {
public:
    explicit ScopedInteraction(Interaction* service);
    ~ScopedInteraction();

private:
    Interaction* previous_;
};

}  // namespace kovra::ui
