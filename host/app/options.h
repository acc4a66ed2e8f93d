#pragma once
// The command line of kovra-host (a contract: tests and users rely on it).
#include <QString>
#include <QStringList>

#include "kovrabank/error.h"

namespace kovra::host {

struct Options {
    QString command;    // demo, init, importar, remessa, retorno, simular-retorno, leiautes, boletos, duplicatas, cheques, transferencia, tela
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
    bool substituir = false;       // remessa --substituir: an import may replace a sent batch
    bool reenviar = false;         // remessa --reenviar: a sent batch may be sent again
    bool substituirSaida = false;  // simular-retorno --substituir-saida
    bool progresso = false;        // --progresso: the progress line even off a terminal or with --json
    QString layout;                // boletos, duplicatas --layout L (the form)
    QString titulos;               // boletos, duplicatas --titulos 3,1,2 (title keys, in print order)
    QString dados;                 // boletos --dados F.json (the dataset itself)
    QString primeiro;              // boletos --primeiro N (number of the first boleto)
    QString impressora;            // boletos --impressora FILA
    bool porImpressora = false;    // --impressora was given (an empty FILA is the default queue)
    QString notas;                 // duplicatas --notas 1,2 (invoice keys)
    QString romaneio;              // duplicatas --romaneio N (the shipping list)
    QString condicoes;             // duplicatas --condicoes TEXTO (the Dorvalena special conditions)
    bool comCondicoes = false;     // --condicoes was given (empty: no conditions line)
    QString agencia;               // cheques --agencia A (the agency code)
    QString conta;                 // cheques --conta N (the account number)
    QString inicial;               // cheques --inicial N (first cheque number; default: the next one)
    QString final_;                // cheques --final N (last cheque number)
    bool verso = false;            // cheques --verso: the backs too
    QString copia;                 // cheques --copia N: the file copies, numbered from N
    bool relacao = false;          // cheques --relacao: the list of issued cheques
    bool recibos = false;          // cheques --recibos: a receipt per cheque printed
    QString origem;                // transferencia --origem EMPRESA/CONTA
    QString destino;               // transferencia --destino EMPRESA/CONTA
    QString valor;                 // transferencia --valor V
    QString data;                  // transferencia --data AAAA-MM-DD
    QString historicos;            // transferencia --historicos ORIGEM/DESTINO
    QString especies;              // transferencia --especies ORIGEM/DESTINO
    QString documento;             // transferencia --documento D
    QString complemento;           // transferencia --complemento TEXTO
    QString nominal;               // transferencia --nominal TEXTO
    QString cambio;                // transferencia --cambio R
    QString exclui;                // transferencia --exclui N (delete that transfer)
    QString tela;                  // tela NOME (the library screen)
    QString captura;               // tela --captura F.png (a picture of the screen, then exit)
    bool help = false;
    // The first fault of the command line (an unknown option, a missing value, a
    // bad --hoje/--agora); empty when none. The rest is still read, so that --json
    // given anywhere shapes the error too.
    QString erro;
};

// A command line that cannot be run as given: exit code 2.
class ErroDeUso : public Error {
public:
    using Error::Error;
};

Options ParseOptions(const QStringList& arguments);
QString Usage();
// The banks of the registry, a line each, for the help text.
QString Bancos();
// The database folder when --db is not given: KOVRA_DB, else ./kovra-dados.
QString PastaPadraoDoBanco();

// Reports an error on stderr: the Portuguese message (and its detail), as a JSON
// object {"tipo":"erro","mensagem":...} with --json. A usage error also points to
// --help.
void ReportaErro(bool json, const QString& mensagem, const QString& detalhe = {}, bool uso = false);

}  // namespace kovra::host
