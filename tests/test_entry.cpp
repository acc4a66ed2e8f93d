// The library as a host sees it: loaded with dlopen, exports found by name,
// DBSync adopting the host's connection, the clock check and the error form.
#include <QPlainTextEdit>
#include <QPointer>
#include <dlfcn.h>
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/testdb.h"

#include "db/hostdb.h"
#include "kovrabank/layouts.h"
#include "kovrabank/kovrabank.h"

using namespace kovra;

namespace {

using DBSyncFn = void (*)(void*, void*, void*);

// Loads the built library again for each test and routes its dialogs to the scripted ui_. TearDown
// clears the clock offset and the fixed clock and closes the library's connection before dlclose.
class EntryTest : public test::EmbeddedDbTest {
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not at the
        // first call.
        lib = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW);
        ASSERT_NE(lib, nullptr) << dlerror();
        ui::SetCurrent(&ui_);
    }
    void TearDown() override
    {
        ui::SetCurrent(nullptr);
        hostdb::SetServerClockOffset(0);
        Clock::Reset();
        // DataModule_Library is null after LibExit, hence the check.
        if (DataModule_Library)
            DataModule_Library->Database1.Close();
        dlclose(lib);
        EmbeddedDbTest::TearDown();
    }
    void sync()
    {
        // DBSync takes three pointers; here only the second, a QSqlDatabase*, is passed, and the
        // others are null.
        auto fn = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
        ASSERT_NE(fn, nullptr);
        QSqlDatabase handle = db();
        fn(nullptr, &handle, nullptr);
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    void* lib = nullptr;
    ui::ScriptedInteraction ui_;
};

TEST_F(EntryTest, EveryExportIsFoundByName)
{
    QStringList nomes{QStringLiteral("DBSync"), QStringLiteral("LibExit")};
    // The layouts' routines: every export the registry promises, and no other.
    for (const leiautes::Leiaute& l : leiautes::Todos()) {
        // For each layout, an export must exist only in the direction the layout declares; an
        // undeclared one must not resolve.
        const QStringList exports{l.ExportRemessa(), l.ExportRetorno()};
        const bool tem[] = {l.TemRemessa(), l.TemRetorno()};
        for (int i = 0; i < 2; ++i) {
            if (tem[i])
                nomes << exports[i];
            else
                EXPECT_EQ(dlsym(lib, exports[i].toLatin1().constData()), nullptr) << exports[i].toStdString();
        }
    }
    // DBSync and LibExit plus at least four layout exports.
    EXPECT_GE(nomes.size(), 6);
    // A layout without a return reader still has its remittance export.
    nomes << QStringLiteral("ex_gera_pagamento_eletronico_citibank");
    // The printing routines.
    nomes << QStringLiteral("ex_imprime_boletos_nota_saida_banco_do_brasil")
          << QStringLiteral("ex_imprime_boletos_nota_saida_bradesco")
          << QStringLiteral("ex_imprime_boletos_nota_saida_pradelvia")
          << QStringLiteral("ex_imprime_boletos_nota_saida_real") << QStringLiteral("ex_impressao_boleto_ostrivo")
          << QStringLiteral("ex_impressao_duplicata_grelmorant") << QStringLiteral("ex_impressao_duplicata_dorvalena")
          // The screens.
          << QStringLiteral("ex_impressao_cheque_tarquel") << QStringLiteral("ex_transferencia");
    for (const QString& name : nomes)
        EXPECT_NE(dlsym(lib, name.toLatin1().constData()), nullptr) << name.toStdString();
}

