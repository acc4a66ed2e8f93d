/*
 * Creates or deletes one bank transfer by driving the library's "transferencias" screen as a user
 * would. The options are checked first into a Pedido, and a bad value is a usage error raised
 * before the database is opened. Then the database is opened, the library is synchronised and the
 * transfer keys are read. RespostasTransferencia is installed to type the detail form and save it,
 * or to answer the delete question yes. The keys are read again afterwards: the new key identifies
 * the created transfer, which is printed with its movements, and a key that is still present means
 * the delete failed.
 */
#include "transferencias_cmd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <memory>

#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"
#include "options.h"
#include "dirige_tela.h"
#include "repasse.h"

namespace kovra::host {

namespace {

const QString kResultado = QStringLiteral("resultado");
// The detail dialog is recognised only by this exact window title, so it must match the screen's
// caption character for character.
const QString kDetalhe = QStringLiteral("Detalhes Transferência");

// Being noreturn lets the validators call it without an else branch; the ErroDeUso it throws ends
// the run with exit code 2.
[[noreturn]] void uso(const QString& texto)
{
    throw ErroDeUso(texto);
}

// "EMPRESA/CONTA" of --origem and --destino.
struct Lado {
    QString empresa;
    QString conta;
};

// Exactly two slash-separated parts are needed: a positive integer company and a non-empty
// account. For example "2/27415" gives {"2","27415"}, while "0/27415", "x/1" and "2/27/415" are
// refused. Both parts are returned trimmed and kept as text.
Lado ladoDa(const QString& texto, const QString& opcao)
{
    const QStringList partes = texto.split(u'/');
    bool ok = false;
    if (partes.size() != 2 || partes[0].trimmed().toInt(&ok) <= 0 || !ok || partes[1].trimmed().isEmpty())
        uso(QStringLiteral("Use %1 EMPRESA/CONTA (como 2/27415 no demo): %2").arg(opcao, texto));
    return {partes[0].trimmed(), partes[1].trimmed()};
}

// "ORIGEM/DESTINO" of --historicos and --especies (either side may be empty).
QPair<QString, QString> parDe(const QString& texto, const QString& opcao)
{
    // An empty option yields two empty strings, so neither side is typed; "10/" gives {"10",""},
    // so only the origin side is filled.
    if (texto.isEmpty())
        return {};
    const QStringList partes = texto.split(u'/');
    if (partes.size() != 2)
        uso(QStringLiteral("Use %1 ORIGEM/DESTINO: %2").arg(opcao, texto));
    return {partes[0].trimmed(), partes[1].trimmed()};
}

// The strings are typed into the form as given; valor and cambio are not parsed here (for example
// "1500,00"), so the screen decides whether they are acceptable.
struct Pedido {
    Lado origem, destino;
    QString data;  // dd/MM/yyyy
    QString valor;
    QPair<QString, QString> historicos, especies;
    QString documento, complemento, nominal, cambio;
};

// The detail filled in and saved on the user's behalf; the screen's own
// messages go to the console. A save the screen refused closes the detail
// without saving.
class RespostasTransferencia : public InteracaoRepassada {
public:
    RespostasTransferencia(ui::Interaction& console, const Pedido* pedido, bool json)
        : InteracaoRepassada(console), pedido_(pedido), json_(json)
    {
    }

    ui::Button Confirm(const QString& text, const QList<ui::Button>& buttons, ui::Icon icon,
                       ui::Button defaultButton) override
    {
        // Only this exact delete question is answered. A throwaway console holding the single
        // reply "sim" answers it and echoes it as an answered question; other questions follow
        // --responder.
        if (text != QStringLiteral("Deseja excluir registro?"))
            return InteracaoRepassada::Confirm(text, buttons, icon, defaultButton);
        ui::ConsoleInteraction sim(json_, {QStringLiteral("sim")});
        return sim.Confirm(text, buttons, icon, defaultButton);
    }

