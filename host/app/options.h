#pragma once
// The command line of kovra-host (a contract: tests and users rely on it).
#include <QString>
#include <QStringList>

namespace kovra::host {

struct Options {
    QString command;    // demo, init, remessa, retorno, simular-retorno
    QString db;         // --db DIR
    QString saida;      // --saida DIR (or F.RET for simular-retorno)
    bool json = false;  // --json
    QString hoje;       // --hoje AAAA-MM-DD
    QString agora;      // --agora HH:MM:SS
    QStringList responder;  // --responder, repeatable, in order
    bool demo = false;      // init --demo
    QString banco;          // --banco B
    QString lote;           // --lote F.json
    QString pagamento;      // --pagamento N
    QString arquivo;        // --arquivo F
    QString ocorrencia;     // --ocorrencia CODE
    QString mapa;           // --mapa F.json (codes per item for simular-retorno)
    bool help = false;
};

// Raises kovra::Error with a Portuguese message for an unknown option or a
// missing value.
Options ParseOptions(const QStringList& arguments);
QString Usage();
// The banks of the registry, a line each, for the help text.
QString Bancos();

}  // namespace kovra::host
