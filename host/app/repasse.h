/*
 * Each interaction call is forwarded unchanged, with the same arguments and result, to the target
 * given at construction. A subclass overrides only the calls it answers itself and calls the base
 * version to reach the console for the rest. Because the target is held by reference, this class
 * owns nothing and the target must outlive it.
 */
#pragma once
// An interaction service that hands every call to another one: the host's
// special answers (a question answered for the user) override only what they
// change, and every other text still reaches the console as it comes.
#include "kovrabank/ui.h"

namespace kovra::host {

class InteracaoRepassada : public ui::Interaction {
public:
    // Only a reference is kept, so the console or other interaction passed here must stay alive
    // while this object is installed.
    explicit InteracaoRepassada(ui::Interaction& alvo) : alvo_(alvo) {}

    void Message(const QString& text, ui::Icon icon) override { alvo_.Message(text, icon); }
    ui::Button Confirm(const QString& text, const QList<ui::Button>& buttons, ui::Icon icon,
                       ui::Button defaultButton) override
    {
        return alvo_.Confirm(text, buttons, icon, defaultButton);
    }
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override
    {
        return alvo_.InputBox(caption, prompt, defaultText);
    }
    std::optional<QString> OpenFile(const QString& caption, const QString& initial, const QString& filter) override
    {
        return alvo_.OpenFile(caption, initial, filter);
    }
    std::optional<QString> SaveFile(const QString& caption, const QString& initial, const QString& filter) override
    {
        return alvo_.SaveFile(caption, initial, filter);
    }
    void SetClipboard(const QString& text) override { alvo_.SetClipboard(text); }
    QString Clipboard() override { return alvo_.Clipboard(); }
    int ShowModal(QWidget* form) override { return alvo_.ShowModal(form); }
    void Show(QWidget* form) override { alvo_.Show(form); }
    bool ConfiguraImpressao(ui::OpcoesImpressao& opcoes) override { return alvo_.ConfiguraImpressao(opcoes); }
    void BeginTask(const QString& title) override { alvo_.BeginTask(title); }
    bool Progress(const QString& step, qint64 done, qint64 total) override { return alvo_.Progress(step, done, total); }
    bool Cancelled() const override { return alvo_.Cancelled(); }
    void SetCancellable(bool cancellable) override { alvo_.SetCancellable(cancellable); }
    void EndTask() override { alvo_.EndTask(); }

private:
    // This is the single place every forwarded call goes; there is no fallback if the target is
    // destroyed first.
    ui::Interaction& alvo_;
};

}  // namespace kovra::host
