// The widget interaction a real host installs.
#include "answers.h"
#include "ritmo.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include <map>

namespace kovra::ui {

namespace {

QWidget* Parent()
{
    // Dialogs are parented to the active window. With no window active the parent is null and the
    // dialog stands alone.
    return QApplication::activeWindow();
}

QMessageBox::Icon BoxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString BoxTitle(Icon icon)
{
    switch (icon) {
    case Icon::Information: return u"Informação"_qs;
    case Icon::Warning: return u"Aviso"_qs;
    case Icon::Error: return u"Erro"_qs;
    case Icon::Question: return u"Confirmação"_qs;
    case Icon::None: break;
    }
    // With no icon the title is the application's display name instead of a Portuguese word.
    return QGuiApplication::applicationDisplayName();
}

// The role decides where QMessageBox places each button and which keys may trigger it. None, or
// any value not listed, becomes an action button.
QMessageBox::ButtonRole Role(Button b)
{
    switch (b) {
    case Button::Ok:
    case Button::Retry:
    case Button::Ignore:
        return QMessageBox::AcceptRole;
    case Button::Cancel:
    case Button::Abort:
        return QMessageBox::RejectRole;
    case Button::Yes:
    case Button::All:
    case Button::YesToAll:
        return QMessageBox::YesRole;
    case Button::No:
    case Button::NoToAll:
        return QMessageBox::NoRole;
    case Button::None:
        break;
    }
    return QMessageBox::ActionRole;
}

// Delphi filters ("Remessa|*.REM|Todos|*.*") become Qt's ("Remessa (*.REM);;Todos (*)");
// a Qt filter passes unchanged.
QString QtFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList partes = filter.split(u'|');
    QStringList r;
    // Descriptions and patterns alternate, so a trailing description without a pattern is dropped.
    // A description that already carries its patterns, as in "Remessa (*.REM)", is cut at the
    // parenthesis so they are not written twice.
    for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
        QString padroes = partes[i + 1];
        // Delphi separates patterns with ';', Qt with spaces.
        padroes.replace(u';', u' ');
        padroes.replace(u"*.*"_qs, u"*"_qs);  // Qt's "*.*" would skip names without a dot
        QString descricao = partes[i];
        const qsizetype parentese = descricao.indexOf(u'(');
        if (parentese >= 0)
            descricao = descricao.left(parentese).trimmed();
        r << descricao + u" ("_qs + padroes + u')';
    }
    return r.join(u";;"_qs);
}

void Portuguese(QFileDialog& dialog, bool save)
{
    dialog.setLabelText(QFileDialog::LookIn, u"Examinar:"_qs);
    dialog.setLabelText(QFileDialog::FileName, u"Nome do arquivo:"_qs);
    dialog.setLabelText(QFileDialog::FileType, u"Tipo de arquivo:"_qs);
    dialog.setLabelText(QFileDialog::Accept, save ? u"Salvar"_qs : u"Abrir"_qs);
    dialog.setLabelText(QFileDialog::Reject, u"Cancelar"_qs);
}

