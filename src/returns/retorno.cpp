// The return run shared by every bank reader.
#include "retorno.h"

#include <QHash>
#include <QWidget>
#include <csignal>

#include "kovrabank/bankfile.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "platform/falhas.h"

namespace kovra::retorno {

const QString kRetornoCancelado =
    QStringLiteral("Leitura do retorno cancelada pelo usuário: nenhum item foi listado nem marcado.");

namespace {

// The steps of a return, as the progress shows them.
const QString kConferindo = QStringLiteral("Conferindo o arquivo de retorno");
const QString kLendo = QStringLiteral("Lendo os itens do retorno");
const QString kListando = QStringLiteral("Listando os itens");

// The value in the type the host gave the column: the grid is the host's, and a
// host may declare BANCO as text or as a number. Empty texts are Null, as an
// empty string field is in the host.
QVariant NoTipoDaColuna(const QVariant& valor, db::FieldType tipo)
{
    if (valor.isNull())
        return {};
    const bool texto = valor.typeId() == QMetaType::QString;
    if (texto && valor.toString().isEmpty())
        return {};
    switch (tipo) {
    case db::FieldType::Integer:
        if (texto) {
            bool ok = false;
            const qint64 n = StrToIntDef(valor.toString(), 0, &ok);
            return ok ? QVariant(n) : QVariant();
        }
        return valor.toLongLong();
    case db::FieldType::Float:
        if (texto) {
            bool ok = false;
            const double n = StrToFloatDef(valor.toString(), 0, &ok);
            return ok ? QVariant(n) : QVariant();
        }
        return valor.toDouble();
    case db::FieldType::Date:
        return valor.toDate();
    case db::FieldType::DateTime:
        return valor.typeId() == QMetaType::QDate ? QVariant(valor.toDate().startOfDay()) : valor;
    case db::FieldType::String:
        if (valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime)
            return valor;
        return valor.toString();
    default:
        return valor;
    }
}

void Grava(db::Query& grade, const QString& coluna, const QVariant& valor)
{
    const db::Field campo = grade.FieldByName(coluna);
    campo.SetValue(NoTipoDaColuna(valor, campo.DataType()));
}

void EsvaziaGrade(db::Query& grade)
{
    grade.Close();
    grade.Open();
    // The template row of the host (and anything a host left there).
    while (!grade.IsEmpty()) {
        grade.First();
        grade.Delete();
    }
}

QStringList LeArquivo(const QString& caminho)
{
    if (Trim(caminho).isEmpty())
        throw Error(QStringLiteral("Informe o arquivo de retorno."));
    try {
        return LeitorTexto::LeLinhas(caminho);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de retorno ") + caminho + QLatin1Char('.'),
                    e.Detail());
    }
}

// The row of one matched record, converted before the grid is touched so that a
// conversion error never leaves a half-filled row behind.
struct Linha {
    QList<QPair<QString, QVariant>> colunas;
    void Add(const QString& coluna, const QVariant& valor) { colunas.append({coluna, valor}); }
    // Whether two records of one item say the same (their row numbers aside).
    bool MesmoDesfecho(const Linha& outra) const
    {
        if (colunas.size() != outra.colunas.size())
            return false;
        for (qsizetype i = 0; i < colunas.size(); ++i)
            if (colunas[i].first != QLatin1String("ID") && colunas[i] != outra.colunas[i])
                return false;
        return true;
    }
};
Linha MontaLinha(qint64 id, const Registro& r, const QString& numeroPagamento, const Item& item,
                 const Desfecho& desfecho)
{
    const double valorDocumento = ValorRetorno(r.valorDocumento);
    const double valorPagamento = ValorRetorno(r.valorPagamento);
    const QDate vencimento = DataRetorno(r.dataVencimento);

    Linha l;
    l.Add(QStringLiteral("ID"), id);
    l.Add(QStringLiteral("SITUACAO"), desfecho.situacao);
    l.Add(QStringLiteral("CGC"), r.cgc);
    l.Add(QStringLiteral("FORNECEDOR"), r.fornecedor);
    l.Add(QStringLiteral("BANCO"), r.banco);
    l.Add(QStringLiteral("AGENCIA"), r.agencia);
    l.Add(QStringLiteral("DIGITO_AGENCIA"), r.digitoAgencia);
    l.Add(QStringLiteral("CONTA_CORRENTE"), r.contaCorrente);
    l.Add(QStringLiteral("DIGITO_CONTA_CORRENTE"), r.digitoContaCorrente);
    l.Add(QStringLiteral("CAMPO_TOTAL"), r.campoTotal);
    l.Add(QStringLiteral("NUMERO_PAGAMENTO"), numeroPagamento);
    l.Add(QStringLiteral("VALOR_DOCUMENTO"), valorDocumento);
    l.Add(QStringLiteral("VALOR_PAGAMENTO"), valorPagamento);
    l.Add(QStringLiteral("TIPO_DOCUMENTO"), r.tipoDocumento);
    l.Add(QStringLiteral("FORMA_PAGAMENTO"), r.formaPagamento);
    l.Add(QStringLiteral("DATA_VENCIMENTO"), vencimento.isValid() ? QVariant(vencimento) : QVariant());
    l.Add(QStringLiteral("DATA_PAGAMENTO"),
          desfecho.dataPagamento.isValid() ? QVariant(desfecho.dataPagamento) : QVariant());
    for (int i = 0; i < 5; ++i)
        l.Add(QStringLiteral("IR%1").arg(i + 1), r.ocorrencias.value(i));
    l.Add(QStringLiteral("NUMERO_TITULO"),
          item.sequencialTituloPagar.isNull() ? QVariant() : QVariant(item.sequencialTituloPagar.toString()));
    l.Add(QStringLiteral("TIPO"), r.tipo);
    l.Add(QStringLiteral("CODIGO_BANCO"), r.codigoBanco);
    l.Add(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), item.idTituloPagarModalidade);
    if (!r.processar.isNull())
        l.Add(QStringLiteral("PROCESSAR"), r.processar);
    l.Add(QStringLiteral("AGENDAMENTO"), desfecho.agendamento);
    return l;
}

