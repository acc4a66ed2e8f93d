// A host of kovrabank in a few lines: its own database, the library loaded by
// name, the SDK check, DBSync and one export (the Itaú return reader).
// Usage: host_minimo RETURN_FILE [SDK_NUMBER]
#include <QCoreApplication>
#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

#include <kovrabank/kovrabank.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLibrary kovrabank(QStringLiteral(KOVRABANK_ARQUIVO));
    if (argc < 2 || !kovrabank.load())
        return std::fprintf(stderr, "%s\n", qPrintable(kovrabank.errorString())), 2;

    // The SDK these headers belong to (a second argument plays a host of another one).
    const int sdk = argc > 2 ? std::atoi(argv[2]) : KOVRABANK_SDK_VERSION;
    auto confere = reinterpret_cast<kovra::ExportaConfereSdk>(kovrabank.resolve("kovra_confere_sdk"));
    if (const char* recusa = confere(sdk))
        return std::fprintf(stderr, "%s\n", recusa), 1;

    // The host's connection, with the session table DBSync takes its parameters from.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("host"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery sql(db);
    sql.exec(QStringLiteral("attach database ':memory:' as kovra"));
    sql.exec(QStringLiteral("create table kovra.kovra_session (name text, n_value integer, c_value text)"));
    sql.exec(QStringLiteral("insert into kovra.kovra_session values ('*BDE*LANGUAGE', 1, '1')"));

    kovra::TF_Processar_Retorno retorno;
    retorno.Edit2.Text = QString::fromLocal8Bit(argv[1]);
    retorno.Q_Retorno.AddFieldDef(QStringLiteral("NUMERO_PAGAMENTO"));  // the result grid: the host's columns
    kovra::TF_Processar_Retorno* formulario = &retorno;
    try {
        using DBSync = void (*)(void*, void*, void*);
        reinterpret_cast<DBSync>(kovrabank.resolve("DBSync"))(nullptr, &db, nullptr);
        reinterpret_cast<kovra::ExportaRetorno>(kovrabank.resolve("ex_processar_retorno_itau"))(&formulario);
    } catch (const std::exception& e) {  // a kovra::Error: its Portuguese text
        return std::fprintf(stderr, "%s\n", e.what()), 1;
    }
    std::printf("kovrabank %s (SDK %d): retorno lido, processamento %s.\n", kovra_versao(), kovra_sdk_versao(),
                retorno.b_processa.Enabled ? "liberado" : "bloqueado");
    return 0;
}
