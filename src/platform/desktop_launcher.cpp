#include "platform/desktop_launcher.h"

#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace wolan::launcher {

namespace {

const QString kDefaultName = QStringLiteral("沃岚超声工作站");
constexpr qint64 kMaxLauncherBytes = 1024 * 1024; // launchers are a few hundred bytes

// The escapes every string value of a desktop entry may carry.
QString unescapeValue(const QString& raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: // left for the Exec quoting rules (\" \$ \`)
            out += c;
            out += next;
        }
    }
    return out;
}

QString escapeValue(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    // A leading blank would be taken for the blank after "=".
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// First word of an Exec value (after the string escapes are undone): quoted
// parts lose their quotes, and inside them a backslash keeps the next
// character literally. "%%" stands for a single "%". Empty when a quote is
// left open.
QString firstWord(const QString& exec)
{
    qsizetype i = 0;
    while (i < exec.size() && isBlank(exec.at(i)))
        ++i;
    QString word;
    bool quoted = false;
    for (; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec.at(++i);
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (isBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    if (quoted)
        return {};
    return word.replace(QLatin1String("%%"), QLatin1String("%"));
}

// Quoted so that blanks, quotes and the characters the Exec rules reserve
// survive, then escaped as a string value.
QString execValueFor(const QString& programPath)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return escapeValue(quoted);
}

} // namespace

QString targetOf(const QString& launcherFile)
{
    QFile file(launcherFile);
    if (!QFileInfo(launcherFile).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.read(kMaxLauncherBytes));

    bool inEntry = false;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            inEntry = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("Exec"))
            continue;
        QStringView value = line.mid(eq + 1);
        while (!value.isEmpty() && isBlank(value.front()))
            value = value.mid(1);
        return firstWord(unescapeValue(value.toString()));
    }
    return {};
}

bool existsFor(const QString& desktopDir, const QString& programPath)
{
    const QDir dir(desktopDir);
    const QStringList names = dir.entryList({QStringLiteral("*.desktop")},
                                            QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // isFile() looks through symlinks: a linked launcher counts, a
        // link to a pipe or device is never opened.
        if (QFileInfo(path).isFile() && targetOf(path) == programPath)
            return true;
    }
    return false;
}

bool create(const QString& desktopDir, const QString& name,
            const QString& programPath, const QString& workingDir)
{
    if (!QFileInfo(desktopDir).isDir())
        return false;
    QString content;
    content += QLatin1String("[Desktop Entry]\n");
    content += QLatin1String("Type=Application\n");
    content += QLatin1String("Name=") + escapeValue(name) + QLatin1Char('\n');
    content += QLatin1String("Exec=") + execValueFor(programPath) + QLatin1Char('\n');
    content += QLatin1String("Path=") + escapeValue(workingDir) + QLatin1Char('\n');
    content += QLatin1String("Terminal=false\n");

    // Desktops only start launchers that are marked executable.
    return folders::writeWholeFile(QDir(desktopDir).filePath(name + QLatin1String(".desktop")), content.toUtf8(),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

bool ensure(const QString& desktopDir, const QString& programPath, const QString& workingDir)
{
    if (existsFor(desktopDir, programPath))
        return false;
    return create(desktopDir, kDefaultName, programPath, workingDir);
}

} // namespace wolan::launcher
