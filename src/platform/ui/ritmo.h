#pragma once
// When a long task's display is refreshed. A run reports every item, tens of
// thousands a second; the display wants a few refreshes a second. Reading the
// clock on every report would already cost more than the report itself on some
// machines, so the clock is read only every `passo_` reports, a stride that
// doubles (up to 64) while those reports take less than a millisecond and halves
// when they take more than ten. A new step starts again from one: its items may
// be far slower than the last step's.
#include <QElapsedTimer>
#include <QtGlobal>

namespace kovra::ui::detail {

class Ritmo {
public:
    // `atraso`: nothing is shown before the task has run that long (ms);
    // `intervalo`: at most one refresh in that time (ms).
    Ritmo(qint64 atraso, qint64 intervalo) : atraso_(atraso), intervalo_(intervalo) {}

    void Inicia()
    {
        relogio_.start();
        proxima_ = atraso_;
        passo_ = 1;
        chamadas_ = 0;
        medido_ = false;
    }

    void MudaIntervalo(qint64 intervalo) { intervalo_ = intervalo; }

    // A new step: the clock is read at the next report.
    void NovaEtapa()
    {
        passo_ = 1;
        chamadas_ = 0;
        medido_ = false;
    }

    // Whether a refresh is due now.
    bool Vez()
    {
        if (++chamadas_ < passo_)
            return false;
        chamadas_ = 0;
        const qint64 agora = relogio_.elapsed();
        // The first read of a step only starts the measure.
        const qint64 desde = medido_ ? agora - ultimaLeitura_ : 5;
        ultimaLeitura_ = agora;
        medido_ = true;
        if (desde < 1 && passo_ < 64)
            passo_ *= 2;
        else if (desde > 10 && passo_ > 1)
            passo_ /= 2;
        if (agora < proxima_)
            return false;
        proxima_ = agora + intervalo_;
        return true;
    }

private:
    QElapsedTimer relogio_;
    qint64 atraso_;
    qint64 intervalo_;
    qint64 proxima_ = 0;
    qint64 ultimaLeitura_ = 0;
    int passo_ = 1;
    int chamadas_ = 0;
    bool medido_ = false;
};

}  // namespace kovra::ui::detail
