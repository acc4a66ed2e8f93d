// The print dialog of the matrix reports: where the pages go, which pages and
// how many copies, with the texts that did not fit the form shown first.
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "answers.h"
#include "kovrabank/impressora.h"
#include "kovrabank/ui.h"

namespace kovra::ui {

// Builds the dialog from opcoes, runs it modally and returns the QDialog result code. opcoes is
// written back only when the user accepts, so a cancel leaves every field as it came in.
int DialogoImpressao(OpcoesImpressao& opcoes, QWidget* parent,
                     const std::function<void(QDialog&)>& antesDeMostrar)
{
    using Destino = OpcoesImpressao::Destino;
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("DialogoImpressao"));
    dlg.setWindowTitle(QStringLiteral("Imprimir"));
    auto* layout = new QVBoxLayout(&dlg);
    // Clamped so the spin boxes always get a valid range: with totalPaginas 0 the range becomes
    // 1..1.
    const int total = std::max(opcoes.totalPaginas, 1);
    auto* titulo = new QLabel(QStringLiteral("%1 - %2 página(s)").arg(opcoes.titulo).arg(opcoes.totalPaginas), &dlg);
    layout->addWidget(titulo);

    // The warning list appears only when there is something to warn about, one warning per line
    // and read-only.
    if (!opcoes.avisos.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("Textos que não couberam no formulário (foram cortados):"), &dlg));
        auto* avisos = new QPlainTextEdit(opcoes.avisos.join(QLatin1Char('\n')), &dlg);
        avisos->setObjectName(QStringLiteral("avisos"));
        avisos->setReadOnly(true);
        avisos->setMaximumHeight(90);
        layout->addWidget(avisos);
    }

    auto* grupo = new QGroupBox(QStringLiteral("Destino"), &dlg);
    auto* grade = new QFormLayout(grupo);
    auto* rImpressora = new QRadioButton(QStringLiteral("&Impressora"), grupo);
    rImpressora->setObjectName(QStringLiteral("rImpressora"));
    auto* fila = new QComboBox(grupo);
    fila->setObjectName(QStringLiteral("fila"));
    fila->setEditable(true);
    fila->addItems(impressora::Filas());
    // An empty stored queue preselects impressora::FilaPadrao(). The combo is editable, so a queue
    // that is not in Filas() can still be typed.
    fila->setCurrentText(opcoes.fila.isEmpty() ? impressora::FilaPadrao() : opcoes.fila);
    grade->addRow(rImpressora, fila);
    auto* rArquivo = new QRadioButton(QStringLiteral("&Arquivo"), grupo);
    rArquivo->setObjectName(QStringLiteral("rArquivo"));
    auto* linhaArquivo = new QHBoxLayout;
    auto* arquivo = new QLineEdit(opcoes.arquivo, grupo);
    arquivo->setObjectName(QStringLiteral("arquivo"));
    auto* procurar = new QPushButton(QStringLiteral("..."), grupo);
    procurar->setMaximumWidth(32);
    linhaArquivo->addWidget(arquivo);
    linhaArquivo->addWidget(procurar);
    grade->addRow(rArquivo, linhaArquivo);
    auto* rVisualizar = new QRadioButton(QStringLiteral("&Visualizar na tela"), grupo);
    rVisualizar->setObjectName(QStringLiteral("rVisualizar"));
    grade->addRow(rVisualizar);
    layout->addWidget(grupo);
    // The ids given here are the Destino values, which is how checkedId() is cast straight back to
    // a Destino after exec.
    auto* destinos = new QButtonGroup(&dlg);
    destinos->addButton(rImpressora, int(Destino::Impressora));
    destinos->addButton(rArquivo, int(Destino::Arquivo));
    destinos->addButton(rVisualizar, int(Destino::Visualizar));
    destinos->button(int(opcoes.destino))->setChecked(true);
    // The lambda captures locals by reference. It only runs while exec() is in progress, when all
    // of them are alive. Choosing a file also switches the destination to Arquivo.
    QObject::connect(procurar, &QPushButton::clicked, &dlg, [&] {
        const QString f = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Gravar em"), arquivo->text(),
                                                       QStringLiteral("Impressora matricial (*.prn)"));
        if (!f.isEmpty()) {
            arquivo->setText(f);
            rArquivo->setChecked(true);
        }
    });

    auto* faixa = new QHBoxLayout;
    auto* de = new QSpinBox(&dlg);
    de->setObjectName(QStringLiteral("paginaInicial"));
    auto* ate = new QSpinBox(&dlg);
    ate->setObjectName(QStringLiteral("paginaFinal"));
    de->setRange(1, total);
    ate->setRange(1, total);
    de->setValue(std::clamp(opcoes.paginaInicial, 1, total));
    // A paginaFinal of 0 or less means up to the last page: with 10 pages and paginaFinal 0 the
    // box shows 10.
    ate->setValue(opcoes.paginaFinal > 0 ? std::clamp(opcoes.paginaFinal, 1, total) : total);
    auto* copias = new QSpinBox(&dlg);
    copias->setObjectName(QStringLiteral("copias"));
    copias->setRange(1, 99);
    copias->setValue(std::max(1, opcoes.copias));
    faixa->addWidget(new QLabel(QStringLiteral("Páginas de"), &dlg));
    faixa->addWidget(de);
    faixa->addWidget(new QLabel(QStringLiteral("até"), &dlg));
    faixa->addWidget(ate);
    faixa->addSpacing(16);
    faixa->addWidget(new QLabel(QStringLiteral("Cópias"), &dlg));
    faixa->addWidget(copias);
    faixa->addStretch();
    layout->addLayout(faixa);
    // Raising the first page raises the lower bound of the last page, so the range cannot be
    // inverted. The connection fires only on later changes, hence the explicit call for the
    // starting value.
    QObject::connect(de, &QSpinBox::valueChanged, ate, [ate](int v) { ate->setMinimum(v); });
    ate->setMinimum(de->value());

    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    botoes->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Imprimir"));
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(botoes);

    // Runs on the fully built dialog before it is shown. The object names set above are what the
    // hook can look the widgets up by.
    if (antesDeMostrar)
        antesDeMostrar(dlg);
    const int r = dlg.exec();
    if (r != QDialog::Accepted)
        return r;
    opcoes.destino = static_cast<Destino>(destinos->checkedId());
    opcoes.fila = fila->currentText().trimmed();
    opcoes.arquivo = arquivo->text().trimmed();
    opcoes.paginaInicial = de->value();
    // Stored back in the same convention as it was read: picking the last page saves 0, so with 10
    // pages "1 até 10" becomes paginaInicial 1 and paginaFinal 0.
    opcoes.paginaFinal = ate->value() == total ? 0 : ate->value();
    opcoes.copias = copias->value();
    return r;
}

}  // namespace kovra::ui
