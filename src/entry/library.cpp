// Load, DBSync and LibExit.
#include <QApplication>
#include <QLibraryInfo>
#include <QSqlDatabase>
#include <QTranslator>

#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/ui.h"
#include "export_guard.h"
#include "forms/C_FiltroGlobal.h"
#include "forms/pesquisa_comum.h"
#include "sdk.h"

namespace kovra {

QString ShortDateFormat;
TF_Erro* F_Erro = nullptr;

namespace {

ErrorHandler& installedHandler()
{
    static ErrorHandler handler;
    return handler;
}

// Qt's own texts (dialog buttons, file dialogs, context menus) in Portuguese, so
// that no "Cancel" or "Name" shows in a screen of the library. A host that has
// already translated Qt is left as it is.
void traduzQt()
{
    static QTranslator* tradutor = nullptr;
    if (tradutor || QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"))
        return;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (t->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(t))
        tradutor = t;
    else
        delete t;
}

void ensureWidgets()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!F_Erro)
        F_Erro = new TF_Erro();
    forms::CriaPesquisas();
    traduzQt();
}

}  // namespace

void LibraryInit()
{
    if (!DataModule_Library)
        DataModule_Library = new TDataModule_Library();
    ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    ensureWidgets();
}

void LibraryFinish()
{
    SetErrorHandler({});
    forms::LiberaFiltro();
    forms::LiberaPesquisas();
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
}

void SetErrorHandler(ErrorHandler handler)
{
    installedHandler() = std::move(handler);
}

QString MensagemDaExcecao(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Error*>(&e)) {
        if (err->Detail().isEmpty())
            return err->Message();
        return err->Message() + QLatin1Char('\n') + err->Detail();
    }
    return QString::fromLocal8Bit(e.what());
}

void HandleException(QObject* sender, const std::exception& e)
{
    try {
        if (installedHandler()) {
            installedHandler()(sender, e);
            return;
        }
        ui::Current().Message(MensagemDaExcecao(e), ui::Icon::Error);
    } catch (const std::exception& inner) {
        // The handler itself failed (no connection, say): the user still learns of
        // the original error and of this one.
        ui::Current().Message(MensagemDaExcecao(e) + QStringLiteral("\n\n") + MensagemDaExcecao(inner),
                              ui::Icon::Error);
    } catch (...) {
        ui::Current().Message(MensagemDaExcecao(e), ui::Icon::Error);
    }
}

void GuardEvent(QObject* sender, const std::function<void()>& body)
{
    try {
        body();
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        HandleException(sender, e);
    } catch (...) {
        HandleException(sender, Error(QStringLiteral("Erro inesperado.")));
    }
}

}  // namespace kovra

// Library initialisation when the library is loaded.
namespace {
struct LibraryLoader {
    LibraryLoader() { kovra::LibraryInit(); }
};
const LibraryLoader loader;
}  // namespace

extern "C" {

void DBSync(void* /*ignored1*/, void* handle, void* /*ignored2*/)
{
    kovra::RunExport([&] {
        using namespace kovra;
        // A host whose SDK check was refused does not get the connection adopted:
        // its objects do not have the layout the exports expect.
        if (const QString recusa = RecusaDoSdk(); !recusa.isEmpty())
            throw Error(recusa);
        LibraryInit();  // objects freed by an earlier LibExit, widgets deferred at load
        if (!handle)
            throw Error(QStringLiteral("Conexão com o banco de dados não informada."));
        const QSqlDatabase host = *static_cast<QSqlDatabase*>(handle);
        if (!host.isOpen())
            throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));

        if (F_Erro) {
            TF_Erro* erro = F_Erro;
            SetErrorHandler([erro](QObject* sender, const std::exception& e) {
                if (F_Erro == erro)
                    erro->Translate(sender, e);
                else
                    ui::Current().Message(MensagemDaExcecao(e), ui::Icon::Error);
            });
        }

        db::Database& database = DataModule_Library->Database1;
        database.CloseDataSets();
        database.Close();
        database.Adopt(host);
        const QString lines = LeParametrosSessao();  // a failure leaves Params as they were

        database.Close();
        database.Params = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        database.Adopt(host);

        bool ok = false;
        int language = database.ParamValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
        if (!ok)
            language = 1;
        DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(language);
    });
}

void LibExit()
{
    kovra::RunExport([] { kovra::LibraryFinish(); });
}

}  // extern "C"
