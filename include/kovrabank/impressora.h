#pragma once
// The printer port: a finished job (a matrix printer's bytes, a text file with
// printer codes) goes to a raw printer queue of the workstation, unchanged. The
// queue is spooled by the system's `lp` (CUPS), started with an argument list and
// never through a command interpreter, so no queue name or path can become a
// command.

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The queues the workstation knows (lpstat -e), for print dialogs; empty when
// there is none or lp is not installed.
QStringList Filas();

}  // namespace kovra::impressora