// After sync, Qt's own dialog texts come translated, e.g. Cancel reads Cancelar.
TEST_F(EntryTest, QtOwnTextsArePortugueseOnceTheLibraryIsSynced)
{
    sync();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

TEST_F(EntryTest, DBSyncAdoptsConnectionParametersAndLanguage)
{
    hostdb::WriteSessionParams(db(), {{"SERVER NAME", "ORCL"}, {"LANGUAGE", "2"}, {"DEFAULT COMPANY", "1"}});
    sync();
    db::Database& d = DataModule_Library->Database1;
    EXPECT_TRUE(d.Connected());
    // Params are NAME=VALUE strings in the order they were written.
    EXPECT_EQ(d.Params, QStringList({"SERVER NAME=ORCL", "LANGUAGE=2", "DEFAULT COMPANY=1"}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 2);
    // DBSync removes the session rows it read, so each sync sees only what was written since the
    // last one; the empty sync below depends on this.
    EXPECT_EQ(count("select count(*) from kovra.kovra_session where name like '*BDE*%'"), 0);
    // The library works in the host's session: what it sees is the host's data.
    EXPECT_EQ(EmpresaAtual(), 1);

    // Repeatable; a language that is not a number, or none, gives 1.
    hostdb::WriteSessionParams(db(), {{"LANGUAGE", "x"}});
    sync();
    EXPECT_EQ(d.Params, QStringList({"LANGUAGE=x"}));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 1);

    sync();  // no rows at all
    EXPECT_TRUE(d.Params.isEmpty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 1);
}

// When reading the session table fails, DBSync throws Error and Params keep the previous sync's
// values.
TEST_F(EntryTest, DBSyncFailureKeepsTheParameters)
{
    hostdb::WriteSessionParams(db(), {{"LANGUAGE", "2"}});
    sync();
    exec("drop table kovra.kovra_session");
    auto fn = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    QSqlDatabase handle = db();
    EXPECT_THROW(fn(nullptr, &handle, nullptr), Error);
    EXPECT_EQ(DataModule_Library->Database1.Params, QStringList({"LANGUAGE=2"}));
}

TEST_F(EntryTest, DBSyncClosesTheDatasetsOfTheConnection)
{
    // A query opened on the library's connection is closed by the next sync.
    sync();
    db::Query q;
    q.SQLAdd("select * from kovra_fis.empresa");
    q.Open();
    ASSERT_TRUE(q.Active());
    sync();
    EXPECT_FALSE(q.Active());
}

TEST_F(EntryTest, ServerClockCheckOfModalForms)
{
    sync();
    // The local clock is fixed. An offset of exactly three hours either way still opens the modal
    // form, while one minute more shows the warning instead; in both cases the form is freed.
    Clock::Set(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0)));
    struct Case {
        qint64 offset;
        bool opens;
    };
    const Case cases[] = {{3 * 3600, true},       {3 * 3600 + 60, false}, {-3 * 3600, true},
                          {-3 * 3600 - 60, false}, {0, true}};
    for (const Case& c : cases) {
        hostdb::SetServerClockOffset(c.offset);
        ui_.shown.clear();
        QPointer<QDialog> form = new QDialog();
        form->setWindowTitle("Tela");
        ExibeFormulario(form, true);
        EXPECT_TRUE(form.isNull()) << "freed after a modal show, offset " << c.offset;
        ASSERT_EQ(ui_.shown.size(), 1u);
        if (c.opens) {
            EXPECT_EQ(ui_.shown[0].kind, "form") << c.offset;
        } else {
            EXPECT_EQ(ui_.shown[0].kind, "message") << c.offset;
            EXPECT_EQ(ui_.shown[0].text, "Data/hora do servidor é muito diferente do computador local.");
            EXPECT_EQ(ui_.shown[0].icon, ui::Icon::Warning);
        }
    }

    // Not modal: no check at all, shown and left alive.
    hostdb::SetServerClockOffset(10 * 3600);
    ui_.shown.clear();
    QPointer<QDialog> form = new QDialog();
    ExibeFormulario(form, false);
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, "show");
    delete form;
}

