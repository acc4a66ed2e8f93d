#pragma once
// An example of the two entry bases over the bank register KOVRA_FIN.BANCO: the
// list "Bancos" (TF_EntryGrid2) and its detail "Detalhes Banco" (TF_DetailGrid2),
// with the list's query in cached updates written back by bound statements.

#include <memory>

#include "forms/C_DetailGrid2.h"
#include "forms/C_EntryGrid2.h"
#include "kovrabank/db.h"

class QLabel;

namespace kovra::forms {

class TDBEdit;

class TF_Bancos_Detalhe : public TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Bancos_Detalhe(QWidget* parent = nullptr);

    // Binds the fields to the list's query.
    void Vincula(db::Query* query);

    TDBEdit* DBEdit1 = nullptr;  // Código
    TDBEdit* DBEdit2 = nullptr;  // Nome
    TDBEdit* DBEdit3 = nullptr;  // Leiaute
    TDBEdit* DBEdit4 = nullptr;  // Versão do leiaute
    TDBEdit* DBEdit5 = nullptr;  // Densidade de gravação

protected:
    void FormShow() override;
};

class TF_Bancos : public TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Bancos(QWidget* parent = nullptr);
    ~TF_Bancos() override;

    std::unique_ptr<db::Query> Q_Banco;
    TF_Bancos_Detalhe* F_Detalhe = nullptr;
};

}  // namespace kovra::forms