    int ShowModal(QWidget* form) override
    {
        auto* d = qobject_cast<QDialog*>(form);
        // Only the detail dialog is filled, and only when creating (a Pedido was given); every
        // other form, and any form during a delete, goes to the console.
        if (!d || !pedido_ || form->windowTitle() != kDetalhe)
            return InteracaoRepassada::ShowModal(form);
        // The dialog is shown rather than run modally, so control stays here to type into it;
        // pending events are processed before the first field is filled.
        d->show();
        QApplication::processEvents();
        const Pedido& p = *pedido_;
        // Optional fields are typed only when given, so the screen keeps whatever it put there
        // otherwise; companies, accounts and value are always typed.
        if (!p.data.isEmpty())
            digita(d, "DBDateEdit1", p.data);
        digita(d, "DBEdit2", p.origem.empresa);
        digita(d, "DBEdit3", p.origem.conta);
        if (!p.historicos.first.isEmpty())
            digita(d, "DBEdit5", p.historicos.first);
        if (!p.especies.first.isEmpty())
            digita(d, "DBEdit4", p.especies.first);
        if (!p.nominal.isEmpty())
            digita(d, "DBEdit7", p.nominal);
        digita(d, "DBEdit6", p.destino.empresa);
        digita(d, "DBEdit8", p.destino.conta);
        if (!p.historicos.second.isEmpty())
            digita(d, "DBEdit10", p.historicos.second);
        if (!p.especies.second.isEmpty())
            digita(d, "DBEdit9", p.especies.second);
        if (!p.cambio.isEmpty())
            digita(d, "edtCambio", p.cambio);
        if (!p.documento.isEmpty())
            digita(d, "DBEdit1", p.documento);
        digita(d, "DBEdit11", p.valor);
        if (!p.complemento.isEmpty())
            digita(d, "DBEdit12", p.complemento);
        controle<QAbstractButton>(d, "B_Grava")->click();
        // A save the screen accepts closes the dialog, so a dialog still visible after the click
        // means the save was refused.
        gravou_ = !d->isVisible();
        if (!gravou_)
            d->QDialog::done(QDialog::Rejected);  // refused: nothing more is asked
        return gravou_ ? QDialog::Accepted : QDialog::Rejected;
    }

