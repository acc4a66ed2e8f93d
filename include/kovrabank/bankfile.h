#pragma once
// Bank files: plain text in Windows-1252, one record per line ended by CR LF.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace kovra {

// QString <-> Windows-1252. Characters the code page lacks are written as '?'.
QByteArray ParaCp1252(const QString& texto);
QString DeCp1252(const QByteArray& bytes);

// Writes a bank file field by field; every write goes straight to disk, so a run
// that fails halfway leaves exactly what was written.
class ArquivoTexto {
public:
    ArquivoTexto() = default;
    ~ArquivoTexto();
    ArquivoTexto(const ArquivoTexto&) = delete;
    ArquivoTexto& operator=(const ArquivoTexto&) = delete;

    // Creates (or replaces) the file. Raises kovra::Error when it cannot be created.
    void Rewrite(const QString& caminho);
    void Write(const QString& texto);
    void WriteLn(const QString& texto = {});  // texto + CR LF
    void Close();
    bool IsOpen() const;
    QString Caminho() const { return caminho_; }

private:
    std::unique_ptr<QFile> file_;
    QString caminho_;
};

// Reads a text file line by line (CR LF, LF or a lone CR end a line), decoding
// Windows-1252. A last line without terminator is still a line.
class LeitorTexto {
public:
    LeitorTexto() = default;
    // Raises kovra::Error when the file cannot be opened.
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
