// Behaviour of the host objects that the library drives itself.
#include "kovrabank/host.h"
#include "kovrabank/ui.h"

namespace kovra {

bool GeradorFileDialog::Execute()
{
    const std::optional<QString> escolhido = ui::Current().SaveFile(Title, FileName, Filter);
    if (!escolhido || escolhido->trimmed().isEmpty())
        return false;
    FileName = *escolhido;
    return true;
}

}  // namespace kovra