// The whole file is checked before anything is listed: a grid half made of
// records the file itself shows to be damaged would mark items wrongly.
void ConfereArquivo(LeitorRetorno& leitor, const QStringList& linhas)
{
    const QString nome = leitor.NomeLeiaute();
    const int tamanho = leitor.TamanhoRegistro();
    if (linhas.isEmpty())
        throw RetornoRecusado(QStringLiteral("O arquivo de retorno está vazio: nenhum item foi listado."));
    if (linhas.first().size() != tamanho)
        throw RetornoRecusado(QStringLiteral("O arquivo não é um retorno %1: a linha 1 tem %2 posições, não %3.")
                                  .arg(nome)
                                  .arg(linhas.first().size())
                                  .arg(tamanho));
    leitor.ConfereCabecalho(linhas.first());
    if (linhas.size() < 2)
        throw RetornoRecusado(QStringLiteral("O arquivo de retorno %1 termina no header: falta o trailer do arquivo.")
                                  .arg(nome));

    ui::Interaction& tela = ui::Current();
    const auto recusa = [](int numero, const QString& texto) {
        return RetornoRecusado(
            QStringLiteral("Arquivo de retorno recusado: linha %1, %2 Nenhum item foi listado.").arg(numero).arg(texto));
    };
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        const int numero = int(i) + 1;
        if (linha.size() != tamanho)
            throw recusa(numero, QStringLiteral("o registro tem %1 posições; o leiaute %2 tem %3 (linha cortada, "
                                                "emendada ou com caracteres a mais).")
                                     .arg(linha.size())
                                     .arg(nome)
                                     .arg(tamanho));
        for (qsizetype c = 0; c < linha.size(); ++c)
            if (linha[c].unicode() < 0x20 || linha[c].unicode() == 0x7F)
                throw recusa(numero, QStringLiteral("posição %1: caractere de controle (código %2) dentro do registro.")
                                         .arg(c + 1)
                                         .arg(linha[c].unicode()));
        try {
            leitor.ConfereLinha(linha, i == 0, i == linhas.size() - 1);
        } catch (const CampoInvalido& e) {
            throw recusa(numero, e.Message());
        }
        if (tela.Progress(kConferindo, numero, linhas.size()))
            throw ui::CancelledByUser(kRetornoCancelado);
    }
}

