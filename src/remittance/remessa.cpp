// The shared remittance run and its final check of the written file.
#include "remessa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/error.h"
#include "kovrabank/layouts.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "platform/falhas.h"
#include "relatorio_log_remessa.h"

namespace kovra::remessa {

ArquivoTexto ArquivoRemessa;
double QuantidadeTitulos = 0;
bool ErroRemessa = false;

const QString kEnvioCancelado = QStringLiteral(
    "Envio cancelado pelo usuário: nenhum arquivo foi gravado e o pagamento não foi marcado como enviado.");

namespace {

// The steps of a send, as the progress shows them.
const QString kValidando = QStringLiteral("Validando itens");
const QString kGravando = QStringLiteral("Gravando itens no arquivo");
const QString kConferindo = QStringLiteral("Conferindo o arquivo gravado");
const QString kMarcando = QStringLiteral("Marcando o pagamento como enviado");

[[noreturn]] void cancelado()
{
    ErroRemessa = true;
    throw ui::CancelledByUser(kEnvioCancelado);
}

// What this run logged, so that a row deleted meanwhile still blocks the file.
struct LinhaLog {
    QString mensagem;
    QVariant fornecedor;
    QVariant titulo;
};
QList<LinhaLog> LogDoRun;

}  // namespace

void GravaLogRemessa(const QString& mensagem, const QVariant& codigoFornecedor,
                     const QVariant& sequencialTitulo)
{
    db::Query q;
    q.SQLAdd(QStringLiteral("Begin "));
    q.SQLAdd(QStringLiteral("INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) "));
    q.SQLAdd(QStringLiteral(" VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM); "));
    q.SQLAdd(QStringLiteral(" COMMIT; "));
    q.SQLAdd(QStringLiteral("End; "));
    q.ParamByName(QStringLiteral("sequencial")).SetValue(sequencialTitulo);
    q.ParamByName(QStringLiteral("codigo")).SetValue(codigoFornecedor);
    q.ParamByName(QStringLiteral("mensagem")).SetAsString(mensagem);
    q.ExecSQL();
    LogDoRun.append({mensagem, codigoFornecedor, sequencialTitulo});
}

void Contexto::Log(const QString& mensagem) const
{
    db::Query& arq = form.Q_Arquivo;
    GravaLogRemessa(mensagem, arq.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value(),
                    arq.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
}

void Contexto::ItemGravado()
{
    ++gravados;
    // A Ctrl-C while the first item is written, for the tests of a real process.
    if (gravados == 1 && falhas::Ativa("interromper-ao-gravar"))
        std::raise(SIGINT);
    if (ui::Current().Progress(kGravando, gravados, totalItens))
        cancelado();
}

double GeradorBanco::ValorTotalPagamento(Contexto& ctx) const
{
    if (ctx.form.Q_Arquivo.IsEmpty())
        return 0;
    return ctx.form.Q_Arquivo.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat();
}

void GeradorBanco::ValidaModalidade(Contexto& ctx) const
{
    if (Trim(ctx.form.Q_Arquivo.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString()).isEmpty())
        ctx.Log(QStringLiteral("Modalidade de pagamento inválida ou não preenchida!"));
}

// --- the final check ------------------------------------------------------------------

namespace {

const QString kLinhasFaltando = QStringLiteral("Faltando linhas no arquivo, tente gerá-lo novamente!");
const QString kSemTrailler = QStringLiteral(
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!");
const QString kHeaderArquivo = QStringLiteral("Problemas com o Header do arquivo, tente gerá-lo novamente!");

// Characters `inicio`..`inicio+tamanho-1` (1-based) read as an integer. A short
// line or a non-digit gives nothing: the comparison then fails.
std::optional<qint64> numero(const QString& linha, int inicio, int tamanho)
{
    bool ok = false;
    const qint64 v = StrToIntDef(Copy(linha, inicio, tamanho), 0, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool igual(const QString& linha, int inicio, int tamanho, qint64 esperado)
{
    const auto v = numero(linha, inicio, tamanho);
    return v && *v == esperado;
}

void aviso(const QString& texto)
{
    ErroRemessa = true;
    ui::Current().Message(texto, ui::Icon::Information);
}

QString leiauteDe(TF_Enviar_Pagamento_Banco& form)
{
    return Trim(form.Q_Pagamento.FieldByName(QStringLiteral("LEIAUTE_PAGFOR")).AsString());
}

}  // namespace

int TamanhoEsperadoLinha(const leiautes::Conferencia& conferencia, const QString& linha)
{
    if (conferencia.estrutura != leiautes::Conferencia::Estrutura::PayTrl)
        return conferencia.tamanho;
    if (linha.startsWith(QLatin1String("PAY")))
        return conferencia.tamanho;
    if (linha.startsWith(QLatin1String("TRL")))
        return 100;
    return -1;
}

int TamanhoEsperadoLinha(int codigoBanco, const QString& leiaute, const QString& linha)
{
    return TamanhoEsperadoLinha(leiautes::ConferenciaPara(codigoBanco, leiaute), linha);
}

void VerificaArquivoRemessa(TF_Enviar_Pagamento_Banco& form, TGeradorRemessa& gerador,
                            const QString& caminho, const GeradorBanco* leiaute)
{
    using Estrutura = leiautes::Conferencia::Estrutura;
    using Quantidade = leiautes::Conferencia::Quantidade;
    const int banco = int(form.Q_Pagamento.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger());
    const leiautes::Conferencia c = leiautes::ConferenciaPara(banco, leiauteDe(form));
    // Decoded line by line: a large file is held once, as its bytes.
    const LinhasArquivo linhas(caminho);
    const int n = linhas.size();

    // 1. Record length: the first line that differs is reported.
    ui::Interaction& tela = ui::Current();
    for (int i = 0; i < n; ++i) {
        tela.Progress(kConferindo, i + 1, n);  // the run asks for a cancel once the check is done
        const QString linha = linhas.at(i);
        const int esperado = TamanhoEsperadoLinha(c, linha);
        if (esperado < 0)
            continue;
        if (linha.size() != esperado) {
            const QString item = leiaute ? leiaute->ItemDaLinha(linha) : QString();
            const QString qual = item.isEmpty() ? QString()
                                                : QStringLiteral("\nItem %1: a linha tem %2 posições, esperadas %3.")
                                                      .arg(item)
                                                      .arg(linha.size())
                                                      .arg(esperado);
            aviso(QStringLiteral("Arquivo com erro na linha %1 (Tamanho inválido).").arg(i + 1) + qual +
                  QStringLiteral("\n") + QStringLiteral("Tente gerá-lo novamente!"));
            break;
        }
    }

    const QString primeira = n > 0 ? linhas.at(0) : QString();
    const QString segunda = n > 1 ? linhas.at(1) : QString();
    const QString ultima = n > 0 ? linhas.at(n - 1) : QString();
    // Sequential records carry their line number in the last six positions.
    const int sequencia = c.tamanho - 5;

    // 2. Header: a failure ends the check.
    switch (c.estrutura) {
    case Estrutura::ComLotes:
        if (!(igual(primeira, 1, 3, banco) && igual(primeira, 8, 1, 0))) {
            aviso(kHeaderArquivo);
            return;
        }
        if (!(igual(segunda, 1, 3, banco) && igual(segunda, 8, 1, 1))) {
            aviso(QStringLiteral("Problemas com o Header do Lote, tente gerá-lo novamente!"));
            return;
        }
        break;
    case Estrutura::Sequencial:
        if (!(igual(primeira, 1, 1, 0) && igual(primeira, sequencia, 6, 1))) {
            aviso(c.headerComLinha
                      ? QStringLiteral("Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!")
                      : kHeaderArquivo);
            return;
        }
        break;
    default:
        break;
    }

    // 3. Trailer: at most one fault.
    const QString trailler =
        c.trailerSemRegistro
            ? kSemTrailler
            : QStringLiteral("Problemas com o registro Trailler(linha %1)! Tente gerá-lo novamente!").arg(n);
    switch (c.estrutura) {
    case Estrutura::ComLotes:
        if (!igual(ultima, 8, 1, 9))
            aviso(trailler);
        break;
    case Estrutura::Sequencial:
        if (!igual(ultima, 1, 1, 9))
            aviso(trailler);
        else if (!igual(ultima, sequencia, 6, n))
            aviso(kLinhasFaltando);
        break;
    case Estrutura::PayTrl: {
        // The trailer carries the count of the "PAY" records (4-18, again at
        // 49-63; the file has no header) and the sum of the amounts they pay
        // (19-33, each at 76-90). Other lines are not records of the file, as in
        // the length check.
        if (!ultima.startsWith(QLatin1String("TRL"))) {
            aviso(trailler);
            break;
        }
        int pagamentos = 0;
        qint64 soma = 0;
        bool somaLida = true;
        for (int i = 0; i + 1 < n; ++i) {
            const QString linha = linhas.at(i);
            if (!linha.startsWith(QLatin1String("PAY")))
                continue;
            ++pagamentos;
            const auto valor = numero(linha, 76, 15);
            somaLida = somaLida && valor.has_value();
            soma += valor.value_or(0);
        }
        if (!igual(ultima, 4, 15, pagamentos) || !igual(ultima, 49, 15, pagamentos))
            aviso(kLinhasFaltando);
        else if (!somaLida || !igual(ultima, 19, 15, soma))
            aviso(QStringLiteral("O valor total do registro TRL não confere com a soma dos registros PAY, "
                                 "tente gerá-lo novamente!"));
        break;
    }
    default:
        break;
    }

    // 4. Quantity.
    bool quantidadeErrada = false;
    switch (c.quantidade) {
    case Quantidade::ArquivoMenosControle:
        quantidadeErrada = gerador.QuantidadeRegistrosArquivo - gerador.QuantidadeRegistrosControle !=
                           QuantidadeTitulos;
        break;
    case Quantidade::LinhasMenosDois:
        quantidadeErrada = double(n - 2) != QuantidadeTitulos;
        break;
    case Quantidade::ArquivoMaisControle:
        quantidadeErrada = gerador.QuantidadeRegistrosArquivo + gerador.QuantidadeRegistrosControle !=
                           QuantidadeTitulos;
        break;
    case Quantidade::Nenhuma:
        break;
    }
    if (quantidadeErrada) {
        aviso(QStringLiteral("A quantidade de ") + c.itens +
              QStringLiteral(" que deveriam ser enviados ao banco,") + QStringLiteral("\n") +
              QStringLiteral("não confere com a quantidade gerada!"));
    }

    // 5. Amount, compared as the two-decimal texts.
    if (FormatFloat(QStringLiteral("0.00"), gerador.ValorTotalGerado) !=
        FormatFloat(QStringLiteral("0.00"), gerador.ValorTotalPagamento)) {
        aviso(QStringLiteral("O Valor Total a Pagar não confere com a soma ") + QStringLiteral("\n") +
              QStringLiteral("dos valores de pagamento de cada título!"));
    }
}

// --- the run ---------------------------------------------------------------------------

namespace {

// A statement of the run, with the generator's marker after its first keyword.
QString marcado(const QString& palavra, const GeradorBanco& banco, const QString& resto)
{
    return palavra + QLatin1Char(' ') + banco.Marcador() + QLatin1Char(' ') + resto;
}

void recarregaItens(TF_Enviar_Pagamento_Banco& form)
{
    db::Query& arq = form.Q_Arquivo;
    arq.Close();
    arq.SetSQL(form.sSQLArquivo);
    arq.ParamByName(QStringLiteral("sequencial_pagamento"))
        .SetValue(form.Q_Pagamento.FieldByName(QStringLiteral("sequencial_pagamento")).Value());
    arq.ParamByName(QStringLiteral("data_pagamento"))
        .SetValue(form.Q_Pagamento.FieldByName(QStringLiteral("data_pagamento")).Value());
    arq.Open();
}

bool validarCnpjCpfLigado(const QVariant& valor)
{
    bool ok = false;
    const double v = StrToFloatDef(Trim(valor.toString()), 0, &ok);
    return ok && v == 1;
}

// "D105": the item as the file and the return name it.
QString nomeDoItem(db::Query& arq)
{
    return Trim(arq.FieldByName(QStringLiteral("TIPO")).AsString()) +
           Trim(arq.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PAGAMENTO")).AsString());
}

// Messages for the texts of the current row that the bank file cannot carry: the
// file is Windows-1252, and a character it lacks would be written as "?".
QStringList textosForaDoArquivo(db::Query& q, const QString& onde)
{
    QStringList m;
    if (!q.Active() || q.IsEmpty())
        return m;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const db::Field f = q.Fields(i);
        if (f.IsNull() || f.Value().typeId() != QMetaType::QString)
            continue;
        const QStringList fora = ForaDoCp1252(NormalizaTexto(f.AsString()));
        if (fora.isEmpty())
            continue;
        QStringList codigos;
        for (const QString& c : fora)
            codigos << QStringLiteral("\"%1\" (U+%2)").arg(c).arg(c.toUcs4().value(0), 4, 16, QLatin1Char('0')).toUpper();
        m << onde + QStringLiteral(": o campo ") + f.FieldName().toUpper() + QStringLiteral(" tem ") +
                 codigos.join(QStringLiteral(", ")) +
                 QStringLiteral(", que o arquivo do banco não comporta. Corrija o cadastro!");
    }
    return m;
}

// The batch's and the account's texts, once per run.
void textosDoLote(TF_Enviar_Pagamento_Banco& form)
{
    const QStringList m = textosForaDoArquivo(form.Q_Pagamento, QStringLiteral("Pagamento")) +
                          textosForaDoArquivo(form.Q_Parametro, QStringLiteral("Conta pagadora"));
    for (const QString& mensagem : m)
        GravaLogRemessa(mensagem, QVariant(), QVariant());
}

void checagensComuns(Contexto& ctx, GeradorBanco& banco)
{
    db::Query& arq = ctx.form.Q_Arquivo;
    const QString item = nomeDoItem(arq);

    // Amounts the file can carry: positive and within the layout's fields. (A
    // negative or absurd amount would only show later as a wrong line length.)
    const double valor = arq.FieldByName(QStringLiteral("VALOR_BRUTO")).AsFloat();
    if (!(valor > 0))
        ctx.Log(QStringLiteral("Item %1: o valor (%2) deve ser maior que zero!")
                    .arg(item, FormatFloat(QStringLiteral("###,###,##0.00"), valor)));
    else if (valor >= double(banco.CentavosMaximos()) / 100.0 + 0.005)
        ctx.Log(QStringLiteral("Item %1: o valor (%2) passa do maior valor que o leiaute do banco comporta (%3)!")
                    .arg(item, FormatFloat(QStringLiteral("###,###,##0.00"), valor),
                         FormatFloat(QStringLiteral("###,###,##0.00"), double(banco.CentavosMaximos()) / 100.0)));
    for (const QString& mensagem : textosForaDoArquivo(arq, QStringLiteral("Item ") + item))
        ctx.Log(mensagem);

    const bool titulo = Trim(arq.FieldByName(QStringLiteral("TIPO")).AsString()) == QLatin1String("D");

    if (titulo) {
        db::Query q;
        q.SQLAdd(marcado(QStringLiteral("SELECT"), banco,
                         QStringLiteral("sequencial_titulo_pagar, codigo_fornecedor from kovra_fin.Titulo_Pagar ")) +
                 QStringLiteral("  where sequencial_titulo_pagar = :sequencial") +
                 QStringLiteral("    and data_baixa is not null"));
        q.ParamByName(QStringLiteral("sequencial"))
            .SetValue(arq.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).Value());
        q.Open();
        if (!q.IsEmpty())
            GravaLogRemessa(QStringLiteral("Título já está liquidado!"),
                            q.FieldByName(QStringLiteral("codigo_fornecedor")).Value(),
                            q.FieldByName(QStringLiteral("sequencial_titulo_pagar")).Value());
        q.Close();
    }

    if (titulo && banco.ValidaCnpjCpf() && validarCnpjCpfLigado(ctx.validarCnpjCpf)) {
        db::Query q;
        q.SQLAdd(marcado(QStringLiteral("SELECT"), banco, QStringLiteral("TIPO_PESSOA FROM KOVRA_MAT.FORNECEDOR ")) +
                 QStringLiteral(" WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"));
        q.ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))
            .SetValue(arq.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
        q.Open();
        const bool pessoaFisica =
            !q.IsEmpty() && Trim(q.FieldByName(QStringLiteral("TIPO_PESSOA")).AsString()) == QLatin1String("F");
        q.Close();
        const QString cgc = arq.FieldByName(QStringLiteral("CGC_FORNECEDOR")).AsString();
        if (pessoaFisica) {
            if (!ctx.gerador.ValidadorCPF.Valida(cgc))
                ctx.Log(QStringLiteral("CPF ") + cgc + QStringLiteral(" está inválido!"));
        } else if (!ctx.gerador.ValidadorCNPJ.Valida(cgc)) {
            ctx.Log(QStringLiteral("CNPJ ") + cgc + QStringLiteral(" está inválido!"));
        }
    }

    banco.ValidaModalidade(ctx);
}

void mostraLog(TF_Enviar_Pagamento_Banco& form)
{
    db::Query& pag = form.Q_Pagamento;
    TF_Relatorio_Log_Remessa_Pagfor relatorio(form.Window);
    relatorio.QRLabel2.Caption =
        QStringLiteral("Empresa: ") + pag.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).AsString();
    relatorio.QRLabel3.Caption =
        QStringLiteral("Data Pagamento: ") + pag.FieldByName(QStringLiteral("Data_Pagamento")).AsString();
    relatorio.QRLabel11.Caption =
        QStringLiteral("Número Pagamento: ") + pag.FieldByName(QStringLiteral("Sequencial_Pagamento")).AsString();
    relatorio.Q_Relatorio.Close();
    relatorio.Q_Relatorio.Open();
    relatorio.Preview();
}

// The file that is really written: on a case-sensitive file system only the
// file's own name is upper-cased, never the folders above it.
QString caminhoMaiusculo(const QString& caminho)
{
    const int barra = int(std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\'))));
    return caminho.left(barra + 1) + caminho.mid(barra + 1).toUpper();
}

// A hidden name beside the bank file, never an existing one (a killed run may
// have left one behind): ".PG080500.REM.parcial-<processo>[-n]".
QString criaTemporario(const QString& caminho)
{
    const QFileInfo destino(caminho);
    const QString base = destino.absolutePath() + QStringLiteral("/.") + destino.fileName() +
                         QStringLiteral(".parcial-") + QString::number(QCoreApplication::applicationPid());
    for (int n = 0;; ++n) {
        const QString nome = n == 0 ? base : base + QLatin1Char('-') + QString::number(n);
        if (ExisteEntrada(nome) && n < 100)
            continue;
        ArquivoRemessa.CriaNovo(nome);  // n = 100: its error names the folder's trouble
        return nome;
    }
}

void descarta(const QString& temporario)
{
    ArquivoRemessa.Close();
    QFile::remove(temporario);
}

// The closing update failed after the file took its name: it must not stay there,
// where an upload would send a batch the books do not know as sent. The message.
QString afastaArquivo(const QString& caminho, const Error& erro)
{
    const QString afastado = caminho + QStringLiteral(".nao-enviado");
    QString onde;
    try {
        if (ExisteEntrada(afastado))
            QFile::remove(afastado);
        if (!RenomeiaSemSubstituir(caminho, afastado))
            throw Error(QString(), QStringLiteral("o nome ") + afastado + QStringLiteral(" está em uso"));
        SincronizaPasta(QFileInfo(caminho).absolutePath());
        onde = QStringLiteral("O arquivo foi renomeado para ") + afastado + QStringLiteral(" e não deve ser enviado ao banco.");
    } catch (const Error& e) {
        onde = QStringLiteral("ATENÇÃO: não foi possível renomear o arquivo (") + e.Detail() +
               QStringLiteral("); apague-o antes que seja enviado ao banco.");
    }
    return QStringLiteral("O arquivo ") + caminho +
           QStringLiteral(" foi gravado, mas o pagamento não pôde ser marcado como enviado: ") + erro.Message() +
           QLatin1Char('\n') + onde + QStringLiteral("\nTente gerá-lo novamente!");
}

QString nomeSemExtensao(const QString& caminho);

// The file's name is taken: says so and asks for another. False when cancelled.
bool outroNome(Contexto& ctx, TGeradorRemessa& gerador)
{
    ui::Current().Message(QStringLiteral("O arquivo ") + ctx.caminho +
                              QStringLiteral(" já existe no diretório! Por favor, digite outro nome!"),
                          ui::Icon::Warning);
    gerador.SaveDialog.FileName = ctx.caminho;
    if (!gerador.SaveDialog.Execute())
        return false;
    ctx.caminho = gerador.SaveDialog.FileName;
    ctx.nomePuro = nomeSemExtensao(ctx.caminho);
    return true;
}

// Asks before sending again a batch the database already knows as sent.
void confirmaReenvio(TF_Enviar_Pagamento_Banco& form, const GeradorBanco& banco)
{
    const QVariant lote = form.Q_Pagamento.FieldByName(QStringLiteral("sequencial_pagamento")).Value();
    db::Query q;
    q.SQLAdd(marcado(QStringLiteral("SELECT"), banco, QStringLiteral("SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO ")));
    q.SQLAdd(QStringLiteral(" WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"));
    q.ParamByName(QStringLiteral("sequencial_pagamento")).SetValue(lote);
    q.Open();
    if (q.IsEmpty() || Trim(q.FieldByName(QStringLiteral("SITUACAO")).AsString()) != QLatin1String("E"))
        return;
    const QString arquivo = Trim(q.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());
    const ui::Button resposta = ui::Current().Confirm(
        QStringLiteral("O pagamento ") + lote.toString() + QStringLiteral(" já foi enviado ao banco no arquivo ") +
            (arquivo.isEmpty() ? QStringLiteral("(sem nome)") : arquivo) +
            QStringLiteral(". Gerar um novo arquivo para enviá-lo novamente?"),
        {ui::Button::Yes, ui::Button::No}, ui::Icon::Warning, ui::Button::No);
    if (resposta != ui::Button::Yes)
        throw Abort();
}

QString nomeSemExtensao(const QString& caminho)
{
    return QFileInfo(caminho).completeBaseName();
}

db::Database& banco_de_dados(db::Query& q)
{
    return *q.ResolveDatabase();
}

// The three closing updates, all or none: a failure halfway must not leave the
// batch named but not marked as sent (or the counter moved for nothing).
void marcaEnviado(Contexto& ctx, GeradorBanco& banco)
{
    db::Query contador;
    QString sqlContador = marcado(QStringLiteral("UPDATE"), banco, QStringLiteral("KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ")) +
                          QStringLiteral("   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 ");
    if (banco.IncrementaSomenteContaDoLote())
        sqlContador += QStringLiteral(" WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL");
    contador.SQLAdd(sqlContador);
    if (banco.IncrementaSomenteContaDoLote()) {
        contador.ParamByName(QStringLiteral("SEQUENCIAL"))
            .SetValue(ctx.form.Q_Pagamento.FieldByName(QStringLiteral("sequencial_conta_corrente")).Value());
    }

    const QVariant lote = ctx.form.Q_Pagamento.FieldByName(QStringLiteral("sequencial_pagamento")).Value();
    db::Query nome;
    nome.SQLAdd(marcado(QStringLiteral("UPDATE"), banco, QStringLiteral("KOVRA_FIN.PAGAMENTO_ELETRONICO ")) +
                QStringLiteral("   SET NOME_ARQUIVO = :nome_arquivo_puro ") +
                QStringLiteral("WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento "));
    nome.ParamByName(QStringLiteral("nome_arquivo_puro")).SetAsString(ctx.nomePuro);
    nome.ParamByName(QStringLiteral("sequencial_pagamento")).SetValue(lote);

    db::Query situacao;
    situacao.SQLAdd(marcado(QStringLiteral("UPDATE"), banco, QStringLiteral("KOVRA_FIN.PAGAMENTO_ELETRONICO ")) +
                    QStringLiteral("   SET SITUACAO = 'E' ") +
                    QStringLiteral(" WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"));
    situacao.ParamByName(QStringLiteral("sequencial_pagamento")).SetValue(lote);

    db::Database& database = banco_de_dados(contador);
    const bool propria = !database.InTransaction();
    if (propria)
        database.StartTransaction();
    try {
        contador.ExecSQL();
        nome.ExecSQL();
        situacao.ExecSQL();
        if (propria)
            database.Commit();
    } catch (...) {
        if (propria && database.InTransaction())
            database.Rollback();
        throw;
    }
}

}  // namespace

void ExecutaRemessa(TF_Enviar_Pagamento_Banco& form, TGeradorRemessa& gerador, GeradorBanco& banco)
{
    Contexto ctx{form, gerador, {}, {}, {}};
    LogDoRun.clear();

    // 1. Reload the items.
    recarregaItens(form);
    ctx.totalItens = form.Q_Arquivo.RecordCount();

    // A batch without items would be a file of headers and trailers marked sent.
    if (form.Q_Arquivo.IsEmpty()) {
        ui::Current().Message(QStringLiteral("Nenhum item a enviar neste pagamento."), ui::Icon::Warning);
        throw Abort();
    }
    // A batch already sent goes again only when the user says so, knowing which file.
    confirmaReenvio(form, banco);

    // From here the run is long work the user may stop. A cancel is honoured until
    // the file is whole and checked; before the file takes its name it is
    // removed, and no item, batch or counter has been touched.
    ui::Interaction& tela = ui::Current();
    ui::LongTask tarefa(QStringLiteral("Envio do pagamento ao banco"));

    // 2. Reset the run. Every figure starts at 0, whatever the host's object held,
    // so the final check compares this run's counts only.
    ErroRemessa = false;
    QuantidadeTitulos = 0;
    gerador.ValorTotalGerado = 0;
    gerador.ValorTotalPagamento = 0;
    gerador.QuantidadeRegistrosControle = 0;
    gerador.QuantidadeRegistrosArquivo = 0;
    form.Q_Arquivo.First();
    gerador.ValorTotalPagamento = banco.ValorTotalPagamento(ctx);
    if (banco.ValidaCnpjCpf())
        ctx.validarCnpjCpf = ValorConfiguracao(QStringLiteral("validar_cnpj_cpf"));

    // 3. Validation pass: every check of every row, into the log.
    if (banco.LimpaLogAntes()) {
        db::Query limpa;
        limpa.SQLAdd(QStringLiteral("DELETE KOVRA_FIN.LOG_REMESSA_PAGFOR"));
        limpa.ExecSQL();
    }
    textosDoLote(form);
    qint64 validados = 0;
    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        checagensComuns(ctx, banco);
        banco.Valida(ctx);
        if (tela.Progress(kValidando, ++validados, ctx.totalItens))
            cancelado();
    }

    // 4. Log check: anything in the log of this batch blocks the file, and so does
    // anything this run logged, even when another workstation emptied the table
    // meanwhile (its rows are put back for the report).
    {
        db::Query log;
        log.SQLAdd(marcado(QStringLiteral("Select"), banco, QStringLiteral("* from kovra_fin.log_remessa_pagfor")));
        log.SQLAdd(QStringLiteral(" where sequencial_titulo_pagar is null or sequencial_titulo_pagar = 0 "));
        log.SQLAdd(QStringLiteral("    or sequencial_titulo_pagar in (select i.sequencial_titulo_pagar "));
        log.SQLAdd(QStringLiteral("          from kovra_fin.item_pagamento_eletronico i "));
        log.SQLAdd(QStringLiteral("         where i.sequencial_pagamento = :sequencial_pagamento) "));
        log.ParamByName(QStringLiteral("sequencial_pagamento"))
            .SetValue(form.Q_Pagamento.FieldByName(QStringLiteral("sequencial_pagamento")).Value());
        log.Open();
        const bool vazio = log.IsEmpty();
        log.Close();
        if (!vazio || !LogDoRun.isEmpty()) {
            if (vazio)
                for (const LinhaLog& l : std::exchange(LogDoRun, {}))
                    GravaLogRemessa(l.mensagem, l.fornecedor, l.titulo);
            ErroRemessa = true;
            tarefa.End();
            mostraLog(form);
            ui::Current().Message(QStringLiteral("Envio do arquivo cancelado !"), ui::Icon::Information);
            throw Abort();
        }
    }

    // 5. Directory check: configured, with its final separator, and a folder.
    db::Query& par = form.Q_Parametro;
    if (!par.Active() || par.IsEmpty() ||
        Trim(par.FieldByName(QStringLiteral("diretorio_arquivo_remessa")).AsString()).isEmpty()) {
        ui::Current().Message(QStringLiteral("É necessário parametrizar o diretório do arquivo de remessa!"),
                              ui::Icon::Error);
        throw Abort();
    }
    QString diretorio = par.FieldByName(QStringLiteral("diretorio_arquivo_remessa")).AsString();
    if (!diretorio.endsWith(QLatin1Char('/')) && !diretorio.endsWith(QLatin1Char('\\')))
        diretorio += QLatin1Char('/');
    if (!QFileInfo(diretorio).isDir()) {
        ui::Current().Message(QStringLiteral("O diretório do arquivo de remessa ") + diretorio +
                                  QStringLiteral(" não existe! Verifique o cadastro da conta."),
                              ui::Icon::Error);
        throw Abort();
    }

    // 6. File name: today's day and month, the next file number of the payment date.
    db::Query& rem = form.Q_Remessa;
    rem.Close();
    rem.ParamByName(QStringLiteral("data")).SetValue(form.Q_Pagamento.FieldByName(QStringLiteral("data_pagamento")).Value());
    rem.Open();
    const QDate hoje = Clock::Today();
    ctx.nomePuro = QStringLiteral("PG") + hoje.toString(QStringLiteral("dd")) + hoje.toString(QStringLiteral("MM")) +
                   PreencheZerosEsquerda(QString::number(rem.FieldByName(QStringLiteral("remessa")).AsInteger()), 2);
    ctx.caminho = diretorio + ctx.nomePuro + banco.Extensao();

    // 7. Never replace a file silently (nor follow a link left with its name): ask
    // for another name while it exists.
    while (ExisteEntrada(caminhoMaiusculo(ctx.caminho)))
        if (!outroNome(ctx, gerador))
            throw Abort();

    // 8. Create the file under a name of its own in the same folder (the file's
    // own name in upper case comes only when it is whole and checked).
    ctx.caminho = caminhoMaiusculo(ctx.caminho);
    ctx.nomePuro = ctx.nomePuro.toUpper();
    const QString temporario = criaTemporario(ctx.caminho);
    QuantidadeTitulos = 0;
    gerador.ValorTotalGerado = 0;
    banco.ZeraFiguras(gerador);

    // 9. Write the records, then make them durable. An error is kept for step 10
    // unless the bank says it reaches the host at once.
    QString erroEscrita;
    bool falhouEscrita = false;
    try {
        banco.Escreve(ctx);
        ArquivoRemessa.Conclui();
    } catch (const ui::CancelledByUser&) {
        descarta(temporario);
        throw;
    } catch (const Abort&) {
        descarta(temporario);
        throw;
    } catch (const std::exception& e) {
        if (banco.PropagaErroEscrita()) {
            descarta(temporario);
            throw;
        }
        falhouEscrita = true;
        if (const auto* erro = dynamic_cast<const Error*>(&e))
            erroEscrita = erro->Message() + (erro->Detail().isEmpty() ? QString() : u' ' + erro->Detail());
        else
            erroEscrita = QString::fromLocal8Bit(e.what());
    }

    // 10. Check what was written.
    ArquivoRemessa.Close();
    VerificaArquivoRemessa(form, gerador, temporario, &banco);
    if (falhouEscrita && !ErroRemessa) {
        // The check found nothing, but the file is not what the bank unit meant to
        // write: it must not be marked as sent.
        ErroRemessa = true;
        ui::Current().Message(QStringLiteral("Erro ao gravar o arquivo de remessa ") + ctx.caminho +
                                  QStringLiteral(":\n") + erroEscrita + QStringLiteral("\nTente gerá-lo novamente!"),
                              ui::Icon::Error);
    }
    if (ErroRemessa) {
        // A damaged file never takes the bank's name, where an upload could take it.
        descarta(temporario);
        return;
    }
    // The last point where a cancel is honoured: past it the file takes its name
    // and the batch is marked, and neither may be left half done.
    if (tela.Cancelled()) {
        descarta(temporario);
        cancelado();
    }
    tela.SetCancellable(false);
    tela.Progress(kMarcando, 0, 0);

    // 11. Name the file, then mark the batch as sent.
    if (falhas::Ativa("matar-antes-de-renomear"))
        std::_Exit(9);
    try {
        // Another run may have taken the name meanwhile: ask for another, as above.
        while (!RenomeiaSemSubstituir(temporario, ctx.caminho)) {
            if (!outroNome(ctx, gerador)) {
                descarta(temporario);
                throw Abort();
            }
            ctx.caminho = caminhoMaiusculo(ctx.caminho);
            ctx.nomePuro = ctx.nomePuro.toUpper();
        }
        SincronizaPasta(QFileInfo(ctx.caminho).absolutePath());
    } catch (const Error& e) {
        descarta(temporario);
        ErroRemessa = true;
        throw Error(e.Message() + QStringLiteral(" O pagamento não foi marcado como enviado. Tente gerá-lo novamente!"),
                    e.Detail());
    }
    try {
        marcaEnviado(ctx, banco);
    } catch (const Error& e) {
        ErroRemessa = true;
        throw Error(afastaArquivo(ctx.caminho, e), e.Detail());
    }
    tarefa.End();
    ui::Current().Message(QStringLiteral("Arquivo ") + ctx.caminho + QStringLiteral(" gerado !"),
                          ui::Icon::Information);
}

}  // namespace kovra::remessa
