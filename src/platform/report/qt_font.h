#pragma once
// The Qt font of a report font, in one place: a band measured with one font and
// painted with another would be cut or overflow.

#include <QFont>

#include "kovrabank/report.h"

namespace kovra::report {

inline QFont QtFont(const Font& f)
{
    QFont font;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

}  // namespace kovra::report
