#pragma once
// Library lifecycle, the error form and the way the library shows its own screens.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace kovra {

namespace db {
class Query;
}

// Short date format of the library ("dd/mm/yyyy" in the original's notation).
extern QString ShortDateFormat;

// Creates the objects that live from load to LibExit. Runs when the library is
// loaded; widgets are created only once a QApplication exists (on the first call
// that needs them otherwise). Safe to call again.
void LibraryInit();
// Frees what LibraryInit created (what LibExit does).
void LibraryFinish();

// Handler of exceptions raised while the library's own screens handle input.
using ErrorHandler = std::function<void(QObject* sender, const std::exception& e)>;
void SetErrorHandler(ErrorHandler handler);  // empty restores the default
// Routes an exception to the installed handler (TF_Erro's Translate after DBSync;
// before that, a plain error message). Never throws.
void HandleException(QObject* sender, const std::exception& e);
// Runs an event handler body and routes whatever it throws to HandleException,
// so nothing escapes into Qt's event loop. kovra::Abort is silent.
void GuardEvent(QObject* sender, const std::function<void()>& body);

// Shows one of the library's screens. modal = false: shown without waiting and
// left alive. modal = true: refused with a warning when the server clock differs
// from the local one by more than three hours; otherwise shown modally; the form is
// freed afterwards in both cases.
void ExibeFormulario(QWidget* form, bool modal);

// The library's own screens by name, for a host that opens them from its menu
// (the reference host's `tela`): the names, and a new screen of that name (null
// for an unknown one). The caller shows it with ExibeFormulario, which frees it
// once closed (or frees it itself when it never shows it).
QStringList TelasDisponiveis();
QWidget* CriaTela(const QString& nome);

// The error form: the user-facing text of the last error and its technical message.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QString sMensagemTecnica;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* CopiarInformacoesTecnicas = nullptr;
    QAction* Fechar = nullptr;

    // The library's handler of unhandled exceptions.
    void Translate(QObject* sender, const std::exception& e);
    // The five lines "Copiar informações técnicas" puts on the clipboard.
    QString InformacoesTecnicas() const;
    void CopiarInformacoesTecnicasClick();
};

// The accounting-inconsistency list shown when an online accounting posting fails.
class TF_Inconsistencia_Contabil : public QDialog {
    Q_OBJECT
public:
    explicit TF_Inconsistencia_Contabil(QWidget* parent = nullptr);
    ~TF_Inconsistencia_Contabil() override;
    void ReabreLista();  // reopens Q_Inconsistencia
    db::Query* Q_Inconsistencia = nullptr;
    QTableView* Grid = nullptr;
};

// Library-wide objects created at load.
extern TF_Erro* F_Erro;

// The technical text of any exception (kovra::Error: message plus detail).
QString MensagemDaExcecao(const std::exception& e);

}  // namespace kovra
