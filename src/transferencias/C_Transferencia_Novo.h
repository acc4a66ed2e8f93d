#pragma once
// "Transferência": the transfers between the company's own checking accounts
// (also between two companies of the group), newest first, with their detail
// for entering, changing and deleting one. The grid is read-only; "&Novo" lets
// every field of the detail be typed, "&Altera" (or a double-click) only what a
// stored transfer may still change.

#include <memory>

#include "forms/C_EntryGrid2.h"
#include "kovrabank/db.h"

namespace kovra::transferencias {

class TF_Transferencia_Novo_Detalhe;

class TF_Transferencia_Novo : public forms::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Transferencia_Novo(QWidget* parent = nullptr);
    ~TF_Transferencia_Novo() override;

    std::unique_ptr<db::Query> Q_Transferencia;
    TF_Transferencia_Novo_Detalhe* F_Detalhe = nullptr;

    // The destination new transfers start with (bank, agency, account).
    void RecebeParametros(const QString& agencia, const QString& conta, int banco);

    void B_NovoClick() override;
    void B_AlteraClick() override;

private:
    // The list read again after the detail closed, on the same transfer.
    void recarrega();
};

}  // namespace kovra::transferencias
