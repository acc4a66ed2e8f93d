#pragma once
// Small rules every bank unit of the remittance reads alike: the two-digit codes
// of modalities and document types, a code among a list, an empty field, and a
// name as the records write it.

#include <QString>
#include <initializer_list>

#include "kovrabank/text.h"
#include "layouts/layout.h"

namespace kovra::remessa {

// Two-digit code of a modality or document type: trimmed, "1" -> "01".
inline QString Codigo(const QString& texto)
{
    const QString t = Trim(texto);
    return t.size() == 1 && t[0].isDigit() ? u'0' + t : t;
}

inline bool Em(const QString& codigo, std::initializer_list<const char*> lista)
{
    for (const char* c : lista)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// Empty once trimmed (a Null reads as empty).
inline bool Vazio(const layout::Linha& l, const QString& campo)
{
    return Trim(l.Texto(campo)).isEmpty();
}

// Names of people and places: first n, upper, S(n), plain.
inline layout::Valor Nome(const layout::Linha& l, const QString& campo, int n)
{
    using namespace layout;
    return De(l, campo) | Primeiros(n) | Maiusculas | S(n) | SemAcentos;
}

}  // namespace kovra::remessa
