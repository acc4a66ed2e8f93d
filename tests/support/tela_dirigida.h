#pragma once
// Fixture of the screen tests: the host database of the engine under test, the
// modal screens a test expects in the order it expects them (each acted on by its
// Acao from inside its loop; an unexpected one fails the test and closes), and
// the errors the screens' handlers showed.
#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

#include "kovrabank/entry.h"
#include "support/dirige.h"
#include "support/remessa_fixture.h"

namespace kovra::test {

class TelaDirigidaTest : public HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        SetErrorHandler([this](QObject*, const std::exception& e) { erros << MensagemDaExcecao(e); });
        tela.onModal = [this](QWidget* w) {
            if (roteiro.empty()) {
                ADD_FAILURE() << "tela inesperada: " << w->windowTitle().toStdString();
                return 0;
            }
            const Acao acao = std::move(roteiro.front());
            roteiro.pop_front();
            return Dirige(w, acao);
        };
    }
    void TearDown() override
    {
        SetErrorHandler({});
        EXPECT_TRUE(roteiro.empty()) << "telas esperadas e não abertas: " << roteiro.size();
        HostDbTest::TearDown();
    }

    std::deque<Acao> roteiro;
    QStringList erros;
};

}  // namespace kovra::test