    // This flag is public so cmdTransferencia can read it after the screen is gone; it stays false
    // when no detail dialog was filled.
    bool gravou_ = false;

private:
    const Pedido* pedido_;
    bool json_;
};

// These keys serve as before and after snapshots of the table; a failed query is an Error rather
// than an empty list.
QList<qint64> chaves(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT SEQUENCIAL_TRANSFERENCIA FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA")))
        throw Error(QStringLiteral("Não foi possível ler as transferências."), q.lastError().text());
    QList<qint64> c;
    while (q.next())
        c << q.value(0).toLongLong();
    return c;
}

// The transfer and its movements on the console.
void relata(HostSession& s, qint64 chave)
{
    QSqlQuery t(s.Db());
    t.prepare(QStringLiteral("SELECT DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, VALOR, VALOR_CAMBIO, "
                             "DOCUMENTO, NOMINAL FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = ?"));
    t.addBindValue(chave);
    if (!t.exec() || !t.next())
        throw Error(QStringLiteral("A transferência %1 não está no banco de dados.").arg(chave), t.lastError().text());
    const QVariant dia = t.value(0);
    // When the driver returns the date as text, its first ten characters are read as an ISO
    // yyyy-MM-dd date; otherwise the value is taken as a date.
    const QDate data = dia.typeId() == QMetaType::QString ? QDate::fromString(dia.toString().left(10), Qt::ISODate)
                                                          : dia.toDate();
    // Amounts are printed with two decimals (1500 gives "1500.00"); a null exchange rate becomes
    // an empty field.
    s.Console().PrintFields(kResultado, {{QStringLiteral("transferencia"), chave},
                                         {QStringLiteral("data"), data.toString(QStringLiteral("dd/MM/yyyy"))},
                                         {QStringLiteral("conta_origem"), t.value(1).toLongLong()},
                                         {QStringLiteral("conta_destino"), t.value(2).toLongLong()},
                                         {QStringLiteral("valor"), QString::number(t.value(3).toDouble(), 'f', 2)},
                                         {QStringLiteral("cambio"), t.value(4).isNull() ? QVariant() : t.value(4)},
                                         {QStringLiteral("documento"), t.value(5)},
                                         {QStringLiteral("nominal"), t.value(6)}});
    QSqlQuery m(s.Db());
    m.prepare(QStringLiteral("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, "
                             "CODIGO_ESPECIE_MOVIMENTO, VALOR FROM KOVRA_FIN.MOVIMENTO_BANCARIO "
                             "WHERE SEQUENCIAL_TRANSFERENCIA = ? ORDER BY SEQUENCIAL_MOVIMENTO_BANCARIO"));
    m.addBindValue(chave);
    if (!m.exec())
        throw Error(QStringLiteral("Não foi possível ler os movimentos da transferência %1.").arg(chave),
                    m.lastError().text());
    // Each movement of the transfer is printed on its own line, in key order.
    while (m.next())
        s.Console().PrintFields(QStringLiteral("movimento"),
                                {{QStringLiteral("movimento"), m.value(0).toLongLong()},
                                 {QStringLiteral("conta"), m.value(1).toLongLong()},
                                 {QStringLiteral("empresa"), m.value(2).toInt()},
                                 {QStringLiteral("especie"), m.value(3).toString()},
                                 {QStringLiteral("valor"), QString::number(m.value(4).toDouble(), 'f', 2)}});
}

// The grid's row of a transfer made current, as a click does.
bool tornaAtual(QWidget* tela, qint64 chave)
{
    // The key column is found by its "Chave" header. If no header matches, no row is searched and
    // false is returned.
    auto* grade = controle<QTableView>(tela, "Grid");
    QAbstractItemModel* modelo = grade->model();
    int coluna = -1;
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (modelo->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Chave"))
            coluna = c;
    for (int r = 0; coluna >= 0 && r < modelo->rowCount(); ++r)
        if (modelo->index(r, coluna).data(Qt::EditRole).toLongLong() == chave) {
            // Making the row current stands in for the user's click, so B_Exclui acts on that
            // transfer.
            grade->setCurrentIndex(modelo->index(r, coluna));
            return true;
        }
    return false;
}

}  // namespace

int cmdTransferencia(HostSession& s)
{
    const Options& o = s.Opts();
    const bool exclui = !o.exclui.isEmpty();
    Pedido p;
    qint64 excluir = 0;
    // When --exclui is given it wins: the creation options are not read or checked at all.
    if (exclui) {
        bool ok = false;
        excluir = o.exclui.trimmed().toLongLong(&ok);
        if (!ok || excluir <= 0)
            uso(QStringLiteral("Número inválido em --exclui: %1.").arg(o.exclui));
    } else {
        if (o.origem.isEmpty() || o.destino.isEmpty() || o.valor.isEmpty())
            uso(QStringLiteral("Informe --origem EMPRESA/CONTA, --destino EMPRESA/CONTA e --valor V "
                               "(como --origem 2/27415 --destino 2/27416 --valor 1500,00 no demo)."));
        p.origem = ladoDa(o.origem, QStringLiteral("--origem"));
        p.destino = ladoDa(o.destino, QStringLiteral("--destino"));
        p.valor = o.valor;
        if (!o.data.isEmpty()) {
            const QDate d = QDate::fromString(o.data, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                uso(QStringLiteral("Data inválida em --data: %1 (use AAAA-MM-DD).").arg(o.data));
            p.data = d.toString(QStringLiteral("dd/MM/yyyy"));
        }
        p.historicos = parDe(o.historicos, QStringLiteral("--historicos"));
        p.especies = parDe(o.especies, QStringLiteral("--especies"));
        p.documento = o.documento;
        p.complemento = o.complemento;
        p.nominal = o.nominal;
        p.cambio = o.cambio;
    }
    // A new embedded folder receives the demo data; a server database must already hold the host's
    // tables.
    s.OpenDatabase(true);
    s.LoadLibrary();
    // This snapshot is taken before the screen runs, so a created transfer is the key absent here;
    // a delete target must be present.
    const QList<qint64> antes = chaves(s.Db());
    if (exclui && !antes.contains(excluir))
        throw Error(QStringLiteral("A transferência %1 não existe.").arg(excluir));

    // A null Pedido during a delete makes ShowModal forward every form unchanged.
    RespostasTransferencia respostas(s.Console(), exclui ? nullptr : &p, o.json);
    ui::ScopedInteraction instalada(&respostas);
    std::unique_ptr<QWidget> tela(CriaTela(QStringLiteral("transferencias")));
    tela->show();
    QApplication::processEvents();
    if (exclui) {
        if (!tornaAtual(tela.get(), excluir))
            throw Error(QStringLiteral("A transferência %1 não está na lista da tela.").arg(excluir));
        // The delete confirmation is answered by respostas; success is proven by re-reading the
        // keys, not by trusting the screen.
        controle<QAbstractButton>(tela.get(), "B_Exclui")->click();
        tela->close();
        tela.reset();
        if (chaves(s.Db()).contains(excluir))
            throw Error(QStringLiteral("A transferência %1 não foi excluída.").arg(excluir));
        s.Console().PrintFields(kResultado, {{QStringLiteral("transferencia"), excluir},
                                             {QStringLiteral("excluida"), true}});
        return 0;
    }
    // The new-record button leads to the detail dialog, which reaches ShowModal above through the
    // installed interaction.
    controle<QAbstractButton>(tela.get(), "B_Novo")->click();
    tela->close();
    tela.reset();
    qint64 nova = 0;
    // Any key missing from the earlier snapshot is taken as the new transfer; if several appear,
    // the last one read wins.
    for (qint64 c : chaves(s.Db()))
        if (!antes.contains(c))
            nova = c;
    // Both conditions are needed: the dialog closed on save and a new row actually exists.
    if (!respostas.gravou_ || nova == 0)
        throw Error(QStringLiteral("A transferência não foi gravada."));
    relata(s, nova);
    return 0;
}

}  // namespace kovra::host
