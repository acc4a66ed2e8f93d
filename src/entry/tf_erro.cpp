// The error form and its Translate handler.
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"

namespace kovra {

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(480, 220);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    CopiarInformacoesTecnicas = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Fechar = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar->setShortcut(QKeySequence(Qt::Key_Return));
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->exec(Memo1->mapToGlobal(pos)); });
    connect(CopiarInformacoesTecnicas, &QAction::triggered, this,
            [this] { CopiarInformacoesTecnicasClick(); });
    connect(Fechar, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
    addAction(Fechar);

    SpeedButton1 = new QPushButton(QStringLiteral("&OK"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setDefault(true);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
}

QString TF_Erro::InformacoesTecnicas() const
{
    return QStringLiteral("****** Mensagem Exibida ******\n") + Memo1->toPlainText() +
           QStringLiteral("\n\n****** Mensagem Técnica ******\n") + sMensagemTecnica +
           QLatin1Char('\n');
}

void TF_Erro::CopiarInformacoesTecnicasClick()
{
    ui::Current().SetClipboard(InformacoesTecnicas());
}

namespace {

QString messageOf(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Error*>(&e))
        return err->Message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace

void TF_Erro::Translate(QObject* /*sender*/, const std::exception& e)
{
    const QString message = messageOf(e);
    if (!message.contains(QStringLiteral("CTB_ONLINE"))) {
        sMensagemTecnica = MensagemDaExcecao(e);
        QString shown;
        try {
            db::Query q;
            q.SQLAdd(QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"));
            q.ParamByName(QStringLiteral("1")).SetValue(message);
            q.Open();
            shown = q.FieldByName(QStringLiteral("mensagem")).AsString();
        } catch (...) {
            // Without the database's text the raw message is still better than none.
            shown = message;
        }
        if (shown.isEmpty())
            shown = message;
        Memo1->setPlainText(shown);
        ui::Current().ShowModal(this);
        return;
    }

    // An error of the online accounting posting: record and list its inconsistencies.
    db::Database* database = db::Database::Find(QStringLiteral("Data_Base"));
    if (!database)
        throw Error(QStringLiteral("Banco de dados não conectado."));
    database->Execute(QStringLiteral("BEGIN") +
                      QStringLiteral("  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
                      QStringLiteral("END;"));
    auto clear = [database] {
        database->Execute(QStringLiteral("BEGIN") +
                          QStringLiteral("  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                          QStringLiteral("  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
                          QStringLiteral("END;"));
    };
    try {
        auto* form = new TF_Inconsistencia_Contabil();
        try {
            form->ReabreLista();
            if (!form->Q_Inconsistencia->IsEmpty())
                ui::Current().ShowModal(form);
        } catch (...) {
            delete form;
            throw;
        }
        delete form;
    } catch (...) {
        clear();
        throw;
    }
    clear();
}

TF_Inconsistencia_Contabil::TF_Inconsistencia_Contabil(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Inconsistencia_Contabil"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(820, 420);
    Q_Inconsistencia = new db::Query();
    Q_Inconsistencia->SQLAdd(QStringLiteral("select I.*, substr(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"));
    Q_Inconsistencia->SQLAdd(QStringLiteral("  from KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO I"));
    Q_Inconsistencia->SQLAdd(QStringLiteral(" order by I.DATA, I.ESPECIE"));
    Grid = new QTableView(this);
    Grid->setModel(Q_Inconsistencia->Model());
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->horizontalHeader()->setStretchLastSection(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

TF_Inconsistencia_Contabil::~TF_Inconsistencia_Contabil()
{
    Grid->setModel(nullptr);
    delete Q_Inconsistencia;
}

void TF_Inconsistencia_Contabil::ReabreLista()
{
    Q_Inconsistencia->Close();
    Q_Inconsistencia->Open();
}

}  // namespace kovra
