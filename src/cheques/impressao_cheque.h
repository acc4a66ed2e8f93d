#pragma once
// What a cheque run puts on paper and on disk: the cheques on the bank's form,
// their backs (the titles each cheque pays) and the plain-text file copies
// ("Cheque.txt"). Everything here composes from the data it is given; reading
// the data and asking the user belong to the cheque screen.

#include <QByteArray>
#include <QString>
#include <vector>

#include "cheques/cheques.h"
#include "kovrabank/rdprint.h"

namespace kovra::cheques {

// The page of the bank's form: `quantidadeCheques` cheques of `largura` columns
// side by side, `quantidadeLinhas` lines. With `espacamento` the line spacing
// follows the form (8 or 6 lines per inch); the backs keep whatever spacing the
// printer has. Call before Abrir.
void ConfiguraFolha(TRDprint& rd, const LeiauteCheque& l, bool espacamento);

// One cheque in position `posicao` (0-based, left to right) of the current page:
// the amount, the amount in words in its two lines, the payee closed with
// asterisks, "<cidade>, dd    <Mês>" and the year. Raises kovra::Error when the
// cheque has no date (nothing is placed then).
void ImprimeCheque(TRDprint& rd, const LeiauteCheque& l, int posicao, const ChequeImpresso& c, const QString& cidade);
// A whole run of cheques, between the caller's Abrir and its Setup/Fechar:
// `quantidadeCheques` per page, a new page only when another cheque follows a
// full one.
void ImprimeCheques(TRDprint& rd, const LeiauteCheque& l, const std::vector<ChequeImpresso>& cheques,
                    const QString& cidade);

// The titles a cheque pays as its back lists them: "DM-004512/1, NP-77", the
// bank's number of a title when it has one, else the title's own number.
QString ListaTitulosVerso(const std::vector<TituloPago>& titulos);
// The back of the cheque in position `posicao`: the sentence and the list, the
// list carried over to up to five more rows. A list longer than the six rows
// ends with "..." in its last row.
void ImprimeVerso(TRDprint& rd, const LeiauteCheque& l, int posicao, const QString& lista);
// The backs of a run, one list per cheque in the order of the cheques; a cheque
// with no titles (empty list) keeps its place with a blank back, so that each
// back lands on the reverse of its own cheque.
void ImprimeVersos(TRDprint& rd, const LeiauteCheque& l, const std::vector<QString>& listas);

// The content of "Cheque.txt": one copy per cheque that has rows, numbered from
// `primeiraCopia`, each copy in pages of 34 lines; Windows-1252 with CR LF.
QByteArray CopiasCheque(const std::vector<CopiaCheque>& copias, int primeiraCopia);
// Writes the copies to `caminho`, replacing what was there. Raises kovra::Error
// naming the path when the file cannot be written.
void GravaCopias(const QString& caminho, const QByteArray& conteudo);

}  // namespace kovra::cheques
