// The INI reader and writer on arbitrary file bytes (the settings file and
// the template file are both read this way). Besides not crashing, a write
// must change exactly what it was asked to and keep every other value.
#include "fuzz_support.h"
#include "platform/ini_file.h"

#include <QFile>
#include <QMap>
#include <QPair>

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

// Sections and keys are capped: every read parses the whole file again.
constexpr int kMaxNames = 8;

Values snapshot(const wolan::IniFile& ini)
{
    Values values;
    const QStringList sections = ini.sections().mid(0, kMaxNames);
    for (const QString& section : sections) {
        const QStringList keys = ini.keys(section).mid(0, kMaxNames);
        for (const QString& key : keys) {
            values.insert({section.toLower(), key.toLower()}, ini.readValue(section, key));
            ini.readInt(section, key, 7);
        }
    }
    return values;
}

// Every value but the one at `changed` is as it was.
void checkKept(const wolan::IniFile& ini, const Values& before, const QPair<QString, QString>& changed)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == changed)
            continue;
        const QString now = ini.readValue(it.key().first, it.key().second, QStringLiteral("\x01absent"));
        fuzz::check(now == it.value(), "a write changed another value", it.key().first + '/' + it.key().second);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::scratchPath(QStringLiteral("set.dll"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    wolan::IniFile ini(path);
    const Values before = snapshot(ini);

    // Replace the first value found, then add a key to a new section: both
    // must read back and leave the rest alone.
    if (!before.isEmpty()) {
        const auto first = before.firstKey();
        const QString value = QStringLiteral("新值§ 1");
        if (ini.writeValue(first.first, first.second, value)) {
            fuzz::check(ini.readValue(first.first, first.second) == value, "a replaced value does not read back");
            checkKept(ini, before, first);
        }
    }
    const Values middle = snapshot(ini);
    const QPair<QString, QString> added {QStringLiteral("模糊测试段"), QStringLiteral("键")};
    if (ini.writeValue(added.first, added.second, QStringLiteral("值"))) {
        fuzz::check(ini.readValue(added.first, added.second) == QStringLiteral("值"), "an added value does not read back");
        checkKept(ini, middle, {added.first.toLower(), added.second.toLower()});
    }

    // Deleting a key removes it and nothing else.
    const Values last = snapshot(ini);
    if (!last.isEmpty()) {
        const auto first = last.firstKey();
        fuzz::check(ini.deleteKey(first.first, first.second), "deleting a key failed");
        fuzz::check(ini.readValue(first.first, first.second, QStringLiteral("\x01absent")) == QStringLiteral("\x01absent"),
                    "a deleted key still reads");
        checkKept(ini, last, first);
    }
    return 0;
}
