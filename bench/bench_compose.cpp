// Composing the report texts from the fullest selection a doctor can make:
// every organ box ticked and every disease of every list ticked. The
// conclusion and the findings (colour Doppler and B-mode) beside a baseline
// that strings together the same pieces without any phrase rule: for each
// ticked box its caption and the texts of its ticked diseases, joined with
// commas and line ends.
//
//   bench_compose [--rounds N]
#include "compose/catalogue.h"
#include "compose/conclusion_composer.h"
#include "compose/findings_composer.h"
#include "compose/selection.h"

#include "bench_table.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

using namespace wolan;
using namespace wolan::compose;

namespace {

Selection fullSelection()
{
    Selection selection;
    for (Box box : allBoxes()) {
        selection.setTicked(box, true);
        for (int position = 1; position <= diseaseCount(box); ++position)
            selection.addCode(box, diseaseCode(position));
    }
    return selection;
}

// The same pieces the composers start from, joined plainly.
QString plainJoin(const Selection& selection)
{
    QString text;
    for (Box box : allBoxes()) {
        if (!selection.isTicked(box))
            continue;
        text += caption(box);
        const QString codes = selection.codes(box);
        for (QChar code : codes) {
            text += QStringLiteral("，");
            text += diseaseText(box, code);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

// Median microseconds of one call, over `rounds` batches of `perBatch`.
double medianMicroseconds(int rounds, int perBatch, const std::function<qsizetype()>& work, qsizetype* length)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < perBatch; ++i)
            *length = work();
        times.push_back(clock.nsecsElapsed() / 1e3 / perBatch);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int rounds = 15;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());

    const Selection selection = fullSelection();
    int diseases = 0;
    for (Box box : allBoxes())
        diseases += int(selection.codes(box).size());
    constexpr int kPerBatch = 200;

    qsizetype baseLength = 0, conclusionLength = 0, findingsLength = 0, bmodeLength = 0;
    const double base = medianMicroseconds(rounds, kPerBatch, [&] { return plainJoin(selection).size(); }, &baseLength);
    const double conclusion = medianMicroseconds(
        rounds, kPerBatch, [&] { return composeConclusion(selection).size(); }, &conclusionLength);
    const double findings = medianMicroseconds(
        rounds, kPerBatch, [&] { return composeFindings(selection, ReportType::ColourDoppler).size(); }, &findingsLength);
    const double bmode = medianMicroseconds(
        rounds, kPerBatch, [&] { return composeFindings(selection, ReportType::BMode).size(); }, &bmodeLength);
    if (conclusionLength == 0 || findingsLength == 0 || bmodeLength == 0) {
        std::fprintf(stderr, "a composer gave no text for the full selection\n");
        return 1;
    }

    std::printf("compose: all %d boxes ticked with all %d diseases; texts of %lld (conclusion), %lld (findings),\n"
                "%lld (B-mode findings) characters; the baseline joins %lld characters; medians of %d batches of %d\n",
                int(allBoxes().size()), diseases, qlonglong(conclusionLength), qlonglong(findingsLength),
                qlonglong(bmodeLength), qlonglong(baseLength), rounds, kPerBatch);
    bench::printRow(QStringLiteral("composeConclusion, full selection"), 0, conclusion, base, "us");
    bench::printRow(QStringLiteral("composeFindings colour Doppler, full selection"), 0, findings, base, "us");
    bench::printRow(QStringLiteral("composeFindings B-mode, full selection"), 0, bmode, base, "us");
    std::printf("  baseline: caption and disease texts of the same ticks joined with commas and CR LF\n");
    return 0;
}
