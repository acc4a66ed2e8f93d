#pragma once
// Reading any bank file of a registered layout against the layout's own record
// tables: every fault by line and field (Valida), and the file item by item with
// its occurrence codes explained (Explica). The files may come from any system;
// nothing here writes or marks anything.

#include <QString>
#include <QStringList>
#include <vector>

namespace kovra::validacao {

// One fault of the file. `linha` is 1-based (0: the file as a whole); `inicio` and
// `fim` are the field's positions (1-based, inclusive; 0 when the fault is the
// record itself). Texts are in Portuguese.
struct Problema {
    int linha = 0;
    QString registro;   // the record table the line was read with ("segmento A", "trailer")
    QString campo;      // the field's name in that table; empty for a fault of the line
    int inicio = 0;
    int fim = 0;
    QString encontrado;  // the value found
    QString esperado;    // what the layout expects
    QString mensagem;    // the whole fault in one sentence
    // A warning rather than a fault: the bank may still refuse, but the file is
    // well formed (a barcode whose check digit does not match: the barcode is the
    // supplier's, copied as given).
    bool aviso = false;
};

struct Resultado {
    QString sufixo;      // the layout recognised (kovra-host --banco); empty when none
    QString leiaute;     // its name, for people
    bool retorno = false;  // a return file (the bank's answer) rather than a remittance
    int linhas = 0;
    std::vector<Problema> problemas;
    // No faults (warnings aside).
    bool Limpo() const
    {
        for (const Problema& p : problemas)
            if (!p.aviso)
                return false;
        return true;
    }
};

// Checks the file at `caminho`. `banco` is the export suffix ("itau",
// "bradescocnab240"...); empty: recognised from the file (bank code in the header,
// record length, the registry's identifications). Raises kovra::Error when the
// file cannot be read or `banco` names no layout with record tables; a file whose
// layout cannot be recognised gives one fault at line 0 and an empty `sufixo`.
Resultado Valida(const QString& caminho, const QString& banco = {});

// One code of a detail record and its description (empty when the layout does
// not describe it).
struct CodigoExplicado {
    QString codigo;
    QString descricao;
};

// One item of the file (a detail record that carries an amount), as the bank reads it.
struct Item {
    int linha = 0;
    QString registro;
    QString nossoNumero;
    QString seuNumero;
    QString favorecido;
    double valor = 0;
    QString data;        // payment (or due) date, "AAAA-MM-DD"; empty when none
    QString vencimento;  // due date, "AAAA-MM-DD"; empty when none
    QString forma;       // how it is paid: the record ("transação 31"), in CNAB 240 with the
                         // lot's form of payment ("segmento A, forma de lançamento 41")
    std::vector<CodigoExplicado> ocorrencias;
};

struct Explicacao {
    QString sufixo;
    QString leiaute;
    bool retorno = false;
    std::vector<Item> itens;
};

// The items of the file at `caminho` (same recognition as Valida). Raises
// kovra::Error when the file cannot be read or its layout is not recognised.
Explicacao Explica(const QString& caminho, const QString& banco = {});

}  // namespace kovra::validacao
