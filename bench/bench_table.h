#pragma once
// The rows every benchmark prints for the suite's final table: one figure,
// the database size it was measured on, ours beside the baseline measured
// in the same run, their ratio, and the budget with its verdict. Rows start
// with "| " so that scripts/bench.sh can gather them from all programs.
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace wolan::bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "100,000"; "-" for figures that do not depend on a database.
inline QString sizeText(int exams)
{
    if (exams <= 0)
        return QStringLiteral("-");
    QString digits = QString::number(exams);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

inline QString valueText(double value, const char* unit)
{
    const int decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
    return QStringLiteral("%1 %2").arg(value, 0, 'f', decimals).arg(QLatin1String(unit));
}

struct Budget {
    QString text;     // empty: no budget, the figure is for information
    bool met = true;
};

inline void printRow(const QString& figure, int exams, double ours, double baseline, const char* unit,
                     const Budget& budget = {})
{
    const QString verdict = budget.text.isEmpty() ? QString() : budget.met ? QStringLiteral("ok") : QStringLiteral("MISSED");
    // A figure without a baseline of its own shows "-" there, not a zero.
    const bool compared = baseline > 0;
    const QString baselineText = compared ? valueText(baseline, unit) : QStringLiteral("-");
    const QString ratio = compared ? QStringLiteral("%1x").arg(ours / baseline, 0, 'f', 2) : QStringLiteral("-");
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", qPrintable(figure), qPrintable(sizeText(exams)),
                qPrintable(valueText(ours, unit)), qPrintable(baselineText), qPrintable(ratio),
                qPrintable(budget.text), qPrintable(verdict));
    std::fflush(stdout);
}

} // namespace wolan::bench
