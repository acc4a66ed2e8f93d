#pragma once
// The printer port: a finished job (a matrix printer's bytes, a text file with
// printer codes) goes to a raw printer queue of the workstation, unchanged. The
// queue is spooled by the system's `lp` (CUPS), started with an argument list and
// never through a command interpreter, so no queue name or path can become a
// command.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kovra::impressora {

// The queue used when a job names none: the one the host set with
// DefineFilaPadrao, else the environment variable KOVRA_IMPRESSORA, else the
// setting "impressao/fila" of the library's settings file (QSettings organisation
// "kovrabank"), else empty: lp's own default destination.
QString FilaPadrao();
void DefineFilaPadrao(const QString& fila);

// Whether `fila` can name a queue (printable, no blank, "/", "\\", quote or "#",
// not starting with "-"); the empty name stands for the default queue.
bool FilaValida(const QString& fila);

// Sends the bytes unchanged ("-o raw") to `fila` (empty: FilaPadrao()) as a job
// titled `titulo`, waiting for lp to accept it. Returns the job id lp reports
// ("fila-12"). Raises kovra::Error in Portuguese, with lp's own message, when lp
// is missing, the queue name is not valid, or the queue refuses the job; an empty
// job is refused before lp runs. lp returns once the server holds the job, not
// when it is printed.
QString EnviaBruto(const QByteArray& dados, const QString& fila, const QString& titulo);
// The same for a file already on disk (a missing or empty file is refused first).
QString EnviaArquivo(const QString& caminho, const QString& fila, const QString& titulo);

// Where jobs go instead of lp: a host that prints to files (the reference host
// with --saida) or keeps the jobs (tests) installs one; it gets the job's bytes,
// the queue asked for (empty: the default one) and the title, and returns what
// identifies the job (a path, an id). An empty function restores lp.
using DestinoTrabalhos = std::function<QString(const QByteArray& dados, const QString& fila, const QString& titulo)>;
void DefineDestinoTrabalhos(DestinoTrabalhos destino);

// The folder where the printing routines write the text files they send to the
// printer ("Dup.txt", "Cheque.txt"): the one the host set with
// DefinePastaTrabalho, else the environment variable KOVRA_PASTA_TRABALHO, else
// the setting "impressao/pastaTrabalho" of the library's settings file, else a
// folder "kovrabank" in the user's temporary folder (created when missing). Never
// the process's current folder, which belongs to the host.
QString PastaTrabalho();
void DefinePastaTrabalho(const QString& pasta);

// The queues the workstation knows (lpstat -e), for print dialogs; empty when
// there is none or lp is not installed.
QStringList Filas();

}  // namespace kovra::impressora
