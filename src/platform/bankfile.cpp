// Bank files: Windows-1252 text with CR LF line ends.
#include "kovrabank/bankfile.h"

#include "kovrabank/error.h"

#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/falhas.h"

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

// Appends the text's Windows-1252 bytes to `r`.
void AcrescentaCp1252(QByteArray& r, const QString& texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            r += '?';  // one '?' per character, not per UTF-16 unit
            ++i;
            continue;
        }
        r += ByteCp1252(c.unicode());
    }
}

constexpr qsizetype kBloco = 64 * 1024;

}  // namespace

QByteArray ParaCp1252(const QString& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    AcrescentaCp1252(r, texto);
    return r;
}

QStringList ForaDoCp1252(const QString& texto)
{
    QStringList fora;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        QString c = texto.mid(i, 1);
        if (texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = texto.mid(i++, 2);
        const bool cabe = c.size() == 1 && (c[0] == u'?' || ByteCp1252(c[0].unicode()) != '?');
        if (!cabe && !fora.contains(c))
            fora << c;
    }
    return fora;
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
    buffer_.clear();
}

void ArquivoTexto::CriaNovo(const QString& caminho)
{
    Close();
    // O_EXCL with O_CREAT never follows a link and fails on any existing name.
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw Error(u"Não foi possível criar o arquivo "_qs + caminho + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(errno)));
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
        ::close(fd);
        throw Error(u"Não foi possível criar o arquivo "_qs + caminho + u"."_qs, file->errorString());
    }
    file_ = std::move(file);
    fd_ = fd;
    caminho_ = caminho;
    buffer_.clear();
}

void ArquivoTexto::Conclui()
{
    if (!IsOpen())
        throw Error(u"O arquivo "_qs + caminho_ + u" não está aberto para gravação."_qs);
    const auto falha = [this](int erro) {
        Close();
        throw Error(u"Não foi possível concluir a gravação do arquivo "_qs + caminho_ + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(erro)));
    };
    try {
        Descarrega();
    } catch (const Error&) {
        Close();
        throw;
    }
    if (!file_->flush())
        falha(EIO);
    const int descritor = file_->handle();
    if (falhas::Ativa("sincronizar"))
        falha(ENOSPC);
    if (::fsync(descritor) != 0)
        falha(errno);
    file_->close();
    file_.reset();
    // A network drive may refuse the data only when the file is closed.
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && (::close(fd) != 0 || falhas::Ativa("fechar")))
        throw Error(u"Não foi possível concluir a gravação do arquivo "_qs + caminho_ + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(falhas::Ativa("fechar") ? EIO : errno)));
}

void ArquivoTexto::Write(const QString& texto)
{
    if (!IsOpen())
        throw Error(u"O arquivo "_qs + caminho_ + u" não está aberto para gravação."_qs);
    AcrescentaCp1252(buffer_, texto);
    // Whole blocks to the system rather than a call per field: the file is only
    // named and handed on after Conclui() has written, synced and closed it.
    if (buffer_.size() >= kBloco)
        Descarrega();
}

void ArquivoTexto::WriteLn(const QString& texto)
{
    if (!IsOpen())
        throw Error(u"O arquivo "_qs + caminho_ + u" não está aberto para gravação."_qs);
    AcrescentaCp1252(buffer_, texto);
    buffer_.append("\r\n", 2);
    if (buffer_.size() >= kBloco)
        Descarrega();
}

