// The library's screens a host can open by name.
#include <functional>
#include <map>

#include "cheques/C_Impressao_Cheque_Tarquel.h"
#include "forms/exemplo_bancos.h"
#include "kovrabank/entry.h"
#include "transferencias/C_Transferencia_Novo.h"

namespace kovra {

namespace {

const std::map<QString, std::function<QWidget*()>>& Telas()
{
    static const std::map<QString, std::function<QWidget*()>> telas{
        // The bank register: the list and detail bases at work.
        {QStringLiteral("bancos"), [] { return new forms::TF_Bancos(); }},
        // The treasury's cheque printing.
        {QStringLiteral("cheques"), [] { return new cheques::TF_Impressao_Cheque_Tarquel(); }},
        // Transfers between the company's own accounts.
        {QStringLiteral("transferencias"), [] { return new transferencias::TF_Transferencia_Novo(); }},
    };
    return telas;
}

}  // namespace

QStringList TelasDisponiveis()
{
    QStringList nomes;
    for (const auto& [nome, cria] : Telas())
        nomes << nome;
    return nomes;
}

QWidget* CriaTela(const QString& nome)
{
    const auto it = Telas().find(nome.trimmed().toLower());
    return it == Telas().end() ? nullptr : it->second();
}

}  // namespace kovra