QString Lista(const QList<int>& numeros)
{
    QStringList t;
    for (int n : numeros)
        t << QString::number(n);
    if (t.size() == 1)
        return t.first();
    const QString ultimo = t.takeLast();
    return t.join(QStringLiteral(", ")) + QStringLiteral(" e ") + ultimo;
}

// A record the run read and looked up, kept until the whole file is read.
struct Lido {
    QString chave;  // one item, whatever the record's number looks like
    QString identificacao;
    QList<int> linhas;
    Linha valores;
    bool divergente = false;
    bool idProprio = false;  // the layout numbered the row itself
};

}  // namespace

// --- checks of a line's fields -------------------------------------------------------

void ConfereNumero(const leiautes::CampoLido& campo, const QString& linha)
{
    const QString t = Copy(linha, campo.inicio, campo.tamanho);
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            throw CampoInvalido(campo.campo, QStringLiteral("\"%1\" não é um número.").arg(t));
}

void ConfereData(const leiautes::CampoLido& campo, const QString& linha, const QString& formato)
{
    const QString t = Copy(linha, campo.inicio, campo.tamanho);
    if (Trim(t).isEmpty() || t == QString(t.size(), u'0'))
        return;
    bool digitos = true;
    for (QChar c : t)
        digitos = digitos && c >= u'0' && c <= u'9';
    if (!digitos || !QDate::fromString(t, formato).isValid())
        throw CampoInvalido(campo.campo, QStringLiteral("\"%1\" não é uma data.").arg(t));
}

// --- conversions ---------------------------------------------------------------

QDate DataRetorno(const QString& ddmmaaaa)
{
    const QString t = Trim(ddmmaaaa);
    if (t.size() != 8)
        return {};
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return {};
    // The file's DDMMYYYY read as the text DD/MM/YYYY.
    const QString texto = Copy(t, 1, 2) + QLatin1Char('/') + Copy(t, 3, 2) + QLatin1Char('/') + Copy(t, 5, 4);
    const QDate data = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return data.isValid() ? data : QDate();
}

double ValorRetorno(const QString& centavos)
{
    return double(StrToInt(centavos)) / 100.0;
}

QString CampoTotalConta(const Registro& r)
{
    return r.banco + QLatin1Char('/') + r.agencia + QLatin1Char('-') + r.digitoAgencia + QLatin1Char('/') +
           r.contaCorrente + QLatin1Char('-') + r.digitoContaCorrente;
}

Registro ContaComoNaGrade(const Registro& r, TF_Processar_Retorno* form)
{
    const auto comoGravado = [form](const char* coluna, const QString& texto) {
        const std::optional<db::Field> campo =
            form ? form->Q_Retorno.FindField(QLatin1String(coluna)) : std::optional<db::Field>();
        if (!campo || (campo->DataType() != db::FieldType::Integer && campo->DataType() != db::FieldType::Float))
            return texto;
        bool ok = false;
        const qint64 n = StrToIntDef(texto, 0, &ok);
        return ok ? QString::number(n) : QString();
    };
    Registro gravado = r;
    gravado.banco = comoGravado("BANCO", r.banco);
    gravado.agencia = comoGravado("AGENCIA", r.agencia);
    gravado.digitoAgencia = comoGravado("DIGITO_AGENCIA", r.digitoAgencia);
    gravado.contaCorrente = comoGravado("CONTA_CORRENTE", r.contaCorrente);
    gravado.digitoContaCorrente = comoGravado("DIGITO_CONTA_CORRENTE", r.digitoContaCorrente);
    return gravado;
}

// --- the reader's defaults -------------------------------------------------------

void LeitorRetorno::DefineModo(TF_Processar_Retorno& form, const QStringList& /*linhas*/)
{
    form.ModoAgendamento = 0;
    form.Label8.Caption = QStringLiteral("Confirmação de Pagamentos");
}

