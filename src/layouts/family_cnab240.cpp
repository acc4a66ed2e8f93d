// The CNAB 240 family.
#include "layouts/family_cnab240.h"

#include "kovrabank/clock.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::familia240 {

using leiautes::CampoLido;
using leiautes::DescricaoRegistro;
using retorno::DataRetorno;
using retorno::Desfecho;

// --- writing -------------------------------------------------------------------------------

// Every record counts in the file; headers and trailers also as control.
void Gerador240::Segmentos::Conta()
{
    gerador_.QuantidadeRegistrosArquivo += 1;
    f_.registrosArquivo = gerador_.QuantidadeRegistrosArquivo;
}

void Gerador240::Segmentos::Controle(const layout::Registro& registro)
{
    Conta();
    gerador_.QuantidadeRegistrosControle += 1;
    layout::Grava(registro, remessa::ArquivoRemessa);
}

void Gerador240::Segmentos::ContaDetalhe()
{
    f_.sequenciaLote += 1;
    Conta();
    f_.registrosLote += 1;
    remessa::QuantidadeTitulos += 1;
}

void Gerador240::Segmentos::Grava(const layout::Registro& segmento)
{
    ContaDetalhe();
    layout::Grava(segmento, remessa::ArquivoRemessa);
}

void Gerador240::Segmentos::SemSegmento()
{
    ContaDetalhe();
}

void Gerador240::AbreItensDoLote(TF_Enviar_Pagamento_Banco& form) const
{
    const QStringList chave = ChaveLote();
    // The run has just read the batch's items to validate them: the lot is the
    // rows of its key among those, in the same order, rather than the same
    // wide query run again for every lot.
    if (form.Q_Arquivo.Active() && form.Q_Arquivo.SQLText() == form.sSQLArquivo) {
        std::vector<std::pair<QString, QVariant>> lote;
        for (const QString& nome : chave)
            lote.emplace_back(nome, form.Q_Lote.FieldByName(nome).Value());
        form.Q_Arquivo.SetFilter(lote);
        return;
    }
    form.Q_Arquivo.Close();
    form.Q_Arquivo.SQLClear();
    form.Q_Arquivo.SQLAdd(form.sSQLArquivo);
    for (qsizetype i = 0; i < chave.size(); ++i)
        form.Q_Arquivo.SQLAdd((i == 0 ? QStringLiteral("WHERE V.") : QStringLiteral("  AND V.")) + chave[i]
                              + QStringLiteral(" = :") + chave[i] + u' ');
    for (const char* nome : {"SEQUENCIAL_PAGAMENTO", "DATA_PAGAMENTO"})
        form.Q_Arquivo.ParamByName(QLatin1String(nome))
            .SetValue(form.Q_Pagamento.FieldByName(QLatin1String(nome)).Value());
    for (const QString& nome : chave)
        form.Q_Arquivo.ParamByName(nome).SetValue(form.Q_Lote.FieldByName(nome).Value());
    form.Q_Arquivo.Open();
}

void Gerador240::Escreve(remessa::Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), lote(form.Q_Lote),
        arq(form.Q_Arquivo);
    Fontes f{par, pag, lote, arq, Clock::Now()};
    Segmentos segmentos(f, ctx.gerador);

    form.Q_Lote.Close();
    form.Q_Lote.ParamByName(QStringLiteral("SEQUENCIAL_PAGAMENTO"))
        .SetValue(form.Q_Pagamento.FieldByName(QStringLiteral("SEQUENCIAL_PAGAMENTO")).Value());
    form.Q_Lote.Open();
    form.Q_Lote.First();
    if (!form.Q_Lote.Eof())
        segmentos.Controle(HeaderArquivo(f));

    while (!form.Q_Lote.Eof()) {
        segmentos.Controle(HeaderLote(f));
        f.registrosLote += 1;

        AbreItensDoLote(form);
        for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
            f.totalLote += Centavos(arq.Numero(QStringLiteral("VALOR_BRUTO")));
            EscreveItem(f, segmentos);
            ctx.ItemGravado();  // progress; stops here when the user cancelled
        }

        segmentos.Controle(TrailerLote(f));
        f.sequenciaLote = 0;
        f.registrosLote = 1;
        f.totalLote = 0;
        form.Q_Lote.Next();
    }

    segmentos.Controle(TrailerArquivo(f));
}

