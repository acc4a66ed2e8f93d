#include "cheques/C_Relatorio_Recibo.h"

#include <QRegularExpression>
#include <QToolButton>

#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"

namespace kovra::cheques {

namespace {

// A table name as the screen makes its work table: a plain identifier, with its
// schema or not. Anything else never reaches a statement.
bool NomeDeTabela(const QString& nome)
{
    static const QRegularExpression identificador(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)?$"));
    return identificador.match(nome).hasMatch();
}

}  // namespace

TF_Relatorio_Recibo::TF_Relatorio_Recibo(ContextoCheques contexto, QWidget* parent)
    : TF_Print_Form(parent), contexto_(std::move(contexto))
{
    setObjectName(QStringLiteral("F_Relatorio_Recibo"));
    setWindowTitle(QStringLiteral("Impressão de Recibos"));
    const auto evento = [this](QObject* botao) { B_ImprimeClick(botao == B_Visualiza); };
    EventoVisualizaFilho = evento;
    EventoImprimeFilho = evento;
}

void TF_Relatorio_Recibo::B_ImprimeClick(bool visualizar)
{
    // Inside the base's step (a click, or the call below) the guard is up.
    if (!BotaoClicado) {
        if (visualizar)
            B_VisualizaClick();
        else
            B_ImprimeClick();
        return;
    }
    imprimeRecibos(visualizar);
}

void TF_Relatorio_Recibo::imprimeRecibos(bool visualizar)
{
    LinhasRecibo.clear();
    const QList<qint64> movimentos =
        contexto_.movimentosSelecionados ? contexto_.movimentosSelecionados() : QList<qint64>{};
    const std::unique_ptr<TF_Recibo_Cheque> recibo = MontaRecibos(movimentos);
    if (!recibo)
        return;
    LinhasRecibo = recibo->Rows;
    // A selection whose cheques give no receipt (titles of another company or
    // account) makes no empty sheet either.
    if (recibo->Rows.empty())
        return;
    if (visualizar)
        recibo->Visualiza(this);
    else
        recibo->Imprime(this);
}

std::unique_ptr<TF_Recibo_Cheque> TF_Relatorio_Recibo::MontaRecibos(const QList<qint64>& movimentos)
{
    if (movimentos.isEmpty())
        return nullptr;
    auto recibo = std::make_unique<TF_Recibo_Cheque>();
    recibo->DefineMovimentos(movimentos);
    recibo->Q_Recibo.ParamByName(QStringLiteral("empresa")).SetAsInteger(EmpresaAtual());
    recibo->Q_Recibo.ParamByName(QStringLiteral("sequencial_conta_corrente")).SetAsInteger(ContaCorrente(movimentos));
    recibo->Abre();
    return recibo;
}

qint64 TF_Relatorio_Recibo::ContaCorrente(const QList<qint64>& movimentos)
{
    if (movimentos.isEmpty() || !NomeDeTabela(contexto_.tabelaTrabalho))
        return contexto_.contaCorrente;
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT SEQUENCIAL_CONTA_CORRENTE FROM ") + contexto_.tabelaTrabalho);
    q.SQLAdd(QStringLiteral(" WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento"));
    q.ParamByName(QStringLiteral("movimento")).SetAsInteger(movimentos.front());
    q.Open();
    if (q.IsEmpty() || q.Fields(0).IsNull())
        return contexto_.contaCorrente;
    return q.Fields(0).AsInteger();
}

}  // namespace kovra::cheques