void ArquivoTexto::Descarrega()
{
    if (buffer_.isEmpty())
        return;
    if (falhas::Ativa("gravar")) {
        buffer_.clear();
        throw Error(u"Não foi possível gravar no arquivo "_qs + caminho_ + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
    // A short write is an error, never silence.
    const qint64 gravados = file_->write(buffer_);
    const qsizetype tamanho = buffer_.size();
    buffer_.clear();
    if (gravados != tamanho || !file_->flush())
        throw Error(u"Não foi possível gravar no arquivo "_qs + caminho_ + u"."_qs, file_->errorString());
}

void ArquivoTexto::Close()
{
    if (file_) {
        // What is still buffered goes out as a closed text file's would; a caller
        // that must know the data arrived uses Conclui().
        if (!buffer_.isEmpty() && file_->isOpen())
            file_->write(buffer_);
        buffer_.clear();
        file_->close();
        file_.reset();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool ArquivoTexto::IsOpen() const
{
    return file_ && file_->isOpen();
}

void SincronizaPasta(const QString& pasta)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int erro = errno;
        if (fd >= 0)
            ::close(fd);
        throw Error(u"Não foi possível sincronizar a pasta "_qs + pasta + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(erro)));
    }
    ::close(fd);
}

bool ExisteEntrada(const QString& caminho)
{
    struct stat st;
    return ::lstat(QFile::encodeName(caminho).constData(), &st) == 0;
}

bool RenomeiaSemSubstituir(const QString& de, const QString& para)
{
    const QByteArray origem = QFile::encodeName(de), destino = QFile::encodeName(para);
    const auto falha = [&](int erro) {
        throw Error(u"Não foi possível dar ao arquivo "_qs + de + u" o nome "_qs + para + u"."_qs,
                    QString::fromLocal8Bit(std::strerror(erro)));
    };
    // Never replace what is there (plain rename() would, a file that appeared
    // meanwhile included). Where the file system has no such rename, a hard link
    // fails on an existing name just as well.
    if (::renameat2(AT_FDCWD, origem.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        falha(errno);
    if (::link(origem.constData(), destino.constData()) == 0) {
        ::unlink(origem.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno != EPERM && errno != EOPNOTSUPP)
        falha(errno);
    // No links either (some network shares): the name is checked just before.
    if (ExisteEntrada(para))
        return false;
    if (::rename(origem.constData(), destino.constData()) != 0)
        falha(errno);
    return true;
}

// --- LeitorTexto --------------------------------------------------------------

namespace {

// Where each line of the bytes starts and how long it is (its end not included).
std::vector<std::pair<qsizetype, qsizetype>> LimitesDasLinhas(const QByteArray& dados)
{
    std::vector<std::pair<qsizetype, qsizetype>> linhas;
    // Ctrl-Z is data: a record that holds one is read as it is, for the reader to
    // refuse. Only a single one after the last line end is the DOS end-of-file
    // mark some bank software still appends, and is dropped.
    qsizetype fim = dados.size();
    if (fim >= 2 && dados[fim - 1] == '\x1A' && (dados[fim - 2] == '\n' || dados[fim - 2] == '\r'))
        --fim;
    qsizetype inicio = 0;
    qsizetype i = 0;
    while (i < fim) {
        const char c = dados[i];
        if (c == '\r' || c == '\n') {
            linhas.emplace_back(inicio, i - inicio);
            if (c == '\r' && i + 1 < fim && dados[i + 1] == '\n')
                ++i;
            inicio = i + 1;
        }
        ++i;
    }
    if (inicio < fim)  // a last line without terminator; no phantom empty line
        linhas.emplace_back(inicio, fim - inicio);
    return linhas;
}

QStringList DivideLinhas(const QByteArray& dados)
{
    QStringList linhas;
    for (const auto& [inicio, tamanho] : LimitesDasLinhas(dados))
        linhas << DeCp1252(dados.mid(inicio, tamanho));
    return linhas;
}

QByteArray LeArquivo(const QString& caminho)
{
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Não foi possível abrir o arquivo "_qs + caminho + u"."_qs, file.errorString());
    return file.readAll();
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
    return DivideLinhas(LeArquivo(caminho));
}

LinhasArquivo::LinhasArquivo(const QString& caminho) : dados_(LeArquivo(caminho)), linhas_(LimitesDasLinhas(dados_)) {}

QString LinhasArquivo::at(int i) const
{
    const auto& [inicio, tamanho] = linhas_.at(std::size_t(i));
    return DeCp1252(QByteArray::fromRawData(dados_.constData() + inicio, tamanho));
}

}  // namespace kovra
