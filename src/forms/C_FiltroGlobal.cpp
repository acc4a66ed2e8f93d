// The filter dialog of the entry grids.
#include "forms/C_FiltroGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"

namespace kovra::forms {

namespace {

// Written before " order by" so that the list screen's sort can find and cut off an ordering built
// here.
const QString kMarcaOrdem = QStringLiteral("/* Clausula ORDER BY */");

QPushButton* botao(QWidget* pai, const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(nome);
    // Without auto-default, Enter in the dialog triggers only BtnOK, the explicit default, and
    // never whichever button has focus.
    b->setAutoDefault(false);
    return b;
}

QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, QWidget* amigo)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    l->setBuddy(amigo);
    return l;
}

QListWidget* lista(QWidget* pai, const QString& nome)
{
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

// An ordering entry: the column name (quotes the caller may have kept dropped)
// and whether it is descending.
struct Entrada {
    QString nome;
    bool desc = false;
};

// Example: "\"Nome \"\"X\"\"\" desc" gives desc true and name Nome "X". The suffix test ignores
// case, so "VALOR DESC" gives VALOR, descending.
Entrada partes(const QString& entrada)
{
    static const QString sufixo = QStringLiteral(" desc");
    Entrada e;
    QString t = entrada.trimmed();
    if (t.endsWith(sufixo, Qt::CaseInsensitive)) {
        e.desc = true;
        t = t.chopped(sufixo.size()).trimmed();
    }
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    e.nome = t;
    return e;
}

bool ehData(db::FieldType t)
{
    return t == db::FieldType::Date || t == db::FieldType::DateTime;
}

bool ehNumero(db::FieldType t)
{
    // Boolean columns count as numbers, so they take a numeric literal.
    return t == db::FieldType::Integer || t == db::FieldType::Float || t == db::FieldType::Boolean;
}

// "15/1/2024" -> the date; anything that is not a real day/month/year is nothing.
std::optional<QDate> leData(const QString& digitado)
{
    // Example: "15/1/2024" gives 15 January 2024. "31/2/2024" fits the pattern but is no valid
    // date, and "15-01-2024" does not fit; both give nothing.
    static const QRegularExpression forma(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto m = forma.match(digitado.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// A typed number as an SQL numeric literal. The regional form comes first
// ("1.234,56" in Brazil: group separators every three digits, decimal comma),
// then the plain one ("1234.56"); a user who types "1.234" means a thousand.
std::optional<QString> leNumero(const QString& digitado)
{
    const QString t = digitado.trimmed();
    const QLocale local;
    const QString grupo = QRegularExpression::escape(local.groupSeparator());
    const QString decimal = QRegularExpression::escape(local.decimalPoint());
    // Built from the current locale each call. With "." as group separator and "," as decimal
    // point, "-1.234,56" matches: the sign is "-", the integer part "1.234" loses its separators
    // to 1234, and the fraction is 56, giving "-1234.56".
    const QRegularExpression regional(QStringLiteral(R"(^([+-]?)(\d{1,3}(?:%1\d{3})+|\d+)(?:%2(\d+))?$)")
                                          .arg(grupo, decimal));
    // Tried second. "1234.56" fails the regional form in that locale because ".56" is left over,
    // then matches here unchanged; "+5" gives "5".
    static const QRegularExpression simples(QStringLiteral(R"(^([+-]?)(\d+)(?:\.(\d+))?$)"));
    for (const QRegularExpression* forma : {&regional, &simples}) {
        const auto m = forma->match(t);
        if (!m.hasMatch())
            continue;
        QString inteiro = m.captured(2);
        inteiro.remove(local.groupSeparator());
        QString sql = (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + inteiro;
        if (m.capturedLength(3) > 0)
            sql += QLatin1Char('.') + m.captured(3);
        return sql;
    }
    return std::nullopt;
}

QString mensagemDe(const std::exception& e)
{
    // An Error gives its own message; any other exception gives its what() text decoded in the
    // local 8-bit encoding.
    if (const auto* erro = dynamic_cast<const Error*>(&e))
        return erro->Message();
    return QString::fromLocal8Bit(e.what());
}

QPointer<TF_FiltroGlobal>& instancia()
{
    // One dialog per process. The QPointer becomes null if the dialog is deleted elsewhere, and
    // F_FiltroGlobal then builds a new one.
    static QPointer<TF_FiltroGlobal> f;
    return f;
}

}  // namespace

QString NomeSql(const QString& coluna)
{
    QString n = coluna;
    // Example: Nome"X becomes "Nome""X"". Being quoted, the name must match the column's spelling
    // exactly.
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString TextoSql(const QString& valor, db::Engine motor)
{
    QString v = valor;
    // Example: O'Brien becomes 'O''Brien'. On PostgreSQL a\b additionally becomes E'a\\b'.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    // PostgreSQL reads a backslash in a plain literal as an escape when the session
    // has standard_conforming_strings off, and "\'" would then end the literal
    // early. An E'' literal reads backslashes the same way in every session.
    if (motor == db::Engine::PostgreSQL && v.contains(QLatin1Char('\\'))) {
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        return QStringLiteral("E'") + v + QLatin1Char('\'');
    }
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

TF_FiltroGlobal::TF_FiltroGlobal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    setWindowTitle(QStringLiteral("Filtro"));
    resize(720, 460);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Page "Critério de Seleção".
    auto* criterio = new QWidget(PageControl);
    criterio->setObjectName(QStringLiteral("TabCriterio"));
    ListCampos = lista(criterio, QStringLiteral("ListCampos"));
    MemoWhere = new QPlainTextEdit(criterio);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    MemoWhere->setTabChangesFocus(true);
    BtnLimpar = botao(criterio, QStringLiteral("BtnLimpar"), QStringLiteral("&Limpar"));
    BtnRestaurar = botao(criterio, QStringLiteral("BtnRestaurar"), QStringLiteral("&Restaurar"));
    BtnIgual = botao(criterio, QStringLiteral("BtnIgual"), QStringLiteral("="));
    BtnDiferente = botao(criterio, QStringLiteral("BtnDiferente"), QStringLiteral("<>"));
    BtnMenor = botao(criterio, QStringLiteral("BtnMenor"), QStringLiteral("<"));
    BtnMenorIgual = botao(criterio, QStringLiteral("BtnMenorIgual"), QStringLiteral("<="));
    BtnMaior = botao(criterio, QStringLiteral("BtnMaior"), QStringLiteral(">"));
    BtnMaiorIgual = botao(criterio, QStringLiteral("BtnMaiorIgual"), QStringLiteral(">="));
    BtnAbreParentese = botao(criterio, QStringLiteral("BtnAbreParentese"), QStringLiteral("("));
    BtnFechaParentese = botao(criterio, QStringLiteral("BtnFechaParentese"), QStringLiteral(")"));
    BtnE = botao(criterio, QStringLiteral("BtnE"), QStringLiteral("E"));
    BtnOu = botao(criterio, QStringLiteral("BtnOu"), QStringLiteral("OU"));
    BtnIniciado = botao(criterio, QStringLiteral("BtnIniciado"), QStringLiteral("Iniciado por"));
    BtnContendo = botao(criterio, QStringLiteral("BtnContendo"), QStringLiteral("Contendo"));
    BtnFinalizado = botao(criterio, QStringLiteral("BtnFinalizado"), QStringLiteral("Finalizado por"));
    BtnPeriodo = botao(criterio, QStringLiteral("BtnPeriodo"), QStringLiteral("Período"));

    // Row 0 holds the six comparisons. Row 1 holds the parentheses and E/OU, with Período spanning
    // two columns. Row 2 holds the three LIKE buttons, each spanning two columns.
    auto* operadores = new QGridLayout;
    const QList<QPushButton*> comparacoes = {BtnIgual, BtnDiferente, BtnMenor, BtnMenorIgual, BtnMaior, BtnMaiorIgual};
    for (int i = 0; i < comparacoes.size(); ++i)
        operadores->addWidget(comparacoes[i], 0, i);
    const QList<QPushButton*> juncoes = {BtnAbreParentese, BtnFechaParentese, BtnE, BtnOu};
    for (int i = 0; i < juncoes.size(); ++i)
        operadores->addWidget(juncoes[i], 1, i);
    operadores->addWidget(BtnPeriodo, 1, 4, 1, 2);
    const QList<QPushButton*> semelhancas = {BtnIniciado, BtnContendo, BtnFinalizado};
    for (int i = 0; i < semelhancas.size(); ++i)
        operadores->addWidget(semelhancas[i], 2, 2 * i, 1, 2);
    auto* limpeza = new QHBoxLayout;
    limpeza->addStretch(1);
    limpeza->addWidget(BtnLimpar);
    limpeza->addWidget(BtnRestaurar);

    auto* colunaCampos = new QVBoxLayout;
    colunaCampos->addWidget(rotulo(criterio, QStringLiteral("LabelCampos"), QStringLiteral("Campos disponíveis"), ListCampos));
    colunaCampos->addWidget(ListCampos, 1);
    auto* colunaCriterio = new QVBoxLayout;
    colunaCriterio->addWidget(rotulo(criterio, QStringLiteral("LabelCriterio"), QStringLiteral("Critério"), MemoWhere));
    colunaCriterio->addWidget(MemoWhere, 1);
    colunaCriterio->addLayout(operadores);
    colunaCriterio->addLayout(limpeza);
    auto* paginaCriterio = new QHBoxLayout(criterio);
    paginaCriterio->addLayout(colunaCampos, 2);
    paginaCriterio->addLayout(colunaCriterio, 5);
    PageControl->addTab(criterio, QStringLiteral("Critério de Seleção"));

    // Page "Classificação".
    auto* classificacao = new QWidget(PageControl);
    classificacao->setObjectName(QStringLiteral("TabClassificacao"));
    ListDisponiveis = lista(classificacao, QStringLiteral("ListDisponiveis"));
    ListClassificar = lista(classificacao, QStringLiteral("ListClassificar"));
    CheckDecrescente = new QCheckBox(QStringLiteral("Decrescente"), classificacao);
    CheckDecrescente->setObjectName(QStringLiteral("CheckDecrescente"));
    BtnAdiciona = botao(classificacao, QStringLiteral("BtnAdiciona"), QStringLiteral("&Adiciona >>"));
    BtnRemove = botao(classificacao, QStringLiteral("BtnRemove"), QStringLiteral("<< &Remove"));

    auto* colunaDisponiveis = new QVBoxLayout;
    colunaDisponiveis->addWidget(rotulo(classificacao, QStringLiteral("LabelDisponiveis"),
                                        QStringLiteral("Campos disponíveis"), ListDisponiveis));
    colunaDisponiveis->addWidget(ListDisponiveis, 1);
    auto* meio = new QVBoxLayout;
    meio->addStretch(1);
    meio->addWidget(BtnAdiciona);
    meio->addWidget(BtnRemove);
    meio->addSpacing(12);
    meio->addWidget(CheckDecrescente);
    meio->addStretch(1);
    auto* colunaClassificar = new QVBoxLayout;
    colunaClassificar->addWidget(rotulo(classificacao, QStringLiteral("LabelClassificar"),
                                        QStringLiteral("Classificar por"), ListClassificar));
    colunaClassificar->addWidget(ListClassificar, 1);
    auto* paginaClassificacao = new QHBoxLayout(classificacao);
    paginaClassificacao->addLayout(colunaDisponiveis, 1);
    paginaClassificacao->addLayout(meio);
    paginaClassificacao->addLayout(colunaClassificar, 1);
    PageControl->addTab(classificacao, QStringLiteral("Classificação"));

    BtnOK = botao(this, QStringLiteral("BtnOK"), QStringLiteral("&OK"));
    BtnOK->setDefault(true);
    BtnCancela = botao(this, QStringLiteral("BtnCancela"), QStringLiteral("&Cancela"));
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(BtnOK);
    rodape->addWidget(BtnCancela);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(rodape);

    // Every handler runs guarded: nothing escapes into Qt's event loop.
    const auto liga = [this](QPushButton* b, std::function<void()> acao) {
        connect(b, &QPushButton::clicked, this, [this, acao = std::move(acao)] { GuardEvent(this, acao); });
    };
    liga(BtnIgual, [this] { Comparacao(QStringLiteral("=")); });
    liga(BtnDiferente, [this] { Comparacao(QStringLiteral("<>")); });
    liga(BtnMenor, [this] { Comparacao(QStringLiteral("<")); });
    liga(BtnMenorIgual, [this] { Comparacao(QStringLiteral("<=")); });
    liga(BtnMaior, [this] { Comparacao(QStringLiteral(">")); });
    liga(BtnMaiorIgual, [this] { Comparacao(QStringLiteral(">=")); });
    liga(BtnAbreParentese, [this] { acrescenta(QStringLiteral("(")); });
    liga(BtnFechaParentese, [this] { acrescenta(QStringLiteral(")")); });
    liga(BtnE, [this] { acrescenta(QStringLiteral(" AND ")); });
    liga(BtnOu, [this] { acrescenta(QStringLiteral(" OR ")); });
    // The flags place the % wildcard: Iniciado por gives value%, Contendo %value%, Finalizado por
    // %value.
    liga(BtnIniciado, [this] { Semelhanca(QStringLiteral("Iniciado por"), false, true); });
    liga(BtnContendo, [this] { Semelhanca(QStringLiteral("Contendo"), true, true); });
    liga(BtnFinalizado, [this] { Semelhanca(QStringLiteral("Finalizado por"), true, false); });
    liga(BtnPeriodo, [this] { Periodo(); });
    liga(BtnLimpar, [this] { MemoWhere->clear(); });
    // Goes back to the criterion the dialog was opened with, not to an empty one.
    liga(BtnRestaurar, [this] { MemoWhere->setPlainText(criterioInicial_); });
    liga(BtnAdiciona, [this] { Adiciona(); });
    liga(BtnRemove, [this] { Remove(); });
    liga(BtnOK, [this] {
        // A refused criterion keeps the dialog open, with the error already shown by Confirma.
        if (Confirma()) {
            confirmado_ = true;
            accept();
        }
    });
    liga(BtnCancela, [this] { reject(); });
    connect(ListDisponiveis, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        GuardEvent(this, [this, item] {
            // The item is made current first because Adiciona and Remove act only on a current,
            // selected item.
            ListDisponiveis->setCurrentItem(item);
            Adiciona();
        });
    });
    connect(ListClassificar, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        GuardEvent(this, [this, item] {
            ListClassificar->setCurrentItem(item);
            Remove();
        });
    });
}

TF_FiltroGlobal::~TF_FiltroGlobal() = default;

QString TF_FiltroGlobal::Filtro(db::Query& query, bool hidden)
{
    // Returned unchanged when not confirmed; filtra treats that as nothing to apply.
    const QString atual = query.SQLText();
    confirmado_ = false;
    banco_ = query.ResolveDatabase();
    motor_ = banco_->dialect().engine();
    // An empty SQL_MAINTABLE makes the query's current text the base.
    base_ = SQL_MAINTABLE.trimmed().isEmpty() ? atual : SQL_MAINTABLE;

    // Name, type and value of each query parameter. Used to bind the probes here and read back by
    // the list screen to rebind the rewritten query.
    ParametersValues.clear();
    for (int i = 0; i < query.ParamCount(); ++i) {
        const db::Param& p = query.Params(i);
        ParametersValues.append({p.Name(), p.Value().metaType(), p.Value()});
    }
    ParametersCount = int(ParametersValues.size());

    // Must come before preparaClassificacao, which looks the remembered ordering up in colunas_.
    preparaColunas(query);
    criterioInicial_ = Criterio;
    MemoWhere->setPlainText(Criterio);
    CheckDecrescente->setChecked(false);
    preparaClassificacao();
    PageControl->setCurrentIndex(0);

    // Hidden runs confirm straight away with the remembered Criterio placed in MemoWhere, without
    // showing anything.
    if (hidden)
        confirmado_ = Confirma();
    else
        ui::Current().ShowModal(this);  // only OK's handler sets confirmado_
    return confirmado_ ? ResultCommand : atual;
}

void TF_FiltroGlobal::preparaColunas(db::Query& query)
{
    colunas_.clear();
    ListCampos->clear();
    // An open query gives its columns directly; only a closed one needs the probe below.
    if (query.FieldCount() > 0) {
        for (int i = 0; i < query.FieldCount(); ++i) {
            const db::Field f = query.Fields(i);
            colunas_.push_back({f.FieldName(), f.DataType()});
        }
    } else {
        // A closed query has no columns yet: ask the base for them without rows.
        db::Query sonda(banco_);
        // Example: base "select id from t" becomes "SELECT * FROM ( select id from t) X where 1 =
        // 0", which yields the columns and no rows.
        sonda.SetSQL(QStringLiteral("SELECT * FROM ( ") + base_ + QStringLiteral(") X where 1 = 0"));
        for (int i = 0; i < sonda.ParamCount(); ++i)
            for (const ParametroFiltro& p : ParametersValues)
                if (p.Name.compare(sonda.Params(i).Name(), Qt::CaseInsensitive) == 0)
                    sonda.Params(i).SetValue(p.Value);
        sonda.Open();
        for (int i = 0; i < sonda.FieldCount(); ++i) {
            const db::Field f = sonda.Fields(i);
            colunas_.push_back({f.FieldName(), f.DataType()});
        }
    }
    for (const Coluna& c : colunas_)
        ListCampos->addItem(c.nome);
}

// Example: Ordenacao {"NOME desc"} over columns id and nome puts "nome desc" in Classificar and id
// in Disponiveis. Each column ends up in only one list, and Disponiveis keeps the query's column
// order.
void TF_FiltroGlobal::preparaClassificacao()
{
    ListDisponiveis->clear();
    ListClassificar->clear();
    QStringList usadas;
    for (const QString& entrada : Ordenacao) {
        const Entrada e = partes(entrada);
        if (e.nome.isEmpty())
            continue;
        // The names as this engine spells them: an ordering remembered in upper
        // case still finds PostgreSQL's lower-case columns.
        const Coluna* c = coluna(e.nome);
        // A remembered name that matches no column is kept as written.
        const QString nome = c ? c->nome : e.nome;
        ListClassificar->addItem(e.desc ? nome + QStringLiteral(" desc") : nome);
        usadas << nome;
    }
    for (const Coluna& c : colunas_)
        if (!usadas.contains(c.nome, Qt::CaseInsensitive))
            ListDisponiveis->addItem(c.nome);
}

const TF_FiltroGlobal::Coluna* TF_FiltroGlobal::coluna(const QString& nome) const
{
    // An exact match wins first, so two columns that differ only by case are not confused.
    for (const Coluna& c : colunas_)
        if (c.nome == nome)
            return &c;
    for (const Coluna& c : colunas_)
        if (c.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TF_FiltroGlobal::Coluna* TF_FiltroGlobal::colunaSelecionada() const
{
    const QListWidgetItem* item = ListCampos->currentItem();
    // A current item that is not selected counts as no field chosen.
    if (!item || !item->isSelected())
        return nullptr;
    return coluna(item->text());
}

// Example: a date column with "5/3/2024" gives TO_DATE('05/03/2024', 'DD-MM-YYYY'). An unreadable
// value warns the user and gives nothing, so the caller appends nothing.
std::optional<QString> TF_FiltroGlobal::valorSql(const Coluna& c, const QString& digitado) const
{
    if (ehData(c.tipo)) {
        const auto d = leData(digitado);
        if (!d) {
            ui::Current().Message(QStringLiteral("Data Inválida!") + QLatin1Char('\n') +
                                      QStringLiteral("Estilo válido : DD/MM/AAAA"),
                                  ui::Icon::Warning);
            return std::nullopt;
        }
        return QStringLiteral("TO_DATE('") + d->toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("', 'DD-MM-YYYY')");
    }
    if (ehNumero(c.tipo)) {
        // Written into the statement as typed, so it must be a number and nothing more.
        const auto n = leNumero(digitado);
        if (!n) {
            ui::Current().Message(QStringLiteral("Número Inválido!") + QLatin1Char('\n') +
                                      QStringLiteral("O campo %1 aceita somente números (ex.: 1.234,56).").arg(c.nome),
                                  ui::Icon::Warning);
            return std::nullopt;
        }
        return *n;
    }
    // Every other type becomes a quoted text literal.
    return TextoSql(digitado, motor_);
}

void TF_FiltroGlobal::acrescenta(const QString& texto)
{
    // Text always goes at the end, wherever the user left the cursor.
    MemoWhere->moveCursor(QTextCursor::End);
    MemoWhere->insertPlainText(texto);
}

void TF_FiltroGlobal::Comparacao(const QString& op)
{
    static const QHash<QString, QString> perguntas = {
        {QStringLiteral("="), QStringLiteral("Valor igual a")},
        {QStringLiteral("<>"), QStringLiteral("Diferente de")},
        {QStringLiteral("<"), QStringLiteral("Menor que")},
        {QStringLiteral("<="), QStringLiteral("Menor ou igual a")},
        {QStringLiteral(">"), QStringLiteral("Maior que")},
        {QStringLiteral(">="), QStringLiteral("Maior ou igual a")},
    };
    const Coluna* c = colunaSelecionada();
    if (!c) {
        ui::Current().Message(QStringLiteral("Selecione um campo disponível!"), ui::Icon::Warning);
        return;
    }
    // No result from the input box means nothing is appended.
    const auto digitado = ui::Current().InputBox(windowTitle(), perguntas.value(op), QString());
    if (!digitado)
        return;
    const auto valor = valorSql(*c, *digitado);
    if (!valor)
        return;
    // Example: column Valor, "=" and "1.234,56" append "Valor" = 1234.56 (the name quoted), after
    // a space. No AND is added, so the user joins conditions with E or OU.
    acrescenta(QLatin1Char(' ') + NomeSql(c->nome) + QLatin1Char(' ') + op + QLatin1Char(' ') + *valor);
}

void TF_FiltroGlobal::Semelhanca(const QString& pergunta, bool curingaAntes, bool curingaDepois)
{
    const Coluna* c = colunaSelecionada();
    if (!c) {
        ui::Current().Message(QStringLiteral("Nenhum campo foi selecionado !"), ui::Icon::Warning);
        return;
    }
    const auto digitado = ui::Current().InputBox(windowTitle(), pergunta, QString());
    if (!digitado)
        return;
    const QString curinga = QStringLiteral("%");
    // The value is always a text literal, even for a numeric column, and any % or _ the user types
    // still acts as a wildcard.
    const QString modelo = (curingaAntes ? curinga : QString()) + *digitado + (curingaDepois ? curinga : QString());
    acrescenta(QLatin1Char(' ') + NomeSql(c->nome) + QStringLiteral(" like ") + TextoSql(modelo, motor_));
}

void TF_FiltroGlobal::Periodo()
{
    const Coluna* c = colunaSelecionada();
    if (!c) {
        ui::Current().Message(QStringLiteral("Selecione um campo disponível!"), ui::Icon::Warning);
        return;
    }
    const auto inicial = ui::Current().InputBox(windowTitle(), QStringLiteral("Valor Inicial"), QString());
    if (!inicial)
        return;
    // Both bounds are validated before anything is written, so cancelling or mistyping the second
    // one leaves the criterion untouched.
    const auto de = valorSql(*c, *inicial);
    if (!de)
        return;
    const auto final_ = ui::Current().InputBox(windowTitle(), QStringLiteral("Valor Final"), QString());
    if (!final_)
        return;
    const auto ate = valorSql(*c, *final_);
    if (!ate)
        return;
    // Example: dates 1/1/2024 to 31/1/2024 append BETWEEN TO_DATE('01/01/2024', ...) AND
    // TO_DATE('31/01/2024', ...). BETWEEN includes both ends.
    acrescenta(QLatin1Char(' ') + NomeSql(c->nome) + QStringLiteral(" BETWEEN ") + *de + QStringLiteral(" AND ") + *ate);
}

void TF_FiltroGlobal::Adiciona()
{
    const int linha = ListDisponiveis->currentRow();
    if (linha < 0 || !ListDisponiveis->currentItem()->isSelected())
        return;
    QListWidgetItem* item = ListDisponiveis->takeItem(linha);
    // The suffix comes from the checkbox at the moment the column is added; changing the checkbox
    // later does not touch entries already in the list.
    const QString texto = CheckDecrescente->isChecked() ? item->text() + QStringLiteral(" desc") : item->text();
    delete item;
    ListClassificar->addItem(texto);
    // The new entry is selected so that a following Remove acts on it.
    ListClassificar->setCurrentRow(ListClassificar->count() - 1);
}

void TF_FiltroGlobal::Remove()
{
    const int linha = ListClassificar->currentRow();
    if (linha < 0 || !ListClassificar->currentItem()->isSelected())
        return;
    QListWidgetItem* item = ListClassificar->takeItem(linha);
    // partes drops any " desc", so the plain name returns to the available list.
    const QString nome = partes(item->text()).nome;
    delete item;
    // Back in its place among the query's columns.
    auto ordem = [this](const QString& n) {
        for (size_t i = 0; i < colunas_.size(); ++i)
            if (colunas_[i].nome.compare(n, Qt::CaseInsensitive) == 0)
                return int(i);
        // Names that are not query columns sort after all others.
        return int(colunas_.size());
    };
    int destino = 0;
    // Example: columns id, nome, valor with Disponiveis [id, valor]. Removing "nome desc" passes
    // id (0 ≤ 1), stops at valor (2 > 1) and inserts at 1, giving [id, nome, valor].
    while (destino < ListDisponiveis->count() && ordem(ListDisponiveis->item(destino)->text()) <= ordem(nome))
        ++destino;
    ListDisponiveis->insertItem(destino, nome);
}

QString TF_FiltroGlobal::ordenacaoSql() const
{
    QStringList partesSql;
    for (int i = 0; i < ListClassificar->count(); ++i) {
        const Entrada e = partes(ListClassificar->item(i)->text());
        // Example: ["nome desc", "id"] gives "nome" desc, "id", with both names quoted.
        partesSql << NomeSql(e.nome) + (e.desc ? QStringLiteral(" desc") : QString());
    }
    return partesSql.join(QStringLiteral(", "));
}

bool TF_FiltroGlobal::Confirma()
{
    const QString criterio = MemoWhere->toPlainText().trimmed();
    const QString extra = CONDICAO_EXTRA.trimmed();
    QString condicao;
    // Example: criterion a = 1 and extra b = 2 give (a = 1) AND (b = 2), so an OR inside either
    // part cannot escape it.
    if (!criterio.isEmpty() && !extra.isEmpty())
        condicao = QLatin1Char('(') + criterio + QStringLiteral(") AND (") + extra + QLatin1Char(')');
    else if (!criterio.isEmpty())
        condicao = QLatin1Char('(') + criterio + QLatin1Char(')');
    else if (!extra.isEmpty())
        condicao = QLatin1Char('(') + extra + QLatin1Char(')');
    const QString ordem = ordenacaoSql();
    // The base is wrapped, so its own WHERE and ORDER BY stay inside and the new condition applies
    // to its result.
    const QString envolta = QStringLiteral("SELECT * FROM ( ") + base_ + QStringLiteral(") X");
    const QString clausulaOrdem = ordem.isEmpty() ? QString() : kMarcaOrdem + QStringLiteral(" order by ") + ordem;

    // The statement runs once without rows before the list is touched, so that a
    // criterion the database refuses never reaches the screen's query.
    const QString prova = envolta +
                          (condicao.isEmpty() ? QStringLiteral(" where 1 = 0")
                                              : QStringLiteral(" where ") + condicao + QStringLiteral(" and 1 = 0")) +
                          clausulaOrdem;
    // Inside an open transaction a savepoint keeps a refused statement from
    // spoiling it (PostgreSQL aborts the whole transaction on an error).
    static const QString ponto = QStringLiteral("kovra_filtro");
    const bool emTransacao = banco_->InTransaction();
    try {
        if (emTransacao)
            banco_->Execute(QStringLiteral("SAVEPOINT ") + ponto);
        // The probe binds the recorded parameters by name, ignoring case, just as the final
        // statement will be bound.
        db::Query q(banco_);
        q.SetSQL(prova);
        for (int i = 0; i < q.ParamCount(); ++i)
            for (const ParametroFiltro& p : ParametersValues)
                if (p.Name.compare(q.Params(i).Name(), Qt::CaseInsensitive) == 0)
                    q.Params(i).SetValue(p.Value);
        q.Open();
        q.Close();
        if (emTransacao)
            banco_->Execute(QStringLiteral("RELEASE SAVEPOINT ") + ponto);
    } catch (const std::exception& e) {
        if (emTransacao) {
            try {
                banco_->Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + ponto);
                banco_->Execute(QStringLiteral("RELEASE SAVEPOINT ") + ponto);
            } catch (...) {
                // The message below is what the user needs; the transaction's owner
                // sees its state on its next statement.
            }
        }
        ui::Current().Message(QStringLiteral("Erro no filtro!") + QLatin1Char('\n') +
                                  QStringLiteral("Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.") +
                                  QLatin1Char('\n') + mensagemDe(e),
                              ui::Icon::Error);
        return false;
    }

    // Only after the probe succeeds are the result and the remembered state replaced. Example:
    // "SELECT * FROM ( select id from t) X where (id > 5)", then the order clause if there is one.
    ResultCommand = envolta + (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao) + clausulaOrdem;
    // The untrimmed text is kept, so Restaurar and the next run show exactly what was typed.
    Criterio = MemoWhere->toPlainText();
    Ordenacao.clear();
    for (int i = 0; i < ListClassificar->count(); ++i)
        Ordenacao << ListClassificar->item(i)->text();
    return true;
}

TF_FiltroGlobal* F_FiltroGlobal()
{
    QPointer<TF_FiltroGlobal>& f = instancia();
    // Created lazily and only when a QApplication exists; otherwise the result is null, which
    // filtra treats as nothing to do.
    if (!f && qobject_cast<QApplication*>(QCoreApplication::instance()))
        f = new TF_FiltroGlobal();
    return f;
}

void LiberaFiltro()
{
    QPointer<TF_FiltroGlobal>& f = instancia();
    // After this, the next F_FiltroGlobal call builds a fresh dialog.
    delete f.data();
    f = nullptr;
}

}  // namespace kovra::forms
