// Smoke mode of the fuzz targets, for CI and any compiler: runs a target's
// libFuzzer entry point on every seed of its corpus and then on a fixed number of
// mutations of them, drawn with a fixed seed, so every run tries the same inputs.
// A crash, an abort (Achado) or an escaping exception fails the test. The real
// fuzzing (clang, libFuzzer, sanitizers) is in docs/fuzzing.md.
//
//   <target>_smoke RUNS CORPUS_FOLDER
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// What a fuzzer does to a file: flip, replace, insert or drop bytes, cut it, copy
// a piece elsewhere, and put the bytes a bank file should never carry.
QByteArray Muta(QByteArray d, QRandomGenerator& rng)
{
    static const char kEspeciais[] = {'\r', '\n', '\x1A', '\0', ' ', '0', '9', 'A', '\xC3', '\xFF'};
    const int passos = 1 + int(rng.bounded(6));
    for (int p = 0; p < passos; ++p) {
        const int pos = d.isEmpty() ? 0 : int(rng.bounded(int(d.size())));
        switch (rng.bounded(7)) {
        case 0:
            if (!d.isEmpty())
                d[pos] = char(d[pos] ^ (1 << rng.bounded(8)));
            break;
        case 1:
            if (!d.isEmpty())
                d[pos] = kEspeciais[rng.bounded(int(sizeof kEspeciais))];
            break;
        case 2:
            d.insert(pos, kEspeciais[rng.bounded(int(sizeof kEspeciais))]);
            break;
        case 3:
            d.remove(pos, 1 + int(rng.bounded(8)));
            break;
        case 4:
            d.truncate(pos);
            break;
        case 5: {
            const int de = d.isEmpty() ? 0 : int(rng.bounded(int(d.size())));
            d.insert(pos, d.mid(de, 1 + int(rng.bounded(300))));
            break;
        }
        default:
            d.append(d.left(int(rng.bounded(int(d.size()) + 1))));
            break;
        }
    }
    return d;
}

void Executa(const QByteArray& d)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(d.constData()), size_t(d.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s EXECUCOES PASTA_DO_CORPUS\n", argv[0]);
        return 2;
    }
    const int execucoes = std::atoi(argv[1]);
    int argcFuzzer = 1;
    char** argvFuzzer = argv;
    LLVMFuzzerInitialize(&argcFuzzer, &argvFuzzer);

    std::vector<QByteArray> sementes;
    const QDir pasta(QString::fromLocal8Bit(argv[2]));
    for (const QString& nome : pasta.entryList(QDir::Files, QDir::Name)) {
        QFile f(pasta.filePath(nome));
        if (f.open(QIODevice::ReadOnly))
            sementes.push_back(f.readAll());
    }
    if (sementes.empty()) {
        std::fprintf(stderr, "nenhuma semente em %s\n", argv[2]);
        return 2;
    }
    for (const QByteArray& s : sementes)
        Executa(s);
    QRandomGenerator rng(20261215);
    for (int i = 0; i < execucoes; ++i)
        Executa(Muta(sementes[rng.bounded(int(sementes.size()))], rng));
    std::printf("%zu sementes e %d mutações sem achados\n", sementes.size(), execucoes);
    return 0;
}