std::optional<QString> RunFileDialog(const QString& caption, const QString& initial,
                                     const QString& filter, bool save)
{
    // The initial path sets where the dialog opens. A path that is not a directory is also
    // preselected as the file name.
    QFileDialog dialog(Parent(), caption, initial, QtFilter(filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only existing files; saving accepts any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The overwrite question is ours, so that it is asked in Portuguese.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!initial.isEmpty() && !QFileInfo(initial).isDir())
        dialog.selectFile(initial);
    Portuguese(dialog, save);
    // Cancel, or an accept with nothing selected, gives nullopt. Otherwise only the first selected
    // file is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

void QtInteraction::Message(const QString& text, Icon icon)
{
    // A single OK button is both default and escape, so Enter, Escape and closing all simply
    // dismiss the box.
    QMessageBox box(BoxIcon(icon), BoxTitle(icon), text, QMessageBox::NoButton, Parent());
    QPushButton* ok = box.addButton(ButtonText(Button::Ok), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

Button QtInteraction::Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                              Button defaultButton)
{
    // An empty list shows a lone OK, matching detail::DefaultOf.
    const QList<Button> oferecidos = buttons.isEmpty() ? QList<Button>{Button::Ok} : buttons;
    QMessageBox box(BoxIcon(icon), BoxTitle(icon), text, QMessageBox::NoButton, Parent());
    // The map translates the clicked QPushButton back to the Button it was made for. A
    // defaultButton the box does not offer leaves the default to QMessageBox.
    std::map<QAbstractButton*, Button> botoes;
    for (Button b : oferecidos) {
        QPushButton* p = box.addButton(ButtonText(b), Role(b));
        botoes[p] = b;
        if (b == defaultButton)
            box.setDefaultButton(p);
    }
    // Escape (or closing the box) answers Cancel, or No when there is no Cancel.
    for (Button fuga : {Button::Cancel, Button::No})
        for (const auto& [p, b] : botoes)
            if (b == fuga && !box.escapeButton())
                box.setEscapeButton(p);
    box.exec();
    const auto it = botoes.find(box.clickedButton());
    // A clicked button that is not in the map, including no button at all, reads as Cancel, even
    // when the box offered no Cancel.
    return it == botoes.end() ? Button::Cancel : it->second;
}

std::optional<QString> QtInteraction::InputBox(const QString& caption, const QString& prompt,
                                               const QString& defaultText)
{
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(ButtonText(Button::Ok));
    dialog.setCancelButtonText(ButtonText(Button::Cancel));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field gives an empty string, not nullopt, so callers can tell it from a
    // cancel.
    return dialog.textValue();
}

std::optional<QString> QtInteraction::OpenFile(const QString& caption, const QString& initial,
                                               const QString& filter)
{
    return RunFileDialog(caption, initial, filter, false);
}

std::optional<QString> QtInteraction::SaveFile(const QString& caption, const QString& initial,
                                               const QString& filter)
{
    // Overwrite confirmation is turned off in RunFileDialog, so it is asked here. Answering No,
    // the default, reopens the dialog on the same path; Yes returns it; cancelling the dialog ends
    // the loop with nullopt.
    QString proposto = initial;
    for (;;) {
        std::optional<QString> escolhido = RunFileDialog(caption, proposto, filter, true);
        if (!escolhido || !QFileInfo::exists(*escolhido))
            return escolhido;
        const Button b = Confirm(u"O arquivo "_qs + *escolhido + u" já existe. Deseja substituí-lo?"_qs,
                                 {Button::Yes, Button::No}, Icon::Question, Button::No);
        if (b == Button::Yes)
            return escolhido;
        proposto = *escolhido;
    }
}

void QtInteraction::SetClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString QtInteraction::Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

namespace {

// Ends a local event loop when the watched widget is hidden (closed) for good.
class FimDoModal : public QObject {
public:
    // Watches form through an event filter, and also quits the loop if form is destroyed, since a
    // deleted widget sends no hide event.
    FimDoModal(QWidget* form, QEventLoop& loop) : form_(form), loop_(loop)
    {
        form->installEventFilter(this);
        connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A spontaneous hide is a minimise; a hide from close()/hide() ends the form.
        if (watched == form_ && event->type() == QEvent::Hide && !event->spontaneous())
            loop_.quit();
        // Returning false lets the hide reach the form as usual.
        return false;
    }

private:
    QWidget* form_;
    QEventLoop& loop_;
};

}  // namespace

bool QtInteraction::ConfiguraImpressao(OpcoesImpressao& opcoes)
{
    // Runs the shared print dialog with no hook before it is shown.
    return DialogoImpressao(opcoes, Parent(), {}) == QDialog::Accepted;
}

// Runs form modally and returns its result. A QDialog goes through exec(). Any other widget is
// made a top-level, application-modal window, and a local loop runs until it is closed, hidden or
// deleted; the result is then read from its "modalResult" property, or 0 when that is unset or
// form is null.
int QtInteraction::ShowModal(QWidget* form)
{
    if (!form)
        return 0;
    if (auto* dialog = qobject_cast<QDialog*>(form))
        return dialog->exec();
    // QPointer turns null if the form is deleted during the loop, for example on close, so nothing
    // is touched afterwards and the result is 0.
    QPointer<QWidget> guarda(form);
    const Qt::WindowModality antes = form->windowModality();
    if (!form->isWindow())
        form->setWindowFlag(Qt::Window, true);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FimDoModal fim(form, loop);
    form->show();
    // A form that did not become visible would never send the hide that ends the loop, so the loop
    // is skipped.
    if (form->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!guarda)
        return 0;
    form->removeEventFilter(&fim);
    // The original modality is restored. The window flag set above is left as it is.
    form->setWindowModality(antes);
    const QVariant resultado = form->property("modalResult");
    return resultado.isValid() ? resultado.toInt() : 0;
}

void QtInteraction::Show(QWidget* form)
{
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}

// --- long tasks --------------------------------------------------------------

struct QtInteraction::Tarefa {
    // Nesting depth of BeginTask calls. Only the outermost call starts a task, and only the
    // matching EndTask closes it.
    int profundidade = 0;
    QString titulo;
    QString etapa;
    bool cancelado = false;
    bool cancelavel = true;
    // Vez() decides which Progress reports reach the screen. Inicia is called when a task starts,
    // and NovaEtapa when the step changes.
    detail::Ritmo ritmo{500, 100};
    // Made only once the task has run past the delay: a short run shows nothing.
    std::unique_ptr<QProgressDialog> janela;
    QPushButton* cancelar = nullptr;  // owned by the dialog
};

QtInteraction::QtInteraction() = default;

QtInteraction::~QtInteraction() = default;

void QtInteraction::BeginTask(const QString& title)
{
    // The state is created on the first task and reused. Only the outermost BeginTask resets it
    // and drops any window left over.
    if (!tarefa_)
        tarefa_ = std::make_unique<Tarefa>();
    Tarefa& t = *tarefa_;
    if (t.profundidade++ > 0)
        return;
    t.titulo = title;
    t.etapa.clear();
    t.cancelado = false;
    t.cancelavel = true;
    t.janela.reset();
    t.ritmo.Inicia();
}

namespace {

QString TextoDaEtapa(const QString& etapa, qint64 feito, qint64 total)
{
    // Numbers use Brazilian grouping: feito 1500 and total 20000 give the step, a newline, then
    // "1.500 de 20.000". With no total only the step is shown.
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    if (total <= 0)
        return etapa;
    return etapa + u"\n"_qs + brasil.toString(feito) + u" de "_qs + brasil.toString(total);
}

}  // namespace

bool QtInteraction::Progress(const QString& step, qint64 done, qint64 total)
{
    Tarefa* t = tarefa_.get();
    // Reports outside a task are ignored and never cancel.
    if (!t || t->profundidade == 0)
        return false;
    // Comparing the shared data first skips the string comparison when the caller passes the same
    // QString again.
    if (step.constData() != t->etapa.constData() && step != t->etapa) {
        t->etapa = step;
        t->ritmo.NovaEtapa();
    }
    // Reports the pacer skips neither draw nor process events, so a cancel click is only seen on a
    // report that gets through.
    if (!t->ritmo.Vez())
        return t->cancelado;

    if (!t->janela) {
        auto janela = std::make_unique<QProgressDialog>(Parent());
        janela->setWindowTitle(t->titulo.isEmpty() ? u"Aguarde"_qs : t->titulo);
        janela->setWindowModality(Qt::ApplicationModal);
        janela->setMinimumDuration(0);
        // The run ends the dialog; reaching the end of one step must not.
        janela->setAutoReset(false);
        janela->setAutoClose(false);
        t->cancelar = new QPushButton(ButtonText(Button::Cancel));
        janela->setCancelButton(t->cancelar);  // the dialog owns it
        t->cancelar->setEnabled(t->cancelavel);
        janela->setMinimumWidth(420);
        Tarefa* tarefa = t;
        // The check also covers cancel requests that bypass the disabled button, such as closing
        // the window.
        QObject::connect(janela.get(), &QProgressDialog::canceled, janela.get(), [tarefa] {
            if (tarefa->cancelavel)
                tarefa->cancelado = true;
        });
        t->janela = std::move(janela);
    }
    QProgressDialog& janela = *t->janela;
    // QProgressDialog takes int, so large totals are scaled into 0..2^30. A total of 5,000,000,000
    // with done 2,500,000,000 gives a maximum of 1,073,741,824 and a value of 536,870,912. A total
    // of 0 gives the range 0..0, which the bar shows as busy.
    const int maximo = total > 0 ? int(qMin<qint64>(total, 1 << 30)) : 0;
    const int valor = total > 0 ? int(qBound<qint64>(0, done, total) * maximo / total) : 0;
    if (janela.maximum() != maximo)
        janela.setRange(0, maximo);
    janela.setLabelText(TextoDaEtapa(step, done, total));
    if (!janela.isVisible())
        janela.show();
    janela.setValue(valor);
    // The screen is drawn, and the cancel button heard, only here.
    QCoreApplication::processEvents();
    return t->cancelado;
}

bool QtInteraction::Cancelled() const
{
    // Outside a task this is always false, even if the last task was cancelled.
    return tarefa_ && tarefa_->profundidade > 0 && tarefa_->cancelado;
}

void QtInteraction::SetCancellable(bool cancellable)
{
    Tarefa* t = tarefa_.get();
    if (!t || t->profundidade == 0)
        return;
    // The setting is remembered for a window made later, and applied to the button at once if it
    // already exists. The next outermost BeginTask resets it to true.
    t->cancelavel = cancellable;
    if (t->cancelar)
        t->cancelar->setEnabled(cancellable);
}

void QtInteraction::EndTask()
{
    Tarefa* t = tarefa_.get();
    // Unbalanced calls are ignored, and nested ones only lower the depth.
    if (!t || t->profundidade == 0 || --t->profundidade > 0)
        return;
    if (t->janela) {
        t->janela->hide();
        t->janela.reset();
        // The button was owned by the dialog just deleted, so the pointer is cleared along with
        // it.
        t->cancelar = nullptr;
    }
}

}  // namespace kovra::ui
