// The CNAB 240 family.
#include "layouts/family_cnab240.h"

#include "kovrabank/text.h"

namespace kovra::familia240 {

using retorno::DataRetorno;
using retorno::Desfecho;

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