namespace {

// The part of the lookup that keeps to batches sent to the file's bank.
QString LoteEnviado(const LeitorRetorno& leitor)
{
    QString sql = QStringLiteral("  join kovra_fin.pagamento_eletronico p on p.sequencial_pagamento = i.sequencial_pagamento ");
    if (leitor.BancoDoArquivo())
        sql += QStringLiteral("  join kovra_fin.conta_corrente c on c.sequencial_conta_corrente = p.sequencial_conta_corrente ");
    return sql;
}

QString CondicaoLote(const LeitorRetorno& leitor)
{
    QString sql = QStringLiteral("   and p.situacao = 'E' ");
    if (leitor.BancoDoArquivo())
        sql += QStringLiteral("   and c.codigo_banco = :banco ");
    return sql;
}

}  // namespace

QString LeitorRetorno::SqlLocalizaItem() const
{
    return QStringLiteral("Select ") + Marcador() +
           QStringLiteral(" i.sequencial_titulo_pagar, i.id_titulo_pagar_modalidade, i.retorno "
                          "  from kovra_fin.item_pagamento_eletronico i ") +
           LoteEnviado(*this) + QStringLiteral(" where i.sequencial_item_pagamento = :sequencial ") +
           CondicaoLote(*this);
}

QString LeitorRetorno::SqlLocalizaTransferencia() const
{
    return QStringLiteral("Select ") + Marcador() +
           QStringLiteral(" i.id_item_pagamento_transf, i.retorno "
                          "  from kovra_fin.item_pagamento_transferencia i ") +
           LoteEnviado(*this) + QStringLiteral(" where i.id_item_pagamento_transf = :sequencial ") +
           CondicaoLote(*this);
}

Busca LeitorRetorno::Localiza(TF_Processar_Retorno& /*form*/, const Registro& r, qint64 sequencial)
{
    const bool transferencia = r.tipo == QLatin1String("T");
    db::Query q;
    q.SQLAdd(transferencia ? SqlLocalizaTransferencia() : SqlLocalizaItem());
    q.ParamByName(QStringLiteral("sequencial")).SetAsInteger(sequencial);
    if (const std::optional<int> banco = BancoDoArquivo())
        q.ParamByName(QStringLiteral("banco")).SetAsInteger(*banco);
    q.Open();
    Busca b;
    if (q.IsEmpty())
        return b;
    b.estado = Trim(q.FieldByName(QStringLiteral("retorno")).AsString()) == QLatin1String("O") ? Busca::Confirmado
                                                                                               : Busca::Aberto;
    if (transferencia) {
        // A transfer pays no title.
        b.item.idTituloPagarModalidade = 0;
    } else {
        b.item.sequencialTituloPagar = q.FieldByName(QStringLiteral("sequencial_titulo_pagar")).Value();
        b.item.idTituloPagarModalidade = q.FieldByName(QStringLiteral("id_titulo_pagar_modalidade")).Value();
    }
    return b;
}

// --- the run -----------------------------------------------------------------------

namespace {

void Recusa(TF_Processar_Retorno& form, const QString& texto)
{
    EsvaziaGrade(form.Q_Retorno);
    ui::Current().Message(texto, ui::Icon::Warning);
    throw Abort();
}

}  // namespace

