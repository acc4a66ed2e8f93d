// The console interaction of the reference host: texts on standard output,
// answers from --responder or from a terminal.
#include "answers.h"
#include "ritmo.h"

#include <QLocale>
#include <QTextStream>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kovra::ui {

namespace {

QString IconLabel(Icon icon)
{
    switch (icon) {
    case Icon::Information: return u"Informação"_qs;
    case Icon::Warning: return u"Aviso"_qs;
    case Icon::Error: return u"Erro"_qs;
    case Icon::Question: return u"Pergunta"_qs;
    case Icon::None: break;
    }
    return u"Mensagem"_qs;
}

QString IconKey(Icon icon)
{
    switch (icon) {
    case Icon::Information: return u"informacao"_qs;
    case Icon::Warning: return u"aviso"_qs;
    case Icon::Error: return u"erro"_qs;
    case Icon::Question: return u"pergunta"_qs;
    case Icon::None: break;
    }
    return u"nenhum"_qs;
}

QString JsonString(const QString& s)
{
    QString r;
    r.reserve(s.size() + 2);
    r += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"': r += u"\\\""_qs; break;
        case u'\\': r += u"\\\\"_qs; break;
        case u'\n': r += u"\\n"_qs; break;
        case u'\r': r += u"\\r"_qs; break;
        case u'\t': r += u"\\t"_qs; break;
        default:
            if (c.unicode() < 0x20)
                r += u"\\u"_qs + QString::number(c.unicode(), 16).rightJustified(4, u'0');
            else
                r += c;
        }
    }
    r += u'"';
    return r;
}

QString JsonValue(const QVariant& v)
{
    if (v.isNull())
        return u"null"_qs;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? u"true"_qs : u"false"_qs;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!qIsFinite(d))
            return u"null"_qs;
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QStringList: {
        QStringList partes;
        for (const QString& s : v.toStringList())
            partes << JsonString(s);
        return u'[' + partes.join(u',') + u']';
    }
    default:
        return JsonString(v.toString());
    }
}

// One compact JSON object whose keys keep the order they were added in.
class JsonLine {
public:
    JsonLine& Add(const QString& key, const QVariant& value)
    {
        if (!text_.isEmpty())
            text_ += u',';
        text_ += JsonString(key) + u':' + JsonValue(value);
        return *this;
    }
    QString Text() const { return u'{' + text_ + u'}'; }

private:
    QString text_;
};

QVariant OptionalValue(const std::optional<QString>& s)
{
    return s ? QVariant(*s) : QVariant();
}

}  // namespace

// --- long tasks --------------------------------------------------------------