// --- reading -------------------------------------------------------------------------------

Classificacao Classificacao::De(const std::vector<DescricaoRegistro>& registros)
{
    const QString lote = QStringLiteral("header de lote");
    const QString j52 = QStringLiteral("segmento J-52");
    Classificacao c;
    c.tipoRegistro = layout::Posicao(registros, lote, QStringLiteral("tipo_registro"));
    c.formaLancamento = layout::Posicao(registros, lote, QStringLiteral("forma_lancamento"));
    c.segmento = layout::Posicao(registros, j52, QStringLiteral("segmento"));
    c.movimentoJ52 = layout::Posicao(registros, j52, QStringLiteral("tipo_movimento"));
    c.registroOpcional = layout::Posicao(registros, j52, QStringLiteral("registro_opcional"));
    const QString arquivo = QStringLiteral("header de arquivo");
    c.codigoBanco = layout::Posicao(registros, arquivo, QStringLiteral("codigo_banco"));
    c.remessaRetorno = layout::Posicao(registros, arquivo, QStringLiteral("remessa_retorno"));

    // A line's kind is read before its record is known.
    for (const DescricaoRegistro& r : registros) {
        for (const leiautes::DescricaoCampo& campo : r.campos) {
            const CampoLido* comum = campo.nome == c.tipoRegistro.campo  ? &c.tipoRegistro
                                     : campo.nome == c.segmento.campo    ? &c.segmento
                                     : campo.nome == c.codigoBanco.campo ? &c.codigoBanco
                                                                         : nullptr;
            if (comum && (campo.inicio != comum->inicio || campo.fim - campo.inicio + 1 != comum->tamanho))
                throw Error(QStringLiteral("O campo \"%1\" do registro \"%2\" não está nas posições dos demais.")
                                .arg(campo.nome, r.nome));
        }
    }
    return c;
}

bool Classificacao::ComplementoJ52(const QString& linha) const
{
    return layout::Le(movimentoJ52, linha).isEmpty() && layout::Le(registroOpcional, linha) == QLatin1String("52");
}

std::vector<CampoLido> Classificacao::Campos() const
{
    return {tipoRegistro, formaLancamento, segmento, movimentoJ52, registroOpcional, codigoBanco, remessaRetorno};
}

QStringList Ocorrencias(const CampoLido& campo, const QString& linha)
{
    QStringList codigos;
    for (int i = 0; i + 2 <= campo.tamanho; i += 2)
        codigos << Trim(Copy(linha, campo.inicio + i, 2));
    return codigos;
}