void ExecutaRetorno(TF_Processar_Retorno& form, LeitorRetorno& leitor)
{
    // Only a finished run enables processing: a run that stops halfway must not
    // leave the button of an earlier run armed over a partial grid.
    form.b_processa.Enabled = false;

    db::Query& grade = form.Q_Retorno;
    EsvaziaGrade(grade);

    // Long work the user may stop at any line or row: the grid then stays empty,
    // so nothing can be processed (nor marked) from a part of the file.
    ui::Interaction& tela = ui::Current();
    ui::LongTask tarefa(QStringLiteral("Leitura do arquivo de retorno"));
    const QStringList linhas = LeArquivo(form.Edit2.Text);
    const int n = int(linhas.size());
    if (form.Window)
        form.Window->update();

    std::vector<Lido> lidos;
    QHash<QString, qsizetype> porChave;
    QStringList avisos;
    try {
        ConfereArquivo(leitor, linhas);
        leitor.DefineModo(form, linhas);

        // The last line is the trailer, checked above.
        for (int i = 0; i < n - 1; ++i) {
            const QString& linha = linhas[i];
            const int numero = i + 1;
            // A Ctrl-C at the first line, for the tests of a real process.
            if (numero == 1 && falhas::Ativa("interromper-ao-ler"))
                std::raise(SIGINT);
            if (tela.Progress(kLendo, numero, n - 1))
                throw ui::CancelledByUser(kRetornoCancelado);
            leitor.Observa(linha);
            if (!leitor.Detalhe(linha))
                continue;

            const Registro r = leitor.Le(linha);
            const QString identificacao = r.identificacao.isEmpty() ? Trim(r.nossoNumero) : r.identificacao;
            const QString numeroPagamento = SomenteNumeros(r.nossoNumero);
            bool numerico = false;
            const qint64 sequencial = StrToIntDef(numeroPagamento, 0, &numerico);
            if (!numerico || sequencial <= 0 || !leitor.ItemDaTabela(r)) {
                avisos << QStringLiteral("Linha %1: o número de pagamento \"%2\" não identifica um item.")
                              .arg(numero)
                              .arg(identificacao);
                continue;
            }

            const Busca busca = leitor.Localiza(form, r, sequencial);
            if (busca.estado == Busca::ForaDoLote) {
                const std::optional<int> banco = leitor.BancoDoArquivo();
                avisos << QStringLiteral("Linha %1: o item %2 não pertence a um lote enviado%3.")
                              .arg(numero)
                              .arg(identificacao)
                              .arg(banco ? QStringLiteral(" ao banco %1").arg(*banco, 3, 10, QLatin1Char('0'))
                                         : QString());
                continue;
            }
            if (busca.estado == Busca::Confirmado) {
                avisos << QStringLiteral("Linha %1: o item %2 já foi confirmado em um retorno anterior.")
                              .arg(numero)
                              .arg(identificacao);
                continue;
            }

            Linha valores = MontaLinha(0, r, numeroPagamento, busca.item, leitor.Resultado(r));
            const QString chave = (r.tipo == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("D")) +
                                  QString::number(sequencial);
            const auto repetido = porChave.constFind(chave);
            if (repetido != porChave.constEnd()) {
                Lido& primeiro = lidos[size_t(*repetido)];
                primeiro.linhas << numero;
                primeiro.divergente = primeiro.divergente || !primeiro.valores.MesmoDesfecho(valores);
                continue;
            }
            if (r.id)
                valores.colunas[0].second = *r.id;
            porChave.insert(chave, qsizetype(lidos.size()));
            lidos.push_back({chave, identificacao, {numero}, std::move(valores), false, r.id.has_value()});
        }
    } catch (const RetornoRecusado& e) {
        Recusa(form, e.Message());
    }

    // An item twice in one file is listed once; two records that disagree on it
    // leave it out, as neither can be trusted over the other.
    for (const Lido& l : lidos) {
        if (l.linhas.size() < 2)
            continue;
        avisos << (l.divergente ? QStringLiteral("O item %1 aparece nas linhas %2 com resultados diferentes: não "
                                                 "foi listado.")
                                : QStringLiteral("O item %1 aparece nas linhas %2: listado uma vez."))
                      .arg(l.identificacao, Lista(l.linhas));
    }

    try {
        qint64 listadas = 0;
        qint64 vistos = 0;
        const qint64 total = qint64(lidos.size());
        for (Lido& l : lidos) {
            if (tela.Progress(kListando, ++vistos, total))
                throw ui::CancelledByUser(kRetornoCancelado);
            if (l.divergente)
                continue;
            // The row number: the layout's own, else its place among the rows.
            ++listadas;
            if (!l.idProprio)
                l.valores.colunas[0].second = listadas;
            grade.Append();
            for (const auto& [coluna, valor] : l.valores.colunas)
                Grava(grade, coluna, valor);
            grade.Post();
        }
    } catch (...) {
        // Nothing half-listed: the grid is the whole file or nothing.
        grade.Cancel();
        EsvaziaGrade(grade);
        throw;
    }

    tarefa.End();
    grade.First();
    form.b_processa.Enabled = leitor.HabilitaProcessa(form);
    if (!avisos.isEmpty())
        ui::Current().Message(QStringLiteral("Registros do arquivo de retorno que não foram listados ou que se "
                                             "repetem:\n") +
                                  avisos.join(QLatin1Char('\n')),
                              ui::Icon::Warning);
}

}  // namespace kovra::retorno
