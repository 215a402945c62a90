#pragma once
// A template file in a temporary folder, written and read as GBK bytes, and
// the whole content as the trees would see it.
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "templates/template_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

// Readable failures: QString printed as UTF-8.
static inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace wolan::test {

// Organ by organ, its diseases with their raw values, in file order.
using TemplateContent = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

class TemplateFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path() const { return dir.filePath(QStringLiteral("个人模板.txt")); }
    templates::TemplateFile file() const { return templates::TemplateFile(path()); }

    void put(const QByteArray& bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    void putText(const QString& text) { put(gbk::fromUnicode(text)); }

    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString text() const { return gbk::toUnicode(bytes()); }

    TemplateContent content() const
    {
        const IniFile ini(path());
        TemplateContent all;
        for (const QString& organ : ini.sections()) {
            std::vector<std::pair<QString, QString>> diseases;
            for (const QString& disease : ini.keys(organ))
                diseases.emplace_back(disease, ini.readValue(organ, disease));
            all.emplace_back(organ, std::move(diseases));
        }
        return all;
    }

    QStringList organs() const { return IniFile(path()).sections(); }
    QStringList diseases(const QString& organ) const { return IniFile(path()).keys(organ); }
};

inline QString lines(const QStringList& list)
{
    return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace wolan::test
