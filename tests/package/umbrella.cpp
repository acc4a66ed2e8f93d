// Includes nothing but the umbrella header: this unit compiles only while
// kovrabank/kovrabank.h alone declares a type of every SDK header.
#include "kovrabank/kovrabank.h"

#include <QStringList>

QStringList TiposDoCabecalhoUnico()
{
    using namespace kovra;
    static_assert(sizeof(ExportaConfereSdk) > 0);         // version.h
    static_assert(sizeof(ArquivoTexto) > 0);              // bankfile.h
    static_assert(sizeof(Clock) > 0);                     // clock.h
    static_assert(sizeof(TDataModule_Library) > 0);       // datamodule.h
    static_assert(sizeof(db::Query) > 0);                 // db.h
    static_assert(sizeof(TF_Erro) > 0);                   // entry.h
    static_assert(sizeof(Error) > 0);                     // error.h
    static_assert(sizeof(ExportaRetorno) > 0);            // exports.h
    static_assert(sizeof(TExtenso) > 0);                  // extenso.h
    static_assert(sizeof(TF_Processar_Retorno) > 0);      // host.h
    static_assert(sizeof(impressora::DestinoTrabalhos) > 0);  // impressora.h
    static_assert(sizeof(leiautes::Leiaute) > 0);         // layouts.h
    static_assert(sizeof(TRDprint) > 0);                  // rdprint.h
    static_assert(sizeof(report::Row) > 0);               // report.h
    static_assert(sizeof(ui::Interaction) > 0);           // ui.h
    return {PreencheZerosEsquerda(QStringLiteral("7"), 3),  // text.h
            QString::fromUtf8(KOVRABANK_VERSION_STRING)};
}
