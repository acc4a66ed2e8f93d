#pragma once
// The list of the remittance validation log, shown when a run is blocked.

#include <QObject>
#include <QString>

#include "kovrabank/db.h"
#include "kovrabank/report.h"

class QWidget;

namespace kovra {

class TF_Relatorio_Log_Remessa_Pagfor : public QObject {
    Q_OBJECT
public:
    // `owner` is the host form's window (may be null).
    explicit TF_Relatorio_Log_Remessa_Pagfor(QWidget* owner = nullptr);
    ~TF_Relatorio_Log_Remessa_Pagfor() override;

    struct Label {
        QString Caption;
    };
    Label QRLabel2;   // "Empresa: ..."
    Label QRLabel3;   // "Data Pagamento: ..."
    Label QRLabel11;  // "Número Pagamento: ..."

    // Every log row with its title's number and its supplier's name (both optional).
    db::Query Q_Relatorio;

    static QString Titulo() { return QStringLiteral("Inconsistências Arquivo Remessa Pag-For"); }

    // The report of the rows of Q_Relatorio (opened when closed).
    report::Report Monta();
    // Builds it and shows the print preview (through the report sink).
    void Preview();

private:
    QWidget* owner_;
};

}  // namespace kovra
