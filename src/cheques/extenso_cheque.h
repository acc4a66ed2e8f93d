#pragma once
// The amount in words as a cheque form takes it: two lines in brackets, the words
// carried over from the first line to the second character by character (a word
// may be split), and the rest of the line closed with asterisks so that nothing
// can be written after the amount.

#include <QString>

namespace kovra::cheques {

struct LinhasExtenso {
    QString linha1;
    QString linha2;
};

// `valorNaLinha`: the company prints the amount in figures at the start of the
// first line ("(1.234,56)(UM MIL, ..."); otherwise the first line holds words only.
LinhasExtenso ExtensoDoCheque(double valor, bool valorNaLinha);

}  // namespace kovra::cheques
