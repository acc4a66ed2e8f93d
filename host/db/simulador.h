#pragma once
// The bank simulator: answers a remittance file with the return file the bank
// would send back, so that the return run can be tried end to end. The return
// keeps every record of the remittance; the bank marks the file as a return,
// writes its occurrence codes on each item and fills the fields it fills when it
// pays or schedules.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace kovra::hostdb {

// Each layout answers in its own folder (Reconhece and Responde of
// src/layouts/<pasta>/, rows of the registry of layouts); this part gives it the
// codes of each item and counts them.

struct OpcoesSimulacao {
    // Codes given to every item (one to five two-character codes: "00", "BD", "AG").
    QString ocorrencia = QStringLiteral("00");
    // Codes per item: the key is the own number as written ("D123") or the item
    // key ("123"); items not in the map get `ocorrencia`.
    QMap<QString, QString> porItem;
    // An existing return file is replaced only when asked: it may be a real one.
    bool substituirSaida = false;
};

struct ResultadoSimulacao {
    QString leiaute;               // layout recognised ("CNAB 240")
    int itens = 0;                 // items answered
    QMap<QString, int> porCodigo;  // items per first code given
    QStringList chavesSemItem;     // keys of the map that matched no item
};

// Reads the map of codes per item from a JSON object {"D123": "BD", "124": "AG"}.
// Raises kovra::Error with a Portuguese message when it is not such an object or
// a code is not valid.
QMap<QString, QString> LeMapaOcorrencias(const QString& arquivoJson);

// Answers the records of a remittance (lines without line ends) with those of the
// return. Recognises the layout from the records; raises kovra::Error with a
// Portuguese message for a layout it does not simulate, a file that already is a
// return, or an invalid code.
QStringList SimulaRetornoLinhas(const QStringList& remessa, const OpcoesSimulacao& opcoes,
                                ResultadoSimulacao* resultado = nullptr);

// The same from file to file (Windows-1252, CR LF). Never writes over the
// remittance itself, nor over an existing file unless opcoes.substituirSaida.
ResultadoSimulacao SimulaRetorno(const QString& arquivoRemessa, const QString& arquivoRetorno,
                                 const OpcoesSimulacao& opcoes);

}  // namespace kovra::hostdb