void Leitor240::ConfereCabecalho(const QString& header)
{
    banco_.reset();
    const QString tipo = c_.TipoRegistro(header);
    const QString indicador = layout::Le(c_.remessaRetorno, header);
    const QString banco = Copy(header, c_.codigoBanco.inicio, c_.codigoBanco.tamanho);
    bool numerico = !banco.isEmpty();
    for (QChar c : banco)
        numerico = numerico && c >= u'0' && c <= u'9';
    if (tipo != QLatin1String("0") || !numerico)
        throw retorno::RetornoRecusado(
            QStringLiteral("O arquivo não é um retorno %1: a linha 1 não é um header de arquivo.").arg(NomeLeiaute()));
    if (indicador == QLatin1String("1"))
        throw retorno::RetornoRecusado(
            QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    if (indicador != QLatin1String("2"))
        throw retorno::RetornoRecusado(
            QStringLiteral("O arquivo não é um retorno %1: o header não o marca como retorno (posição %2 = \"%3\").")
                .arg(NomeLeiaute())
                .arg(c_.remessaRetorno.inicio)
                .arg(indicador));
    banco_ = banco.toInt();
}

void Leitor240::ConfereLinha(const QString& linha, bool primeira, bool ultima) const
{
    const QString tipo = c_.TipoRegistro(linha);
    const auto fora = [&](const QString& esperado) {
        return retorno::CampoInvalido(c_.tipoRegistro.campo,
                                      QStringLiteral("registro do tipo \"%1\" onde se espera %2.").arg(tipo, esperado));
    };
    if (primeira) {
        if (tipo != QLatin1String("0"))
            throw fora(QStringLiteral("o header do arquivo (0)"));
    } else if (ultima) {
        if (tipo != QLatin1String("9"))
            throw fora(QStringLiteral("o trailer do arquivo (9): o arquivo está incompleto"));
    } else if (tipo != QLatin1String("1") && tipo != QLatin1String("3") && tipo != QLatin1String("5")) {
        throw fora(QStringLiteral("um registro de lote (1, 3 ou 5)"));
    }
    const QString banco = Copy(linha, c_.codigoBanco.inicio, c_.codigoBanco.tamanho);
    if (banco_ && banco != QStringLiteral("%1").arg(*banco_, c_.codigoBanco.tamanho, 10, QLatin1Char('0')))
        throw retorno::CampoInvalido(c_.codigoBanco.campo,
                                     QStringLiteral("banco \"%1\", e o header é do banco %2.")
                                         .arg(banco)
                                         .arg(*banco_, c_.codigoBanco.tamanho, 10, QLatin1Char('0')));
    if (Detalhe(linha))
        ConfereDetalhe(linha);
}

void Leitor240::Observa(const QString& linha)
{
    if (c_.TipoRegistro(linha) == QLatin1String("1"))
        formaPagamento_ = layout::Le(c_.formaLancamento, linha);
}

bool Leitor240::Detalhe(const QString& linha) const
{
    if (c_.TipoRegistro(linha) != QLatin1String("3"))
        return false;
    const QString letra = c_.Segmento(linha);
    if (!SegmentoLido(letra))
        return false;
    return letra != QLatin1String("J") || !ComplementoJ52(linha);
}

void Leitor240::ModoPelasOcorrencias(TF_Processar_Retorno& form, const QStringList& linhas,
                                     const std::function<leiautes::CampoLido(const QString& linha)>& campoDe) const
{
    bool pago = false;
    bool agendado = false;
    for (const QString& linha : linhas) {
        if (!Detalhe(linha))
            continue;
        const QString primeiro = Ocorrencias(campoDe(linha), linha).value(0);
        pago = pago || primeiro == u"00";
        agendado = agendado || primeiro == u"BD";
    }
    const bool soAgendamentos = agendado && !pago;
    form.ModoAgendamento = soAgendamentos ? 1 : 0;
    form.Label8.Caption = soAgendamentos ? QStringLiteral("Confirmação de Agendamento")
                                         : QStringLiteral("Confirmação de Pagamentos");
}

Desfecho Leitor240::Resultado(const retorno::Registro& r) const
{
    return DesfechoCnab240(r.ocorrencias.value(0), r.dataPagamento);
}

Desfecho DesfechoCnab240(const QString& ir1, const QString& dataPagamento)
{
    const QString data = Trim(dataPagamento);
    if (data.isEmpty() || data == QLatin1String("00000000"))
        return {};
    const QString codigo = Trim(ir1);
    const bool pago = codigo == QLatin1String("00");
    const bool agendado = codigo == QLatin1String("BD");
    if (!pago && !agendado)
        return {QStringLiteral("REJEITADO"), 0, QDate()};
    const QDate quando = DataRetorno(data);
    // A confirmation is recorded with its date; without one it says nothing.
    if (!quando.isValid())
        return {};
    return {QStringLiteral("OK"), agendado ? 1 : 0, quando};
}

}  // namespace kovra::familia240