namespace {

// Ctrl-C during a task: the run is asked to stop, and the handler that was
// there before is put back at once, so that a second Ctrl-C acts as it always
// did (usually: ends the process). Only what is async-signal-safe happens here.
volatile std::sig_atomic_t interrompido = 0;
struct sigaction tratadorAnterior;
bool tratadorNosso = false;

extern "C" void AoInterromper(int)
{
    interrompido = 1;
    ::sigaction(SIGINT, &tratadorAnterior, nullptr);
}

void EscreveTudo(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype falta = bytes.size();
    while (falta > 0) {
        const ssize_t n = ::write(fd, p, size_t(falta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // a progress line is never worth failing a run
        p += n;
        falta -= n;
    }
}

}  // namespace

struct ConsoleInteraction::Tarefa {
    int profundidade = 0;
    bool mostra = false;     // the line is shown at all in this task
    bool terminal = false;   // ... rewritten in place on a terminal
    int colunas = 80;        // the terminal's width
    qsizetype naTela = 0;    // characters of the line now on the terminal
    QString etapa;
    detail::Ritmo ritmo{500, 100};
};

void ConsoleInteraction::BeginTask(const QString& /*title*/)
{
    if (!tarefa_)
        tarefa_ = std::make_unique<Tarefa>();
    Tarefa& t = *tarefa_;
    if (t.profundidade++ > 0)
        return;
    interrompido = 0;
    if (!tratadorNosso) {
        struct sigaction nosso {};
        nosso.sa_handler = AoInterromper;
        sigemptyset(&nosso.sa_mask);
        nosso.sa_flags = SA_RESTART;  // a question waiting for its answer keeps waiting
        tratadorNosso = ::sigaction(SIGINT, &nosso, &tratadorAnterior) == 0;
    }
    t.terminal = ::isatty(progressFd_) == 1;
    t.mostra = json_ ? progressForced_ : (t.terminal || progressForced_);
    t.etapa.clear();
    t.naTela = 0;
    if (t.terminal) {
        winsize w {};
        if (::ioctl(progressFd_, TIOCGWINSZ, &w) == 0 && w.ws_col > 10)
            t.colunas = w.ws_col;
    }
    // Off a terminal (asked for with --progresso) the lines are kept by whoever
    // reads them: one a second is plenty, and from the start.
    t.ritmo = t.terminal && !json_ ? detail::Ritmo(500, 100) : detail::Ritmo(0, 1000);
    t.ritmo.Inicia();
}

bool ConsoleInteraction::Progress(const QString& step, qint64 done, qint64 total)
{
    Tarefa* t = tarefa_.get();
    if (!t || t->profundidade == 0)
        return false;
    if (t->mostra) {
        const bool novaEtapa = step.constData() != t->etapa.constData() && step != t->etapa;
        if (novaEtapa) {
            t->etapa = step;
            t->ritmo.NovaEtapa();
        }
        const bool linhaPorLinha = json_ || !t->terminal;
        const bool marco = linhaPorLinha && (novaEtapa || (total > 0 && done == total));
        if (t->ritmo.Vez() || marco) {
            static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
            if (json_) {
                EscreveTudo(progressFd_, (JsonLine()
                                              .Add(u"tipo"_qs, u"progresso"_qs)
                                              .Add(u"etapa"_qs, step)
                                              .Add(u"feito"_qs, done)
                                              .Add(u"total"_qs, total)
                                              .Text() +
                                          u'\n')
                                             .toUtf8());
            } else {
                QString linha = step;
                if (total > 0)
                    linha += u": "_qs + brasil.toString(done) + u" de "_qs + brasil.toString(total) + u" ("_qs +
                             QString::number(qBound(qint64(0), done * 100 / total, qint64(100))) + u"%)"_qs;
                if (!t->terminal) {
                    EscreveTudo(progressFd_, (linha + u'\n').toUtf8());
                } else {
                    // Rewritten in place: never wider than the terminal (a wrapped line
                    // could not be), blanks over what the last one left.
                    linha = linha.left(t->colunas - 1);
                    const qsizetype largura = linha.size();
                    if (largura < t->naTela)
                        linha += QString(t->naTela - largura, u' ');
                    EscreveTudo(progressFd_, (u'\r' + linha).toUtf8());
                    t->naTela = largura;
                }
            }
        }
    }
    return interrompido != 0;
}

bool ConsoleInteraction::Cancelled() const
{
    return tarefa_ && tarefa_->profundidade > 0 && interrompido != 0;
}

void ConsoleInteraction::ClearProgress()
{
    Tarefa* t = tarefa_.get();
    if (!t || t->naTela == 0)
        return;
    EscreveTudo(progressFd_, (u'\r' + QString(t->naTela, u' ') + u'\r').toUtf8());
    t->naTela = 0;
}

void ConsoleInteraction::EndTask()
{
    Tarefa* t = tarefa_.get();
    if (!t || t->profundidade == 0 || --t->profundidade > 0)
        return;
    ClearProgress();
    if (tratadorNosso) {
        ::sigaction(SIGINT, &tratadorAnterior, nullptr);
        tratadorNosso = false;
    }
}

ConsoleInteraction::ConsoleInteraction(bool json, QStringList answers)
    : json_(json), answers_(answers.begin(), answers.end())
{
    ownOut_ = std::make_unique<QTextStream>(stdout);
    out_ = ownOut_.get();
}

ConsoleInteraction::ConsoleInteraction(QTextStream* out, QTextStream* in, bool json,
                                       QStringList answers)
    : json_(json), answers_(answers.begin(), answers.end()), out_(out), in_(in), inGiven_(true)
{
    if (!out_) {
        ownOut_ = std::make_unique<QTextStream>(stdout);
        out_ = ownOut_.get();
    }
}

ConsoleInteraction::~ConsoleInteraction()
{
    while (tarefa_ && tarefa_->profundidade > 0)
        EndTask();
}

void ConsoleInteraction::AddAnswers(const QStringList& answers)
{
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

void ConsoleInteraction::Line(const QString& line)
{
    ClearProgress();
    *out_ << line << '\n';
    out_->flush();
}

std::optional<QString> ConsoleInteraction::NextAnswer(const QString& prompt)
{
    ClearProgress();
    if (!answers_.empty()) {
        QString a = answers_.front();
        answers_.pop_front();
        return a;
    }
    if (!inGiven_ && !ownIn_ && ::isatty(STDIN_FILENO)) {
        ownIn_ = std::make_unique<QTextStream>(stdin);
        in_ = ownIn_.get();
    }
    if (!in_)
        return std::nullopt;
    // The prompt never goes into JSON output: that stays one object per line.
    if (!json_) {
        *out_ << prompt << ": ";
        out_->flush();
    } else if (!inGiven_) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fputs(": ", stderr);
        std::fflush(stderr);
    }
    QString linha;
    if (!in_->readLineInto(&linha))
        return std::nullopt;
    return linha.trimmed();
}

void ConsoleInteraction::Message(const QString& text, Icon icon)
{
    if (json_)
        Line(JsonLine().Add(u"tipo"_qs, u"mensagem"_qs).Add(u"icone"_qs, IconKey(icon))
                 .Add(u"texto"_qs, text).Text());
    else
        Line(u'[' + IconLabel(icon) + u"] "_qs + text);
}

Button ConsoleInteraction::Confirm(const QString& text, const QList<Button>& buttons, Icon icon,
                                   Button defaultButton)
{
    const QList<Button> oferecidos = buttons.isEmpty() ? QList<Button>{Button::Ok} : buttons;
    QStringList legendas;
    for (Button b : oferecidos)
        legendas << ButtonText(b);
    if (!json_)
        Line(u"[Pergunta] "_qs + text + u" ["_qs + legendas.join(u'/') + u']');

    Button escolhido = Button::None;
    const bool temFila = !answers_.empty();
    for (int tentativas = 0; escolhido == Button::None && tentativas < 5; ++tentativas) {
        const std::optional<QString> resposta = NextAnswer(u"Resposta ("_qs + legendas.join(u'/') + u')');
        if (!resposta || resposta->isEmpty())  // none, or Enter: the default
            break;
        escolhido = detail::ButtonFromAnswer(*resposta, oferecidos);
        if (temFila)  // a queued answer is used once, even when it fits no button
            break;
    }
    if (escolhido == Button::None)
        escolhido = detail::DefaultOf(oferecidos, defaultButton);

    if (json_) {
        Line(JsonLine().Add(u"tipo"_qs, u"pergunta"_qs).Add(u"icone"_qs, IconKey(icon))
                 .Add(u"texto"_qs, text).Add(u"botoes"_qs, legendas)
                 .Add(u"resposta"_qs, ButtonText(escolhido)).Text());
    } else {
        Line(u"[Resposta] "_qs + ButtonText(escolhido));
    }
    return escolhido;
}

std::optional<QString> ConsoleInteraction::AskText(const QString& kind, const QString& jsonKind,
                                                   const QString& caption, const QString& prompt,
                                                   const QString& proposed)
{
    if (!json_) {
        QString linha = u'[' + kind + u"] "_qs + caption;
        if (!prompt.isEmpty())
            linha += (caption.isEmpty() ? QString() : u" - "_qs) + prompt;
        if (!proposed.isEmpty())
            linha += u" ("_qs + proposed + u')';
        Line(linha);
    }
    std::optional<QString> resposta = NextAnswer(prompt.isEmpty() ? caption : prompt);
    if (resposta) {
        const QString a = detail::NormalizeAnswer(*resposta);
        if (a == u"cancelar")
            resposta.reset();
        else if (a == u"ok" || resposta->isEmpty())
            resposta = proposed;
    }
    if (json_) {
        JsonLine j;
        j.Add(u"tipo"_qs, jsonKind).Add(u"titulo"_qs, caption);
        if (!prompt.isEmpty())
            j.Add(u"texto"_qs, prompt);
        j.Add(u"proposto"_qs, proposed).Add(u"resposta"_qs, OptionalValue(resposta));
        Line(j.Text());
    } else {
        Line(u"[Resposta] "_qs + (resposta ? *resposta : u"(cancelado)"_qs));
    }
    return resposta;
}

std::optional<QString> ConsoleInteraction::InputBox(const QString& caption, const QString& prompt,
                                                    const QString& defaultText)
{
    return AskText(u"Entrada"_qs, u"entrada"_qs, caption, prompt, defaultText);
}

std::optional<QString> ConsoleInteraction::OpenFile(const QString& caption, const QString& initial,
                                                    const QString& filter)
{
    std::optional<QString> r = AskText(u"Abrir arquivo"_qs, u"abrir"_qs, caption, {}, initial);
    if (r && r->isEmpty())
        r.reset();  // no path proposed and none given
    return r;
}

std::optional<QString> ConsoleInteraction::SaveFile(const QString& caption, const QString& initial,
                                                    const QString& filter)
{
    std::optional<QString> r = AskText(u"Salvar arquivo"_qs, u"salvar"_qs, caption, {}, initial);
    if (r && r->isEmpty())
        r.reset();
    return r;
}

void ConsoleInteraction::SetClipboard(const QString& text)
{
    clipboard_ = text;
}

QString ConsoleInteraction::Clipboard()
{
    return clipboard_;
}

void ConsoleInteraction::PrintForm(QWidget* form, bool modal)
{
    const QString titulo = form ? form->windowTitle() : QString();
    const QStringList textos = detail::FormTexts(form);
    if (json_) {
        Line(JsonLine().Add(u"tipo"_qs, u"formulario"_qs).Add(u"titulo"_qs, titulo)
                 .Add(u"modal"_qs, modal).Add(u"textos"_qs, textos).Text());
        return;
    }
    Line(u"[Formulário] "_qs + titulo);
    for (const QString& t : textos)
        Line(t);
}

int ConsoleInteraction::ShowModal(QWidget* form)
{
    PrintForm(form, true);
    return 1;
}

void ConsoleInteraction::Show(QWidget* form)
{
    PrintForm(form, false);
}

bool ConsoleInteraction::ConfiguraImpressao(OpcoesImpressao& opcoes)
{
    if (!json_) {
        Line(u"[Impressão] "_qs + opcoes.titulo + u": "_qs + detail::ResumoImpressao(opcoes));
        for (const QString& a : opcoes.avisos)
            Line(u"[Aviso] "_qs + a);
    }
    bool aceito = true;
    QString erro;
    for (int tentativas = 0; tentativas < 5; ++tentativas) {
        const std::optional<QString> resposta =
            NextAnswer(u"Imprimir (ok, cancelar, impressora=FILA, arquivo=CAMINHO, visualizar, paginas=1-2, copias=N)"_qs);
        if (!resposta || resposta->isEmpty())
            break;
        if (detail::NormalizeAnswer(*resposta) == u"cancelar") {
            aceito = false;
            break;
        }
        if (detail::AplicaRespostaImpressao(*resposta, opcoes, &erro))
            break;
        Message(erro, Icon::Warning);
    }
    if (json_) {
        Line(JsonLine().Add(u"tipo"_qs, u"impressao"_qs).Add(u"titulo"_qs, opcoes.titulo)
                 .Add(u"paginas"_qs, opcoes.totalPaginas).Add(u"destino"_qs, DestinoText(opcoes.destino))
                 .Add(u"fila"_qs, opcoes.fila).Add(u"arquivo"_qs, opcoes.arquivo)
                 .Add(u"paginaInicial"_qs, opcoes.paginaInicial).Add(u"paginaFinal"_qs, opcoes.paginaFinal)
                 .Add(u"copias"_qs, opcoes.copias).Add(u"avisos"_qs, opcoes.avisos)
                 .Add(u"resposta"_qs, aceito ? u"ok"_qs : u"cancelado"_qs).Text());
    } else {
        Line(u"[Resposta] "_qs + (aceito ? detail::ResumoImpressao(opcoes) : u"(cancelado)"_qs));
    }
    return aceito;
}

void ConsoleInteraction::Print(const QString& kind, const QString& text)
{
    if (json_)
        Line(JsonLine().Add(u"tipo"_qs, kind).Add(u"texto"_qs, text).Text());
    else
        Line(kind.isEmpty() ? text : u'[' + kind + u"] "_qs + text);
}

void ConsoleInteraction::PrintFields(const QString& kind, const QList<QPair<QString, QVariant>>& fields)
{
    if (json_) {
        JsonLine j;
        j.Add(u"tipo"_qs, kind);
        for (const auto& [nome, valor] : fields)
            j.Add(nome, valor);
        Line(j.Text());
        return;
    }
    QStringList partes;
    for (const auto& [nome, valor] : fields)
        partes << nome + u'=' + valor.toString();
    Line((kind.isEmpty() ? QString() : u'[' + kind + u"] "_qs) + partes.join(u", "_qs));
}

}  // namespace kovra::ui
