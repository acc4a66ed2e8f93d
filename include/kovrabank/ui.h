#pragma once
// The interaction service: every text the library shows to a user, every question
// it asks and every file it lets the user pick goes through here. The reference host
// installs the console implementation, a real host the Qt one, tests the scripted one.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <deque>

class QWidget;

namespace kovra::ui {

enum class Icon { None, Information, Warning, Error, Question };

enum class Button { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, All, YesToAll, NoToAll };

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
};

// The service in use. Never null: a console service on standard streams is
// installed until someone sets another. The caller keeps ownership.
Interaction& Current();
void SetCurrent(Interaction* service);  // nullptr restores the default

// Widgets through QMessageBox, QInputDialog, QFileDialog and QClipboard.
class QtInteraction : public Interaction {
public:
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
};

// Text on standard output (or one JSON object per line with json = true).
// Questions take their answers from the queue given (--responder), then from
// standard input when it is a terminal; with neither, a question is answered
// with its default button / cancelled.
class ConsoleInteraction : public Interaction {
public:
    explicit ConsoleInteraction(bool json = false, QStringList answers = {});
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

    bool Json() const { return json_; }
    // Prints one result line (or JSON object) the way messages are printed.
    void Print(const QString& kind, const QString& text);

private:
    std::optional<QString> NextAnswer();
    bool json_;
    std::deque<QString> answers_;
    QString clipboard_;
};

// For tests: queued answers, and a record of everything shown.
class ScriptedInteraction : public Interaction {
public:
    struct Shown {
        QString kind;  // "message", "confirm", "input", "open", "save", "form", "show"
        QString text;  // message text, prompt, or the form's window title
        Icon icon = Icon::None;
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
