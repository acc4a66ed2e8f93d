#pragma once
// Bank files: plain text in Windows-1252, one record per line ended by CR LF.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace kovra {

// QString <-> Windows-1252. Characters the code page lacks are written as '?'
// (one per character). The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) read as the C1 control of the same value and write back as
// that byte, so any file survives a read and a write byte for byte.
QByteArray ParaCp1252(const QString& texto);
QString DeCp1252(const QByteArray& bytes);
// The characters of `texto` that Windows-1252 cannot carry (each once, in order).
QStringList ForaDoCp1252(const QString& texto);

// Writes a bank file field by field; every write goes straight to disk, so a run
// that fails halfway leaves exactly what was written.
class ArquivoTexto {
public:
    ArquivoTexto() = default;
    ~ArquivoTexto();
    ArquivoTexto(const ArquivoTexto&) = delete;
    ArquivoTexto& operator=(const ArquivoTexto&) = delete;

    // Creates (or replaces) the file. Raises kovra::Error("Não foi possível criar o
    // arquivo <caminho>.") when it cannot be created.
    void Rewrite(const QString& caminho);
    // Creates a new file, never through an existing name: a file, a folder or a
    // symbolic link (dangling or not) already there makes it fail with
    // kovra::Error. For files that must not replace anything.
    void CriaNovo(const QString& caminho);
    // Raise kovra::Error when the file is not open or the system refuses the data
    // (the text is buffered: the refusal may come from a later call or Conclui()).
    void Write(const QString& texto);
    void WriteLn(const QString& texto = {});  // texto + CR LF
    void Close();
    // Makes what was written durable and closes: flush, sync to the disk, close,
    // each checked. Raises kovra::Error naming the file when any step fails (a
    // full disk or a network drive that refuses the data at the end).
    void Conclui();
    bool IsOpen() const;
    QString Caminho() const { return caminho_; }

private:
    void Descarrega();  // the buffered bytes to the system; raises kovra::Error

    std::unique_ptr<QFile> file_;
    QByteArray buffer_;  // written in blocks; Conclui() and Close() write the rest
    int fd_ = -1;  // ours to close (CriaNovo), so that closing is checked
    QString caminho_;
};

// Makes a rename or removal in `pasta` durable (syncs the folder). Raises
// kovra::Error when the system refuses.
void SincronizaPasta(const QString& pasta);
// Renames `de` to `para` unless `para` exists (a file, a folder or a link, even a
// dangling one): never replaces anything. False when the name is taken; raises
// kovra::Error naming both for any other failure.
bool RenomeiaSemSubstituir(const QString& de, const QString& para);
// Whether anything is at `caminho`, a dangling symbolic link included.
bool ExisteEntrada(const QString& caminho);

// Reads a text file line by line (CR LF, LF or a lone CR end a line), decoding
// Windows-1252. A last line without terminator is still a line; a final line end
// adds no empty line. A Ctrl-Z (0x1A) is data, except a single one after the last
// line end (the DOS end-of-file mark), which is dropped.
// The lines of a text file as LeitorTexto reads them, kept as the bytes read and
// decoded one at a time when asked for: a file of hundreds of thousands of lines
// costs its size once, not a text per line.
class LinhasArquivo {
public:
    // Raises kovra::Error("Não foi possível abrir o arquivo <caminho>.").
    explicit LinhasArquivo(const QString& caminho);
    int size() const { return int(linhas_.size()); }
    QString at(int i) const;

private:
    QByteArray dados_;
    std::vector<std::pair<qsizetype, qsizetype>> linhas_;  // start, length
};

class LeitorTexto {
public:
    LeitorTexto() = default;
    // Reads the whole file. Raises kovra::Error("Não foi possível abrir o arquivo
    // <caminho>.") when it cannot be opened.
    void Reset(const QString& caminho);
    bool Eof() const { return pos_ >= linhas_.size(); }
    QString ReadLn();  // empty at the end
    void Close();
    int LinhasLidas() const { return pos_; }
    const QStringList& Linhas() const { return linhas_; }

    // Whole file as lines; raises kovra::Error when it cannot be opened.
    static QStringList LeLinhas(const QString& caminho);

private:
    QStringList linhas_;
    int pos_ = 0;
};

}  // namespace kovra
