#include "commands.h"

#include <QDir>
#include <cstdio>

#include "db/hostdb.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"
#include "session.h"

namespace kovra::host {

namespace {

int cmdInit(HostSession& s)
{
    if (s.Opts().db.isEmpty())
        throw Error(QStringLiteral("Informe a pasta do banco de dados com --db."));
    s.OpenDatabase(s.Opts().demo);
    if (s.Opts().demo)
        hostdb::LoadDemoData(s.Db());
    s.Console().Print(QStringLiteral("resultado"),
                      QStringLiteral("Banco de dados criado em ") + QDir(s.DbDir()).absolutePath());
    return 0;
}

int cmdDemo(HostSession& s)
{
    s.OpenDatabase(true);
    s.LoadLibrary();
    auto& out = s.Console();
    out.Print(QStringLiteral("resultado"), QStringLiteral("Biblioteca carregada: ") + s.Library().Path());
    const int empresa = EmpresaAtual();
    out.Print(QStringLiteral("resultado"),
              QStringLiteral("Empresa: %1 - %2").arg(empresa).arg(NomeEmpresa(empresa)));
    out.Print(QStringLiteral("resultado"),
              QStringLiteral("Idioma ativo: %1").arg(DataModule_Library->siLangDispatcher_Main.ActiveLanguage()));
    return 0;
}

}  // namespace

int RunCommand(const Options& options)
{
    try {
        HostSession session(options);
        try {
            if (options.command == QLatin1String("init"))
                return cmdInit(session);
            if (options.command == QLatin1String("demo"))
                return cmdDemo(session);
            throw Error(QStringLiteral("Comando desconhecido ou ainda não disponível: ") + options.command);
        } catch (const Abort&) {
            return 1;
        } catch (const Error& e) {
            session.Console().Message(e.Message() + (e.Detail().isEmpty() ? QString()
                                                                          : QStringLiteral("\n") + e.Detail()),
                                      ui::Icon::Error);
            return 1;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace kovra::host
