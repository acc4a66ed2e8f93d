#include <QWidget>

#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/ui.h"

namespace kovra {

void ExibeFormulario(QWidget* form, bool modal)
{
    if (!form)
        return;
    if (!modal) {
        ui::Current().Show(form);
        return;
    }
    // More than three hours (0.125 day) between the server and this workstation
    // means dates typed here would be wrong on the server; exactly three still opens.
    constexpr qint64 limit = 3 * 60 * 60 * 1000;
    bool refuse = false;
    try {
        const QDateTime server = DataHoraServidor();
        const QDateTime local = Clock::Now();
        refuse = server.addMSecs(-limit) > local || server.addMSecs(limit) < local;
    } catch (...) {
        delete form;
        throw;
    }
    if (refuse)
        ui::Current().Message(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                              ui::Icon::Warning);
    else
        ui::Current().ShowModal(form);
    delete form;
}

}  // namespace kovra
