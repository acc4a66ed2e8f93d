// The 400-position files of the single-record family.
#include "layouts/family_400.h"

#include "kovrabank/clock.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"

namespace kovra::familia_400 {

QString DiaMesAno2(const layout::Linha& linha, const QString& campo)
{
    if (linha.Nulo(campo))
        return {};
    const QString texto = Trim(linha.Texto(campo));
    const QString digitos = SomenteNumeros(texto);
    // DDMMYYYY, or DDMMYY, written without separators.
    if (digitos == texto) {
        if (digitos.size() == 8) {
            const QDate d = QDate::fromString(digitos, QStringLiteral("ddMMyyyy"));
            return d.isValid() ? digitos.left(4) + digitos.right(2) : QString();
        }
        if (digitos.size() == 6) {
            const QDate d = QDate::fromString(digitos.left(4) + QStringLiteral("20") + digitos.right(2),
                                              QStringLiteral("ddMMyyyy"));
            return d.isValid() ? digitos : QString();
        }
    }
    // A date value (the row reads it as the dataset does).
    const QDate d = linha.Data(campo);
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QString();
}

QString DataComSeculo(const QString& ddmmaa)
{
    const QString t = Trim(ddmmaa);
    if (t.isEmpty() || t == QStringLiteral("000000"))
        return {};
    if (t.size() != 6)
        return t;
    return t.left(4) + QStringLiteral("20") + t.right(2);
}

void Soma(const layout::Registro& registro, const QStringList& campos, QMap<QString, qint64>& somas)
{
    for (const layout::Campo& c : registro) {
        if (!campos.contains(c.nome))
            continue;
        bool ok = false;
        const qint64 v = StrToIntDef(c.valor(), 0, &ok);
        // A text that is not a number makes a line the final check refuses.
        if (ok)
            somas[c.nome] += v;
    }
}

double Gerador400::ValorTotalPagamento(remessa::Contexto& ctx) const
{
    db::Query& arq = ctx.form.Q_Arquivo;
    arq.First();
    if (arq.IsEmpty()) {
        ui::Current().Message(QStringLiteral("Nenhum item a enviar neste pagamento."), ui::Icon::Warning);
        throw Abort();
    }
    return arq.FieldByName(QStringLiteral("valor_total")).AsFloat();
}

void Gerador400::Escreve(remessa::Contexto& ctx)
{
    TF_Enviar_Pagamento_Banco& form = ctx.form;
    const layout::LinhaQuery par(form.Q_Parametro), pag(form.Q_Pagamento), arq(form.Q_Arquivo);
    Fontes f{{par, pag, arq, Clock::Now()}, {}};
    const QStringList somados = CamposSomados();

    layout::Grava(Header(f), remessa::ArquivoRemessa);
    for (form.Q_Arquivo.First(); !form.Q_Arquivo.Eof(); form.Q_Arquivo.Next()) {
        f.sequencia += 1;
        const layout::Registro registro = Transacao(f);
        layout::Grava(registro, remessa::ArquivoRemessa);
        // Counted only once written: a record that fails halfway adds nothing.
        Soma(registro, somados, f.somas);
        const double valor = ValorDoItem(arq);
        f.transacoes += 1;
        f.totalCentavos += Centavos(valor);
        ctx.gerador.ValorTotalGerado += valor;
        remessa::QuantidadeTitulos += 1;
        ctx.ItemGravado();
    }
    f.sequencia += 1;
    layout::Grava(Trailer(f), remessa::ArquivoRemessa);
}

}  // namespace kovra::familia_400
