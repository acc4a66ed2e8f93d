// Bank files: Windows-1252 text with CR LF line ends.
#include "kovrabank/bankfile.h"

#include "kovrabank/error.h"

#include <array>

namespace kovra {

namespace {

// Bytes 0x80-0x9F of Windows-1252. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control of the same value, so
// that any byte sequence survives a read and a write unchanged.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char ByteCp1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (std::size_t i = 0; i < kFaixa80.size(); ++i)
        if (kFaixa80[i] == c)
            return char(0x80 + i);
    return '?';
}

}  // namespace

QByteArray ParaCp1252(const QString& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            r += '?';  // one '?' per character, not per UTF-16 unit
            ++i;
            continue;
        }
        r += ByteCp1252(c.unicode());
    }
    return r;
}

QString DeCp1252(const QByteArray& bytes)
{
    QString r(bytes.size(), Qt::Uninitialized);
    QChar* out = r.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *out++ = QChar(u >= 0x80 && u <= 0x9F ? kFaixa80[u - 0x80] : char16_t(u));
    }
    return r;
}

// --- ArquivoTexto -------------------------------------------------------------

ArquivoTexto::~ArquivoTexto()
{
    Close();
}

void ArquivoTexto::Rewrite(const QString& caminho)
{
    Close();
    auto file = std::make_unique<QFile>(caminho);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Error(u"Não foi possível criar o arquivo "_qs + caminho + u"."_qs, file->errorString());
    file_ = std::move(file);
    caminho_ = caminho;
}

void ArquivoTexto::Write(const QString& texto)
{
    if (!IsOpen())
        throw Error(u"O arquivo "_qs + caminho_ + u" não está aberto para gravação."_qs);
    const QByteArray bytes = ParaCp1252(texto);
    // Straight to the operating system, so a run that stops halfway leaves what it
    // wrote and a reader sees it at once; a short write is an error, never silence.
    if (file_->write(bytes) != bytes.size() || !file_->flush())
        throw Error(u"Não foi possível gravar no arquivo "_qs + caminho_ + u"."_qs,
                    file_->errorString());
}

void ArquivoTexto::WriteLn(const QString& texto)
{
    Write(texto + u"\r\n"_qs);
}

void ArquivoTexto::Close()
{
    if (file_) {
        file_->close();
        file_.reset();
    }
}

bool ArquivoTexto::IsOpen() const
{
    return file_ && file_->isOpen();
}

// --- LeitorTexto --------------------------------------------------------------

namespace {

QStringList DivideLinhas(const QByteArray& dados)
{
    QStringList linhas;
    // Ctrl-Z ends a text file, as in the DOS tradition the original kept: some
    // bank software still appends one after the last record.
    qsizetype fim = dados.indexOf('\x1A');
    if (fim < 0)
        fim = dados.size();
    qsizetype inicio = 0;
    qsizetype i = 0;
    while (i < fim) {
        const char c = dados[i];
        if (c == '\r' || c == '\n') {
            linhas << DeCp1252(dados.mid(inicio, i - inicio));
            if (c == '\r' && i + 1 < fim && dados[i + 1] == '\n')
                ++i;
            inicio = i + 1;
        }
        ++i;
    }
    if (inicio < fim)  // a last line without terminator; no phantom empty line
        linhas << DeCp1252(dados.mid(inicio, fim - inicio));
    return linhas;
}

}  // namespace

void LeitorTexto::Reset(const QString& caminho)
{
    linhas_ = LeLinhas(caminho);
    pos_ = 0;
}

QString LeitorTexto::ReadLn()
{
    if (Eof())
        return {};
    return linhas_[pos_++];
}

void LeitorTexto::Close()
{
    linhas_.clear();
    pos_ = 0;
}

QStringList LeitorTexto::LeLinhas(const QString& caminho)
{
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Não foi possível abrir o arquivo "_qs + caminho + u"."_qs, file.errorString());
    return DivideLinhas(file.readAll());
}

}  // namespace kovra
