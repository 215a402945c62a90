#pragma once
// What every fuzz target shares: a Qt application object (image plugins and
// text codecs expect one), a scratch folder of its own per process, and
// writing the input there as a file, since the readers under test take
// paths. A broken oracle aborts so that libFuzzer keeps the input.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Creates the application object and the scratch folder once.
void initialise(int* argc, char*** argv);

// A path inside the scratch folder.
QString scratchPath(const QString& name);

// Writes the bytes as the whole file (no rename: the readers see a plain
// file as a user would leave it).
void writeFile(const QString& path, const QByteArray& bytes);

QByteArray bytesOf(const uint8_t* data, size_t size);

// Stops the run with the message: libFuzzer records the input as a crash.
[[noreturn]] void fail(const char* what, const QString& detail = QString());

inline void check(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition)
        fail(what, detail);
}

} // namespace fuzz