// The message table maps a fragment of the technical text (FK_TITULO) to the text shown. The
// technical text stays in sMensagemTecnica, and the copy action puts both on the clipboard under
// headings.
TEST_F(EntryTest, ErrorFormShowsTheDatabaseTextAndCopiesBoth)
{
    sync();
    exec("insert into kovra.mensagem_erro(ordem, trecho, mensagem) values (1, 'FK_TITULO', 'O título está em uso.')");
    QString memo;
    ui_.onModal = [&](QWidget* w) {
        memo = F_Erro->Memo1->toPlainText();
        EXPECT_EQ(w, F_Erro);
        EXPECT_EQ(w->windowTitle(), "Mensagem");
        return 1;
    };
    HandleException(nullptr, Error("ORA-20999: violação de FK_TITULO"));
    EXPECT_EQ(memo, "O título está em uso.");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-20999: violação de FK_TITULO");

    F_Erro->CopiarInformacoesTecnicas->trigger();
    EXPECT_EQ(ui_.clipboard, "****** Mensagem Exibida ******\nO título está em uso.\n\n"
                             "****** Mensagem Técnica ******\nORA-20999: violação de FK_TITULO\n");

    // An event handler's error goes the same way and never escapes.
    ui_.shown.clear();
    // GuardEvent shows an Error through the error form and swallows Abort without showing
    // anything.
    GuardEvent(nullptr, [] { throw Error("falhou"); });
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, "form");
    GuardEvent(nullptr, [] { throw Abort(); });  // silent
    EXPECT_EQ(ui_.shown.size(), 1u);
}

// A CTB_ONLINE error lists the pending inconsistencies in their own form, then both inconsistency
// tables are emptied.
TEST_F(EntryTest, AccountingPostingErrorListsInconsistenciesThenClears)
{
    sync();
    exec("insert into kovra_fis.inconsistencia_pendente(data, especie, descricao_erro) "
         "values ('2026-12-15', 'NF', 'Conta contábil não informada')");
    int listed = -1;
    QString title;
    ui_.onModal = [&](QWidget* w) {
        title = w->windowTitle();
        if (auto* f = qobject_cast<TF_Inconsistencia_Contabil*>(w))
            listed = f->Q_Inconsistencia->RecordCount();
        return 1;
    };
    HandleException(nullptr, Error("ORA-20000: CTB_ONLINE falha na contabilização"));
    EXPECT_EQ(title, "Inconsistências Contábeis");
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(count("select count(*) from kovra_fis.inconsistencia_contabilizacao"), 0);
    EXPECT_EQ(count("select count(*) from kovra_fis.inconsistencia_pendente"), 0);

    // Nothing recorded: no form at all.
    ui_.shown.clear();
    HandleException(nullptr, Error("CTB_ONLINE"));
    EXPECT_TRUE(ui_.shown.empty());

    // An error while the list is shown: the form is still freed and the recorded
    // inconsistencies still cleared before the error goes on.
    exec("insert into kovra_fis.inconsistencia_pendente(data, especie, descricao_erro) "
         "values ('2026-12-16', 'NF', 'Histórico não informado')");
    QPointer<QWidget> lista;
    ui_.onModal = [&](QWidget* w) -> int {
        lista = w;
        throw Error("falha ao exibir");
    };
    EXPECT_THROW(F_Erro->Translate(nullptr, Error("ORA-20000: CTB_ONLINE")), Error);
    EXPECT_TRUE(lista.isNull());
    EXPECT_EQ(count("select count(*) from kovra_fis.inconsistencia_contabilizacao"), 0);
}

// LibExit frees the library's globals, and the next DBSync creates them again, so the library is
// usable after exit.
TEST_F(EntryTest, LibExitFreesAndDBSyncRecreates)
{
    sync();
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_NE(libExit, nullptr);
    libExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    sync();
    EXPECT_NE(DataModule_Library, nullptr);
    EXPECT_NE(F_Erro, nullptr);
}

}  // namespace

// After sync, at least four top-level dialogs named F_PesquisaGlobal... exist, and LibExit removes
// every one of them.
TEST_F(EntryTest, SearchDialogsExistOnceSyncedAndGoAtLibExit)
{
    sync();
    QStringList titulos;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().startsWith(QStringLiteral("F_PesquisaGlobal")))
            titulos << w->objectName();
    EXPECT_GE(titulos.size(), 4) << titulos.join(QStringLiteral(",")).toStdString();
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    ASSERT_NE(libExit, nullptr);
    libExit();
    int restantes = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        restantes += w->objectName().startsWith(QStringLiteral("F_PesquisaGlobal"));
    EXPECT_EQ(restantes, 0);
}
