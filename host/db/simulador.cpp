// The bank simulator. One answering function per layout, chosen by recognising
// the records of the remittance.
#include "simulador.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>
#include <algorithm>

#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/layouts.h"

namespace kovra::hostdb {

namespace {

// One to five two-character codes, letters and digits, upper case.
QString ValidaCodigos(const QString& texto, const QString& onde)
{
    const QString t = Trim(texto).toUpper();
    bool ok = !t.isEmpty() && t.size() <= 10 && t.size() % 2 == 0;
    for (QChar c : t)
        ok = ok && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
    if (!ok)
        throw Error(QStringLiteral("Código de ocorrência inválido: \"") + texto + QStringLiteral("\"") + onde +
                    QStringLiteral(". Informe de um a cinco códigos de dois caracteres, como 00, BD ou AG."));
    return t;
}

QString SemZerosEsquerda(const QString& digitos)
{
    qsizetype i = 0;
    while (i + 1 < digitos.size() && digitos[i] == u'0')
        ++i;
    return digitos.mid(i);
}

bool SoDigitos(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The codes the bank gives each item, and the figures of the answer.
class Respostas {
public:
    Respostas(const OpcoesSimulacao& opcoes, ResultadoSimulacao& resultado) : resultado_(resultado)
    {
        padrao_ = ValidaCodigos(opcoes.ocorrencia, QString());
        for (auto it = opcoes.porItem.cbegin(); it != opcoes.porItem.cend(); ++it)
            mapa_.append({it.key(), ValidaCodigos(it.value(), QStringLiteral(" (item ") + it.key() + QLatin1Char(')'))});
    }

    // Codes for the item of this own number.
    QString Para(const QString& nossoNumero)
    {
        const QString proprio = Trim(nossoNumero).toUpper();
        const QString chaveItem = SemZerosEsquerda(SomenteNumeros(proprio));
        int achou = -1;
        for (int i = 0; i < mapa_.size() && achou < 0; ++i)
            if (Trim(mapa_[i].first).toUpper() == proprio)
                achou = i;
        for (int i = 0; i < mapa_.size() && achou < 0; ++i) {
            const QString chave = Trim(mapa_[i].first);
            if (!chaveItem.isEmpty() && SoDigitos(chave) && SemZerosEsquerda(chave) == chaveItem)
                achou = i;
        }
        QString codigos = padrao_;
        if (achou >= 0) {
            usadas_.insert(achou);
            codigos = mapa_[achou].second;
        }
        ++resultado_.itens;
        ++resultado_.porCodigo[codigos.left(2)];
        return codigos;
    }

    void Conclui()
    {
        for (int i = 0; i < mapa_.size(); ++i)
            if (!usadas_.contains(i))
                resultado_.chavesSemItem << mapa_[i].first;
    }

private:
    ResultadoSimulacao& resultado_;
    QString padrao_;
    QList<QPair<QString, QString>> mapa_;
    QSet<int> usadas_;
};

// The layouts the simulator answers, in the registry's order.
QString NomesLeiautes()
{
    QStringList nomes;
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (l.responde)
            nomes << l.nome;
    return nomes.join(QStringLiteral(", "));
}

QString TamanhosDosRegistros(const QStringList& linhas)
{
    QList<qsizetype> tamanhos;
    for (const QString& l : linhas)
        if (!tamanhos.contains(l.size()))
            tamanhos << l.size();
    std::sort(tamanhos.begin(), tamanhos.end());
    QStringList t;
    for (qsizetype n : tamanhos)
        t << QString::number(n);
    return t.join(QStringLiteral(", "));
}

}  // namespace

QMap<QString, QString> LeMapaOcorrencias(const QString& arquivoJson)
{
    QFile arquivo(arquivoJson);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível abrir o mapa de ocorrências ") + arquivoJson + QLatin1Char('.'),
                    arquivo.errorString());
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(arquivo.readAll(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw Error(QStringLiteral("O mapa de ocorrências ") + arquivoJson +
                        QStringLiteral(" deve ser um objeto JSON como {\"D123\": \"BD\", \"124\": \"AG\"}."),
                    erro.errorString());
    QMap<QString, QString> mapa;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isString())
            throw Error(QStringLiteral("O código de ocorrência do item ") + it.key() +
                        QStringLiteral(" no mapa de ocorrências deve ser um texto, como \"00\" ou \"BD\"."));
        mapa.insert(it.key(), ValidaCodigos(it.value().toString(), QStringLiteral(" (item ") + it.key() + QLatin1Char(')')));
    }
    return mapa;
}

QStringList SimulaRetornoLinhas(const QStringList& remessa, const OpcoesSimulacao& opcoes,
                                ResultadoSimulacao* resultado)
{
    ResultadoSimulacao figuras;
    Respostas respostas(opcoes, figuras);
    if (remessa.isEmpty())
        throw Error(QStringLiteral("O arquivo de remessa está vazio."));
    // A bank's own layout answers before the generic ones that would also read
    // its file: the rows whose final check names the header's bank come first.
    bool numero = false;
    const int banco = remessa.first().left(3).toInt(&numero);
    const auto doBanco = [&](const leiautes::Leiaute& l) {
        return numero && std::any_of(l.identificacoes.begin(), l.identificacoes.end(),
                                     [banco](const leiautes::Identificacao& id) { return id.banco == banco; });
    };
    std::vector<const leiautes::Leiaute*> candidatos;
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (doBanco(l))
            candidatos.push_back(&l);
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (!doBanco(l))
            candidatos.push_back(&l);
    for (const leiautes::Leiaute* candidato : candidatos) {
        const leiautes::Leiaute& l = *candidato;
        if (!l.reconhece || !l.responde || !l.reconhece(remessa))
            continue;
        figuras.leiaute = l.nome;
        QStringList retorno =
            l.responde(remessa, [&respostas](const QString& nossoNumero) { return respostas.Para(nossoNumero); });
        respostas.Conclui();
        if (resultado)
            *resultado = figuras;
        return retorno;
    }
    throw Error(QStringLiteral("O simulador não reconhece o leiaute do arquivo de remessa (registros de ") +
                TamanhosDosRegistros(remessa) + QStringLiteral(" posições). Leiautes simulados: ") + NomesLeiautes() +
                QLatin1Char('.'));
}

ResultadoSimulacao SimulaRetorno(const QString& arquivoRemessa, const QString& arquivoRetorno,
                                 const OpcoesSimulacao& opcoes)
{
    QStringList remessa;
    try {
        remessa = LeitorTexto::LeLinhas(arquivoRemessa);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Não foi possível abrir o arquivo de remessa ") + arquivoRemessa + QLatin1Char('.'),
                    e.Detail());
    }
    const QFileInfo origem(arquivoRemessa), destino(arquivoRetorno);
    if (destino.exists() && origem.canonicalFilePath() == destino.canonicalFilePath())
        throw Error(QStringLiteral("O arquivo de retorno não pode ser o próprio arquivo de remessa."));
    if (destino.exists() && !opcoes.substituirSaida)
        throw Error(QStringLiteral("O arquivo %1 já existe e não foi substituído (use --substituir-saida para "
                                   "substituí-lo).")
                        .arg(arquivoRetorno));

    ResultadoSimulacao resultado;
    const QStringList retorno = SimulaRetornoLinhas(remessa, opcoes, &resultado);
    ArquivoTexto saida;
    saida.Rewrite(arquivoRetorno);
    for (const QString& linha : retorno)
        saida.WriteLn(linha);
    saida.Conclui();
    return resultado;
}

}  // namespace kovra::hostdb
